#include "VrTest.h"

#include "BarColours.h"
#include "ClosedPort.h"
#include "DemoAtPorts.h"
#include "ModelFixture.h"
#include "ShownControls.h"
#include "SimulatedArxAmplifier.h"
#include "SimulatedVdsDevice.h"
#include "amplifiers/ArxModelRepository.h"
#include "app/MConnections.h"
#include "app/MModel.h"
#include "comms/IArxAddress.h"
#include "devices/HChassis.h"
#include "devices/HRoot.h"
#include "widgets/WMeter.h"
#include "widgets/WMeterImage.h"

namespace {

constexpr int Patience = 8000; // ms; generous for loaded machines

} // namespace

// The demo's "Meters" panel, as arxdemo shows it: its amplifier's meters
// come back on their own when the amplifier closes its feed.
class TestDemoArxFeed : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { IArxAddress::setPort(closedLocalPort()); }
    void closedFeedComesBack();
};

// The amplifier closes its feed and takes a new one at once, its REST poll
// answered throughout: the outputs' bar and lamp go dark and light again
// without anything done in the program.
void TestDemoArxFeed::closedFeedComesBack()
{
    SimulatedVdsDevice processor;
    QVERIFY(processor.listen());
    SimulatedArxAmplifier amplifier;
    IArxAddress::setPort(amplifier.port());
    amplifier.setInputCount(2);
    amplifier.setOutputCount(4);
    for (int channel = 0; channel < 4; ++channel)
        amplifier.setOutputRms(channel, 40.0);
    amplifier.startFeed(20);
    const QString path = writeDemoAtPorts(processor.port());
    QVERIFY(!path.isEmpty());

    ModelFixture f;
    f.openConnected(path);
    QVERIFY(f.model->followLink(QStringLiteral("..\\Meters\\Meters")));
    WMeter *pBar = shownWidget<WMeter>(*f.model, QStringLiteral("Out A"));
    WMeterImage *pLamp = shownWidget<WMeterImage>(*f.model, QStringLiteral("Out A Signal"));
    QVERIFY(pBar && pLamp);
    HChassis *pAmplifier = nullptr;
    for (HChassis *pChassis : MConnections::chassisOf(f.model->root())) {
        if (pChassis->isArx())
            pAmplifier = pChassis;
    }
    QVERIFY(pAmplifier);
    const auto lit = [&] { return BarColours::of(pBar) == BarColours::Orange && pLamp->picture() == WMeterImage::OrangePicture; };
    QTRY_VERIFY2_WITH_TIMEOUT(lit(), "the amplifier's meters lit", Patience);
    const int connections = amplifier.feedConnectionCount();

    bool darkWhenClosed = false;
    connect(pAmplifier->arxModelRepository(), &ArxModelRepository::websocketDisconnect, this, [&] {
        darkWhenClosed = BarColours::of(pBar) == BarColours::Unlit && pLamp->picture() == WMeterImage::GreyPicture;
    });
    amplifier.closeFeeds();
    QTRY_VERIFY2_WITH_TIMEOUT(amplifier.feedConnectionCount() > connections, "the feed opened again", Patience);
    QTRY_VERIFY2_WITH_TIMEOUT(lit(), "the amplifier's meters lit again", Patience);
    QVERIFY(darkWhenClosed);
}

VR_TEST_MAIN(TestDemoArxFeed)
#include "tst_demoarxfeed.moc"
