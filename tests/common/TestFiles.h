#pragma once

#include <QByteArray>
#include <QString>

// Whole files in a test's sandbox.

// The file's bytes; empty when it cannot be read.
QByteArray readAll(const QString &path);
// Writes the bytes, making the file's folder first; true when all went out.
bool writeFile(const QString &path, const QByteArray &data);
