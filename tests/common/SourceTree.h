#pragma once

#include <QByteArray>
#include <QString>

// Files of the source tree that tests read (the demo project's sources,
// tests/data), found through the source folder the build was configured
// with. Neither the build folder nor the paths the compiler saw (a compile
// cache's base folder, -ffile-prefix-map) change where they are.
namespace SourceTree {

// The source folder, absolute.
QString root();
// A path below the source folder, e.g. "resources/demo/Demo.cpf".
QString path(const QString &relative);
// A file of tests/data, e.g. "design/full.vpj".
QString testData(const QString &relative);
// The bytes of a file below the source folder; empty, with a warning that
// names the path, when it cannot be read.
QByteArray read(const QString &relative);

} // namespace SourceTree
