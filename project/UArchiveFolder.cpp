/*
 * Finds and readies the folder that archives are unpacked into, claiming it with a marker file.
 * prepare first asks inspect whether the path can be used. It then creates the folder, empties it
 * except for the marker, or writes the marker into an empty foreign folder. reason turns each
 * refusal into the text the user sees. prepareRoot tries the configured folder and, when asked, a
 * private temporary folder, reporting only on the last attempt.
 */
#include "UArchiveFolder.h"

#include "FolderSettings.h"
#include "UArchive.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Hidden and system entries count too, so a folder holding only such files is not taken over as
// empty, and emptying it removes them as well.
const QDir::Filters AllEntries =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

void reportFolderError(const char *pText, const QString &path)
{
    UArchive::showError(translated(pText) + shown(path));
}

} // namespace

QString UArchiveFolder::markerFileName()
{
    return QStringLiteral(".varolin-archive");
}

// A set folder has its backslashes turned into slashes and "Archive" appended, so "C:\Data" gives
// "C:/Data/Archive". With no setting, the generic data location is used, as
// "<data>/<organisation>/<application>/Archive". With no data location the result is empty, which
// inspect reports as NoLocation.
QString UArchiveFolder::configuredRoot()
{
    QString base = FolderSettings::archiveFolder();
    if (base.isEmpty()) {
        // Never the working folder: a folder of the user's called "Archive"
        // there must not be emptied.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty())
            return QString();
        base = data + QLatin1Char('/') + FolderSettings::organisation() + QLatin1Char('/')
            + FolderSettings::application() + QLatin1Char('/');
    }
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("Archive");
}

UArchiveFolder::Verdict UArchiveFolder::inspect(const QString &root)
{
    if (root.isEmpty())
        return {Problem::NoLocation, QString()};
    const QFileInfo info(QFileInfo(root).absoluteFilePath());
    if (info.exists()) {
        if (!info.isDir())
            return {Problem::FileInTheWay, info.filePath()};
        if (!info.isReadable() || !info.isWritable() || !info.isExecutable())
            return {Problem::NoAccess, info.filePath()};
        // A folder carrying the marker is accepted whatever else it holds, since prepare empties
        // it.
        if (QFileInfo::exists(info.filePath() + QLatin1Char('/') + markerFileName()))
            return {};
        // Not made by us: only an empty folder may be taken over, anything
        // else could be the user's own files.
        if (!QDir(info.filePath()).entryList(AllEntries).isEmpty())
            return {Problem::NotMadeByUs, info.filePath()};
        return {};
    }
    // The folder is made below the nearest level that exists; that level
    // must be a folder this program may write to. A level below a file
    // does not exist either, so the walk ends at that file.
    QFileInfo level(info.absolutePath());
    while (!level.exists() && !level.isRoot())
        level = QFileInfo(level.absolutePath());
    if (!level.isDir())
        return {Problem::FileInTheWay, level.filePath()};
    if (!level.isWritable() || !level.isExecutable())
        return {Problem::NoAccess, level.filePath()};
    return {};
}

QString UArchiveFolder::reason(const Verdict &verdict, const QString &root)
{
    switch (verdict.problem) {
    case Problem::None:
        break;
    case Problem::NoLocation:
        return translated(QT_TRANSLATE_NOOP("QObject", "it cannot be unpacked, because there is no folder to unpack it to"));
    case Problem::NotMadeByUs:
        return translated(QT_TRANSLATE_NOOP("QObject",
                                            "it cannot be unpacked, because the archive folder \"%1\" "
                                            "holds files that this program did not put there; they are "
                                            "left as they are"))
            .arg(shown(root));
    case Problem::FileInTheWay:
        // Tells a file at the root itself apart from a file higher up the path, by comparing
        // absolute paths.
        if (QFileInfo(verdict.at).absoluteFilePath() == QFileInfo(root).absoluteFilePath()) {
            return translated(QT_TRANSLATE_NOOP("QObject", "it cannot be unpacked, because a file stands "
                                                           "where the archive folder \"%1\" belongs"))
                .arg(shown(root));
        }
        return translated(QT_TRANSLATE_NOOP("QObject", "it cannot be unpacked, because the archive folder "
                                                       "\"%1\" would lie below \"%2\", which is a file"))
            .arg(shown(root), shown(verdict.at));
    case Problem::NoAccess:
        return translated(QT_TRANSLATE_NOOP("QObject", "it cannot be unpacked, because this program may "
                                                       "not write to \"%1\""))
            .arg(shown(verdict.at));
    }
    return QString();
}

QString UArchiveFolder::prepareRoot(bool withFallback)
{
    const QString root = configuredRoot();
    // With a fallback, a failing configured folder is not reported, so the user sees nothing when
    // the temporary folder works; without a fallback the failure is reported.
    if (prepare(root, !withFallback))
        return root;
    if (!withFallback)
        return QString();
    const QString fallback = temporaryRoot();
    qWarning().noquote() << "UArchive: the archive folder" << shown(root)
                         << "cannot be used; the built-in project is unpacked to" << fallback;
    // The fallback reports its own failure, since nothing remains to try after it.
    if (!fallback.isEmpty() && prepare(fallback, true))
        return fallback;
    return QString();
}

bool UArchiveFolder::prepare(const QString &root, bool report)
{
    const Verdict verdict = inspect(root);
    if (verdict.problem != Problem::None) {
        qWarning().noquote() << "UArchive:" << reason(verdict, root);
        if (report) {
            QString text = translated(QT_TRANSLATE_NOOP("QObject", "The project cannot be opened: %1.")).arg(reason(verdict, root));
            // Only a folder this program may not write to is a matter of
            // rights.
            if (verdict.problem == Problem::NoAccess)
                text += translated(QT_TRANSLATE_NOOP("QObject", "\n\nTry running this application with Administrator priveleges."));
            UArchive::showError(text);
        }
        return false;
    }
    // The verdict already allows creating a missing folder. A folder carrying the marker is
    // emptied but keeps the marker, so it stays claimed.
    const QFileInfo info(root);
    if (!info.exists())
        return makeDirectory(root, report);
    if (QFileInfo::exists(root + QLatin1Char('/') + markerFileName())) {
        if (emptyDirectory(root))
            return true;
        if (report)
            reportFolderError(QT_TRANSLATE_NOOP("QObject", "Unable to remove the existing directory at: "), root);
        return false;
    }
    // An empty folder of someone else's becomes ours.
    if (!writeMarker(root)) {
        if (report)
            reportFolderError(QT_TRANSLATE_NOOP("QObject", "Could not change into directory: "), root);
        return false;
    }
    return true;
}

QString UArchiveFolder::temporaryRoot()
{
    // Made on first use, removed with everything in it when the process
    // ends.
    static QTemporaryDir s_folder(QDir::tempPath() + QStringLiteral("/varolin-remote-XXXXXX"));
    // The returned path lies inside the temporary folder and does not exist yet, so prepare
    // creates it and writes its marker.
    return s_folder.isValid() ? s_folder.path() + QStringLiteral("/Archive") : QString();
}

// Creates any missing parents first, then the folder itself with mkdir, which fails if the folder
// has appeared in the meantime. If the marker cannot be written, the new folder is removed again,
// so no unclaimed empty folder is left behind.
bool UArchiveFolder::makeDirectory(const QString &path, bool report)
{
    const QFileInfo info(path);
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent)) {
        if (report)
            reportFolderError(QT_TRANSLATE_NOOP("QObject", "Could not access parent directory of: "), path);
        return false;
    }
    if (!QDir(parent).mkdir(info.fileName())) {
        if (report)
            reportFolderError(QT_TRANSLATE_NOOP("QObject", "Failed to create the directory: "), path);
        return false;
    }
    if (!writeMarker(path)) {
        QDir(parent).rmdir(info.fileName());
        if (report)
            reportFolderError(QT_TRANSLATE_NOOP("QObject", "Could not change into directory: "), path);
        return false;
    }
    return true;
}

// Carries on past failures so as much as possible is removed, and answers false if any entry
// stayed. The marker is skipped so the folder remains claimed.
bool UArchiveFolder::emptyDirectory(const QString &path)
{
    bool ok = true;
    const QFileInfoList entries = QDir(path).entryInfoList(AllEntries);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == markerFileName())
            continue;
        // Links are removed, never followed.
        if (entry.isDir() && !entry.isSymLink())
            ok = QDir(entry.absoluteFilePath()).removeRecursively() && ok;
        else
            ok = QFile::remove(entry.absoluteFilePath()) && ok;
    }
    return ok;
}

// Truncates any old marker, and answers true only when every byte of the text was written.
bool UArchiveFolder::writeMarker(const QString &path)
{
    QFile marker(path + QLatin1Char('/') + markerFileName());
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text =
        "This folder belongs to Varolin Remote. Its content is replaced\n"
        "each time a project archive is opened.\n";
    return marker.write(text) == text.size();
}
