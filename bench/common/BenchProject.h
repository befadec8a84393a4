#pragma once

#include <QByteArray>
#include <QString>

// The large project the load benchmarks open: 20 processors of 100 gain
// blocks each, and scenes of 20 panels of 20 faders on those gains. The
// processors stand at 127.0.0.1 to 127.0.0.20, port 10055, where nothing
// answers; only the number of scenes changes. With bounds, each panel
// also holds the invisible rectangle of its extent as its first control,
// as the design software writes panels.
namespace BenchProject {

constexpr int ChassisCount = 20;
constexpr int BlocksPerChassis = 100;
constexpr int PanelsPerScene = 20;
constexpr int ControlsPerPanel = 20;

int controlCount(int sceneCount);
QByteArray designFile();
QByteArray panelFile(int sceneCount, bool withBounds = false);
// The archive of the design and the panel file of that many scenes.
bool writeArchive(const QString &path, int sceneCount, bool withBounds = false);

// The floor of a load: the archive unpacked, then one QXmlStreamReader pass
// over its panel and its design member. The number of tokens read, or -1.
int unpackAndStream(const QString &archivePath);

} // namespace BenchProject
