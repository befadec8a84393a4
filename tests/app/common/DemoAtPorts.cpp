#include "DemoAtPorts.h"

#include "ArchiveWriter.h"

#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

namespace {

// Replaces the demo's control port inside the part of the file that begins
// with start, up to the end marker.
void movePort(QByteArray *pContent, const QByteArray &start, const QByteArray &end, quint16 port)
{
    const qsizetype from = pContent->indexOf(start);
    const qsizetype to = from < 0 ? -1 : pContent->indexOf(end, from);
    if (to < 0)
        return;
    QByteArray part = pContent->mid(from, to - from);
    part.replace("10055", QByteArray::number(port));
    pContent->replace(from, to - from, part);
}

QByteArray demoFile(const QString &relative, quint16 processorPort, quint16 arrayPort,
                    quint16 proxyPort)
{
    // Found from the test's own source folder, tests/app.
    QFile file(QFINDTESTDATA("../../resources/demo/" + relative));
    QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (proxyPort != 0) {
        // The ARX amplifier's own chassis, whose VDS side goes to the proxy.
        movePort(&content, "<Connection name=\"Chassis|||10\">", "</Connection>", proxyPort);
        movePort(&content, "<Property name=\"title\" value=\"ARX-4800\" />", "</Node>", proxyPort);
    }
    content.replace("10055", QByteArray::number(processorPort));
    if (arrayPort != 0)
        content.replace("49494", QByteArray::number(arrayPort));
    return content;
}

} // namespace

QString writeDemoAtPorts(quint16 processorPort, quint16 arrayPort, quint16 proxyPort,
                         const std::function<void(QByteArray &)> &editPanels)
{
    ArchiveWriter writer;
    QByteArray panels = demoFile("Demo.cpf", processorPort, arrayPort, proxyPort);
    if (editPanels)
        editPanels(panels);
    writer.addFile("/Demo.cpf", panels);
    writer.addFile("/project/Demo.vpj",
                   demoFile("project/Demo.vpj", processorPort, arrayPort, proxyPort));
    // The music source's entries.
    writer.addFile("/Sources.txt", demoFile("Sources.txt", processorPort, arrayPort, proxyPort));
    const QString path = QDir::current().filePath("demo-at-test-ports.cpz");
    return writer.writeTo(path) ? path : QString();
}
