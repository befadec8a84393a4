#include "VrTest.h"

#include "FakeHostProbe.h"
#include "FakeProtocolHost.h"
#include "NamedBlockValue.h"
#include "SimulatedVdsDevice.h"
#include "VdsClientLink.h"
#include "comms/ITcpClient.h"
#include "comms/PVDSProtocol.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTimer>

namespace {

constexpr int Patience = 8000;
constexpr int RunMs = 10000;
constexpr int PollMs = 250;

using Response = SimulatedVdsDevice::Response;

const QByteArray kGood = "GA\"Music Gain\">1";
const QByteArray kRefused = "GA\"Mic Gain\">1";


} // namespace

// One control the device refuses beside one it answers, asked for as the
// application polls them: the connection stays, and every good answer
// reaches its control.
class TestMixedReplies : public QObject
{
    Q_OBJECT

private slots:
    void refusedControlBesideAGoodOne_data();
    void refusedControlBesideAGoodOne();
    void lateRefusalsMarkTheirOwnControls();
};

void TestMixedReplies::refusedControlBesideAGoodOne_data()
{
    QTest::addColumn<bool>("subscribe");
    QTest::newRow("poll mode") << false;
    QTest::newRow("subscribe mode") << true;
}

void TestMixedReplies::refusedControlBesideAGoodOne()
{
    QFETCH(bool, subscribe);
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(subscribe);
    device.setValue(kGood, "-10.0");
    // Gets, sets and subscriptions of the refused block.
    device.setResponse("GA\"Mic Gain\"", Response::refuse());
    device.setResponse("SA \"Mic Gain\"", Response::refuse());
    device.setResponse("SUB \"GA\"Mic Gain\"", Response::refuse());
    VdsClientLink link(device.port());
    ITcpClient &client = link.client;
    PVDSProtocol &protocol = link.protocol;
    QVERIFY(client.open());
    QTRY_VERIFY_WITH_TIMEOUT(client.hasSubscriptionState(), Patience);
    QCOMPARE(protocol.isSubscribed(), subscribe);
    QSignalSpy state(&client, &IInterface::interfaceStateChanged);

    NamedBlockValue good(QStringLiteral("Music Gain"));
    NamedBlockValue refused(QStringLiteral("Mic Gain"));
    QSignalSpy delivered(&good.transform, &TTransform::replyValueReady);
    QSignalSpy refusedDelivered(&refused.transform, &TTransform::replyValueReady);

    // The application's polling, and in subscribe mode changes made at the
    // device, one per period.
    int changes = 0;
    int ticks = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&]() {
        ++ticks;
        protocol.requestValue(&refused.transform);
        protocol.requestValue(&good.transform);
        if (subscribe && !device.subscriptions().isEmpty()) {
            device.setValue(kGood, QByteArray::number(-(++changes)) + ".0");
            device.push(device.replyLine(kGood));
        }
        // The operator now and then tries the refused control.
        if (ticks % 8 == 3) {
            refused.transform.setText(QStringLiteral("4.0"));
            protocol.sendValue(&refused.transform);
        }
    });
    poll.start(PollMs);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= RunMs, 2 * RunMs);
    poll.stop();

    const int goodGets = device.commandCount(kGood);
    if (subscribe) {
        // Asked once, then reported by the device: every report arrived.
        QTRY_COMPARE_WITH_TIMEOUT(good.transform.replyText(),
                                  QStringLiteral("-%1.0").arg(changes), Patience);
        QVERIFY2(changes >= RunMs / PollMs / 4, qPrintable(QString::number(changes)));
        // Each subscription is answered with the value as it stands.
        const int subscriptions = device.commandCount("SUB \"" + kGood + '"');
        QCOMPARE(int(delivered.size()), changes + goodGets + subscriptions);
        QCOMPARE(device.commandCount("SUB \"GA\"Mic Gain\">1\""), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(int(delivered.size()), device.commandCount(kGood), Patience);
        QVERIFY2(goodGets >= RunMs / PollMs / 4, qPrintable(QString::number(goodGets)));
        QCOMPARE(good.transform.replyText(), QStringLiteral("-10.0"));
    }
    QCOMPARE(refusedDelivered.size(), 0);
    QVERIFY(device.commandCount(kRefused) + device.commandCount("SUB \"GA\"Mic Gain\"") >= 1);
    // One connection all along, never reported lost.
    QCOMPARE(device.connectionCount(), 1);
    QCOMPARE(state.size(), 0);
    QVERIFY(client.isConnected());
    client.close();
}

// Subscribed, a device that answers everything 800 ms late refuses the
// subscriptions of two values and answers their gets. Each refusal comes
// long after its command and is paired with it, not with what was written
// next: both values are polled instead, neither is taken for refused
// outright, and both show the device's values and follow its changes.
void TestMixedReplies::lateRefusalsMarkTheirOwnControls()
{
    const QByteArray program = "GA\"Program Gain\">1";
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setReplyDelay(800);
    device.setValue(program, "-20.0");
    device.setValue(kRefused, "-30.0");
    device.setResponse("SUB \"GA\"Program Gain\"", Response::refuse());
    device.setResponse("SUB \"GA\"Mic Gain\"", Response::refuse());
    VdsClientLink link(device.port());
    ITcpClient &client = link.client;
    PVDSProtocol &protocol = link.protocol;
    QVERIFY(client.open());

    NamedBlockValue programGain(QStringLiteral("Program Gain"));
    NamedBlockValue micGain(QStringLiteral("Mic Gain"));
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&]() {
        protocol.requestValue(&programGain.transform);
        protocol.requestValue(&micGain.transform);
    });
    poll.start(PollMs);

    QTRY_VERIFY_WITH_TIMEOUT(protocol.isSubscribed(), Patience);
    SMSubscriptionManager *pManager = protocol.subscriptionManager();
    QTRY_VERIFY_WITH_TIMEOUT(pManager->isPolledInstead(QString::fromLatin1(program))
                                 && pManager->isPolledInstead(QString::fromLatin1(kRefused)),
                             Patience);
    device.setValue(program, "-40.0");
    device.setValue(kRefused, "-50.0");
    QTRY_COMPARE_WITH_TIMEOUT(programGain.transform.replyText(), QStringLiteral("-40.0"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(micGain.transform.replyText(), QStringLiteral("-50.0"), Patience);
    poll.stop();
    QVERIFY(!pManager->isAskedNoMore(QString::fromLatin1(program)));
    QVERIFY(!pManager->isAskedNoMore(QString::fromLatin1(kRefused)));
    // Each subscription was asked for once, and refused.
    QCOMPARE(device.commandCount("SUB \"" + program + '"'), 1);
    QCOMPARE(device.commandCount("SUB \"" + kRefused + '"'), 1);
    QCOMPARE(device.connectionCount(), 1);
    client.close();
}

VR_TEST_MAIN(TestMixedReplies)
#include "tst_mixedreplies.moc"
