#include "DemoAtPorts.h"

#include "ArchiveWriter.h"
#include "SourceTree.h"
#include "app/MConnections.h"
#include "devices/HChassis.h"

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
    QByteArray content = SourceTree::read(QStringLiteral("resources/demo/") + relative);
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
    QByteArray panel = demoFile(QStringLiteral("Demo.cpf"), processorPort, arrayPort, proxyPort);
    const QByteArray design =
        demoFile(QStringLiteral("project/Demo.vpj"), processorPort, arrayPort, proxyPort);
    // Without its sources there is no demo to test against: the caller
    // fails at once instead of waiting on a project that never connects.
    if (panel.isEmpty() || design.isEmpty())
        return QString();
    ArchiveWriter writer;
    if (editPanels)
        editPanels(panel);
    writer.addFile("/Demo.cpf", panel);
    writer.addFile("/project/Demo.vpj", design);
    // The music source's entries.
    writer.addFile("/Sources.txt",
                   demoFile(QStringLiteral("Sources.txt"), processorPort, arrayPort, proxyPort));
    const QString path = QDir::current().filePath("demo-at-test-ports.cpz");
    return writer.writeTo(path) ? path : QString();
}

HChassis *demoProcessor(HNode *pRoot)
{
    for (HChassis *pChassis : MConnections::chassisOf(pRoot)) {
        if (pChassis->title() == QLatin1String("DXR-880"))
            return pChassis;
    }
    return nullptr;
}
