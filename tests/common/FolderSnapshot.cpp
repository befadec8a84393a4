/*
 * Records a folder tree as a map from each entry's path below root to its bytes, with folders
 * given a fixed mark instead of content; names lists the same keys, adding a trailing slash to
 * folders.
 */
#include "FolderSnapshot.h"

#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

const QByteArray FolderMark("<folder>");

} // namespace

QMap<QString, QByteArray> FolderSnapshot::take(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Keys keep their leading separator: root "/t" and file "/t/a/b" give "/a/b". A symbolic
        // link gets no folder mark, even when it points to a folder.
        tree.insert(path.mid(root.size()),
                    info.isDir() && !info.isSymLink() ? FolderMark : readAll(path));
    }
    return tree;
}

QStringList FolderSnapshot::names(const QString &root)
{
    QStringList names;
    const auto tree = take(root);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        names << it.key() + (it.value() == FolderMark ? QStringLiteral("/") : QString());
    return names;
}
