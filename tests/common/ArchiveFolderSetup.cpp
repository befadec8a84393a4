/*
 * Builds the archive folder layout that a test names by its situation, and records a folder in the
 * program's settings. setUpArchiveFolder picks the folder, writes files below its "Archive"
 * subfolder, and returns the folder, which a test then hands to setArchiveSetting to store under
 * "Path/Archive".
 */
#include "ArchiveFolderSetup.h"

#include "TestFiles.h"
#include "project/UArchiveFolder.h"

#include <QDir>
#include <QSettings>

QString setUpArchiveFolder(const QString &situation, const QString &base)
{
    // Most situations use base itself; "nothing" and "file further up" use a folder two levels
    // below it, e.g. base + "/x/y", whose root is base/x/y/Archive.
    QString folder = base;
    if (situation == QLatin1String("nothing"))
        folder = base + QStringLiteral("/x/y");
    else if (situation == QLatin1String("file further up"))
        folder = base + QStringLiteral("/below/that");
    const QString root = folder + QStringLiteral("/Archive");

    // Situations that write nothing, such as "nothing" or an unknown name, leave this true and so
    // still return the folder.
    bool written = true;
    if (situation == QLatin1String("user files")) {
        written = writeFile(root + QStringLiteral("/Demo.cpf"), "an earlier installation's")
            && writeFile(root + QStringLiteral("/image/Logo.png"), "logo")
            && writeFile(root + QStringLiteral("/notes.txt"), "mine")
            && writeFile(root + QStringLiteral("/sub/deep.txt"), "mine too");
    } else if (situation == QLatin1String("hidden file")) {
        written = writeFile(root + QStringLiteral("/.hidden"), "mine");
    } else if (situation == QLatin1String("file as root")) {
        written = writeFile(root, "a file");
    } else if (situation == QLatin1String("file as parent") || situation == QLatin1String("file further up")) {
        // For "file further up", base becomes a file, so the returned folder lies below a file and
        // cannot exist.
        written = writeFile(base, "a file");
    } else if (situation == QLatin1String("empty folder")) {
        written = QDir().mkpath(root);
    } else if (situation == QLatin1String("marked folder")) {
        written = writeFile(root + QLatin1Char('/') + UArchiveFolder::markerFileName(), "")
            && writeFile(root + QStringLiteral("/stale.png"), "old")
            && writeFile(root + QStringLiteral("/old/deeper/stale.vpj"), "old")
            && writeFile(root + QStringLiteral("/.stale"), "old");
    }
    // Empty only when a write or mkpath failed; each chain of && stops at its first failure.
    return written ? folder : QString();
}

void setArchiveSetting(const QString &folder)
{
    QSettings settings(QStringLiteral("Halvern"), QStringLiteral("Varolin Remote 3.1"));
    // isNull rather than isEmpty: an empty but non-null string is stored as the setting.
    if (folder.isNull())
        settings.remove(QStringLiteral("Path/Archive"));
    else
        settings.setValue(QStringLiteral("Path/Archive"), folder);
    settings.sync();
}
