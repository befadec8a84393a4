/*
 * Builds a synthetic project for the benchmarks and packs it into an archive. The design file
 * lists ChassisCount processor nodes, each followed by BlocksPerChassis gain nodes. The panel
 * file's slider controls each point at one of those gain blocks by label, nodeID and chassis
 * connection, so a load can bind every slider. writeArchive stores both files in one archive.
 * unpackAndStream reopens that archive through UArchive and counts QXmlStreamReader tokens over
 * both members, as the floor for a full load.
 */
#include "BenchProject.h"

#include "ArchiveWriter.h"
#include "project/UArchive.h"

#include <QFile>
#include <QXmlStreamReader>

namespace BenchProject {

namespace {

// Chassis ids are 1000, 2000, ... and block ids follow on from them, so chassis 1 block 0 is 2001;
// these stay below the next chassis's id only while BlocksPerChassis is at most 999.
int chassisId(int chassis) { return 1000 * (chassis + 1); }
int blockId(int chassis, int block) { return chassisId(chassis) + block + 1; }

// Returns the number of tokens read, or -1 if the file cannot be opened or the XML is malformed.
int streamPass(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader reader(&file);
    int tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    // The loop also counts the token on which an error stops it, so errors must be caught here
    // rather than by the count.
    return reader.hasError() ? -1 : tokens;
}

} // namespace

int controlCount(int sceneCount)
{
    // Counts only the sliders; the optional Bounds control on each panel is not included.
    return sceneCount * PanelsPerScene * ControlsPerPanel;
}

QByteArray designFile()
{
    // The encoding declared here does not matter for the bytes written, since every character
    // generated is ASCII.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n<Project version=\"4.3\">\n"
                     "<ProjectInfo><Facility name=\"Bench Site\" /></ProjectInfo>\n<Nodes>\n";
    for (int c = 0; c < ChassisCount; ++c) {
        const QByteArray n = QByteArray::number(c);
        // Chassis c is given address 127.0.0.(c+1), and only chassis 0 is marked as the main
        // processor.
        xml += "<Node className=\"Halvern.Quillon.Nodes.Wren\" typeNumber=\"1\" portIndex=\"0\">"
               "<Property name=\"title\" value=\"DXR-880\" />"
               "<Property name=\"label\" value=\"Processor " + n + "\" />"
               "<Property name=\"nodeID\" value=\"" + QByteArray::number(chassisId(c)) + "\" />"
               "<Property name=\"deviceType\" value=\"DXR-880\" />"
               "<Property name=\"ipAddress\" value=\"127.0.0." + QByteArray::number(c + 1) + "\" />"
               "<Property name=\"ipPort\" value=\"10055\" />"
               "<Property name=\"isMainDXR\" value=\"" + (c == 0 ? "True" : "False") + "\" />"
               "</Node>\n";
        for (int b = 0; b < BlocksPerChassis; ++b) {
            // The label "Gain c.b" and the -60 to 12 range match the <block> text and slider range
            // that panelFile writes for the same block.
            xml += "<Node className=\"Halvern.Quillon.Nodes.Gain\" typeNumber=\"20\">"
                   "<Property name=\"title\" value=\"Gain\" />"
                   "<Property name=\"label\" value=\"Gain " + n + "." + QByteArray::number(b) + "\" />"
                   "<Property name=\"nodeID\" value=\"" + QByteArray::number(blockId(c, b)) + "\" />"
                   "<Property name=\"channel\" value=\"1\" />"
                   "<Property name=\"level\" value=\"-10\" min=\"-60\" max=\"12\" /></Node>\n";
        }
    }
    xml += "</Nodes>\n<Groups />\n<RCGroups />\n<ParameterSets />\n<ParameterSetLists />\n"
           "<Assignment />\n</Project>\n";
    return xml;
}

QByteArray panelFile(int sceneCount, bool withBounds)
{
    // Each connection is named "Chassis|||" plus the chassis id, and every control's <connection>
    // repeats that name.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<VDS>\n<Connections>\n";
    for (int c = 0; c < ChassisCount; ++c) {
        xml += "<Connection name=\"Chassis|||" + QByteArray::number(chassisId(c))
               + "\"><Property name=\"attributes\"><ipaddress>127.0.0.1</ipaddress>"
                 "<ipport>10055</ipport><platform>DXR</platform></Property></Connection>\n";
    }
    xml += "</Connections>\n<Scenes>\n";
    // This counter runs across all scenes and panels, so the ids from 100000 upward are unique and
    // the chassis rotation continues from one panel to the next.
    int control = 0;
    for (int s = 0; s < sceneCount; ++s) {
        xml += "<Scene name=\"Scene " + QByteArray::number(s) + "\"><Panels>\n";
        for (int p = 0; p < PanelsPerScene; ++p) {
            xml += "<Panel name=\"Page " + QByteArray::number(p) + "\" type=\"complete\"><Controls>\n";
            if (withBounds) {
                xml += "<Control name=\"Bounds\" type=\"Bounds\"><Property name=\"widget\"><bounds><x>0</x>"
                       "<y>0</y><width>800</width><height>450</height></bounds></Property></Control>\n";
            }
            for (int i = 0; i < ControlsPerPanel; ++i, ++control) {
                // Consecutive controls go to consecutive chassis, and the block advances once per
                // full round. For example, with three chassis, control 7 goes to chassis 1 and
                // block 2, provided there are more than two blocks.
                const int chassis = control % ChassisCount;
                const int block = (control / ChassisCount) % BlocksPerChassis;
                // Within each panel the sliders sit 40 apart, starting from x = 0 for slider 0,
                // and each is 30 wide.
                xml += "<Control name=\"Level " + QByteArray::number(i) + "\" type=\"Slider\">"
                       "<block>Gain " + QByteArray::number(chassis) + "." + QByteArray::number(block)
                       + "</block><nodeID>" + QByteArray::number(blockId(chassis, block))
                       + "</nodeID><nodeCategory>Blocks</nodeCategory>"
                         "<connection>Chassis|||" + QByteArray::number(chassisId(chassis))
                       + "</connection><id>" + QByteArray::number(100000 + control) + "</id>"
                         "<Property name=\"widget\"><slider><x>" + QByteArray::number(40 * i)
                       + "</x><y>20</y><width>30</width><height>200</height></slider></Property>"
                         "<Property name=\"attributes\"><range><index1>1</index1>"
                         "<minimum>-60</minimum><maximum>12</maximum><step>0.5</step>"
                         "<units>dB</units><format>nn.n</format><transform>strV</transform>"
                         "</range></Property></Control>\n";
            }
            xml += "</Controls></Panel>\n";
        }
        xml += "</Panels></Scene>\n";
    }
    xml += "</Scenes>\n</VDS>\n";
    return xml;
}

bool writeArchive(const QString &path, int sceneCount, bool withBounds)
{
    ArchiveWriter writer;
    // The panel file sits at the root with a .cpf name and the design file under /project/ with a
    // .vpj name; unpackAndStream looks for these two extensions.
    writer.addFile(QStringLiteral("/Bench.cpf"), panelFile(sceneCount, withBounds));
    writer.addFile(QStringLiteral("/project/Bench.vpj"), designFile());
    return writer.writeTo(path);
}

int unpackAndStream(const QString &archivePath)
{
    UArchive &unpacker = UArchive::instance();
    // Returns -1 as soon as the archive fails to open, without streaming anything.
    if (!unpacker.open(archivePath))
        return -1;
    // Each member is passed to extractedPath by its extension alone, not by its full name.
    const int panel = streamPass(unpacker.extractedPath(QStringLiteral(".cpf")));
    const int design = streamPass(unpacker.extractedPath(QStringLiteral(".vpj")));
    // The result is the combined token count, or -1 if either pass failed.
    return panel < 0 || design < 0 ? -1 : panel + design;
}

} // namespace BenchProject
