#pragma once

#include <QString>
#include <QTest>

// The skins and accent colours the program ships, for tests that go through
// each of them.
namespace SkinNames {

inline constexpr const char *Skins[] = {"Light", "Dark"};
inline constexpr const char *Accents[] = {"Black", "Blue", "Green", "Pink", "Red", "White", "Yellow"};

// The columns "skin" and "accent" and a row for each accent of each skin
// ("Light Black" ...), for a test's data function.
inline void addSkinAndAccentRows()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("accent");
    for (const char *skin : Skins) {
        for (const char *accent : Accents)
            QTest::addRow("%s %s", skin, accent) << QString::fromLatin1(skin) << QString::fromLatin1(accent);
    }
}

} // namespace SkinNames
