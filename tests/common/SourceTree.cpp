/*
 * Resolves paths inside the source folder that the build names in VR_SOURCE_DIR, so tests find
 * their files wherever they run; read returns a file's whole content, or empty after a warning.
 */
#include "SourceTree.h"

#include <QDebug>
#include <QFile>

#ifndef VR_SOURCE_DIR
#error "VR_SOURCE_DIR must name the source folder (set in tests/CMakeLists.txt)"
#endif

QString SourceTree::root()
{
    return QStringLiteral(VR_SOURCE_DIR);
}

QString SourceTree::path(const QString &relative)
{
    return root() + QLatin1Char('/') + relative;
}

QString SourceTree::testData(const QString &relative)
{
    return path(QStringLiteral("tests/data/") + relative);
}

QByteArray SourceTree::read(const QString &relative)
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "SourceTree: cannot read" << file.fileName() << "-" << file.errorString();
        // An empty file also gives an empty result, so callers can't tell it from a read failure.
        return QByteArray();
    }
    return file.readAll();
}
