#include "VrTest.h"

#include "FakeHostProbe.h"
#include "FakeProtocolHost.h"
#include "NamedBlockValue.h"
#include "SimulatedVdsDevice.h"
#include "VdsClientLink.h"
#include "comms/ITcpClient.h"
#include "comms/PVDSProtocol.h"
#include "comms/TStrV.h"
#include "controls/CAttributes.h"
#include "devices/HComposite.h"

#include <QHostAddress>
#include <QTimer>

namespace {

constexpr int Patience = 8000;
constexpr int PollMs = 250;

const QByteArray kMusic = "GA\"Music Gain\">1";

// A meter of an input card: its transform asks for the card's level list.
struct Meter
{
    Meter(HComposite *pRack, const QString &title)
    {
        node.setTitle(title);
        node.setParent(pRack);
        attributes.setAddressStruct(CAttributes::StructLevelList);
        transform.setOwner(&attributes);
        transform.setOwnerNode(&node);
    }
    ~Meter() { node.setParent(nullptr); }
    HNode node;
    CAttributes attributes;
    TStrV transform;
};

} // namespace

// A device that answers every command 600 ms late, polled (it takes no
// subscription), with two meters shown that ask for their levels four times
// a second: it answers fewer questions than the page asks. The queue stays
// as long as what is shown, not growing with the time the page is shown,
// and the operator's set still reaches the device.
class TestLatePolling : public QObject
{
    Q_OBJECT

private slots:
    void queueStaysBoundedByWhatIsShown();
};

void TestLatePolling::queueStaysBoundedByWhatIsShown()
{
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(false);
    device.setReplyDelay(600);
    device.setValue(kMusic, "-10.0");
    device.setLevelList("1", {"-20", "-30", "-40", "-50"});

    VdsClientLink link(device.port());
    ITcpClient &client = link.client;
    PVDSProtocol &protocol = link.protocol;

    HComposite rack;
    rack.setTitle(QStringLiteral("Rack"));
    Meter in1(&rack, QStringLiteral("Input 1"));
    Meter in2(&rack, QStringLiteral("Input 1"));
    NamedBlockValue music(QStringLiteral("Music Gain"));
    QTimer poll;
    int polls = 0;
    int mostQueued = 0;
    connect(&poll, &QTimer::timeout, this, [&]() {
        ++polls;
        protocol.requestMeterStatus(&in1.transform);
        protocol.requestMeterStatus(&in2.transform);
        protocol.requestValue(&music.transform);
        mostQueued = qMax(mostQueued, client.queuedMessages());
    });
    QVERIFY(client.open());
    poll.start(PollMs);

    QTRY_COMPARE_WITH_TIMEOUT(music.transform.replyText(), QStringLiteral("-10.0"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(device.commandCount("GL 1") >= 2, Patience);
    // Long enough for a queue that grows with the page's time to show it:
    // the page asks twelve questions a second, the device answers five.
    QTRY_VERIFY_WITH_TIMEOUT(polls >= 32, 4 * Patience);
    QVERIFY2(mostQueued <= 3, qPrintable(QString::number(mostQueued)));
    QVERIFY(protocol.levelRequestsAwaited() <= 2);

    music.transform.setText(QStringLiteral("-3.0"));
    QVERIFY(protocol.sendLatestValue(&music.transform));
    QTRY_COMPARE_WITH_TIMEOUT(device.value(kMusic), QByteArray("-3.0"), Patience);
    // Still asked while the page is shown.
    const int asked = device.commandCount("GL 1");
    QTRY_VERIFY_WITH_TIMEOUT(device.commandCount("GL 1") > asked, Patience);
    poll.stop();
    client.close();
}

VR_TEST_MAIN(TestLatePolling)
#include "tst_latepolling.moc"
