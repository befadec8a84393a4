#pragma once

#include "widgets/WMeter.h"

#include <QColor>
#include <QStringList>

// What a bar meter shows: the colours of its three segments, from the
// bottom, as colour names, and the looks the tests wait for.
namespace BarColours {

inline QStringList of(const WMeter *pMeter)
{
    QStringList colours;
    for (const char *name : {"colorAtPoint1", "colorAtPoint2", "colorAtPoint3"})
        colours << pMeter->itemProperty(name).value<QColor>().name();
    return colours;
}

inline const QStringList Unlit = {"#c3c3c3", "#c3c3c3", "#c3c3c3"};
inline const QStringList Green = {"#21f321", "#c3c3c3", "#c3c3c3"};
inline const QStringList Yellow = {"#21f321", "#fff780", "#c3c3c3"};
// Full scale.
inline const QStringList Orange = {"#21f321", "#fff780", "#ff8000"};

} // namespace BarColours
