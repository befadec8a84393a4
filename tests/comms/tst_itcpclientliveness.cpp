#include "VrTest.h"

#include "FakeHostProbe.h"
#include "FakeProtocolHost.h"
#include "NamedBlockValue.h"
#include "RecordingProtocol.h"
#include "SimulatedVdsDevice.h"
#include "comms/ITcpClient.h"
#include "comms/ITcpClientThread.h"
#include "comms/ITcpLineProbe.h"
#include "comms/PVDSProtocol.h"
#include "comms/TStrV.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

constexpr int Patience = 8000; // ms; generous for loaded machines

const QByteArray kMusic = "GA\"Music\">1";

// A processor's VDS protocol on a client at the simulated device, with one
// value that a shown control polls every 250 ms, as the panel does. A loss
// is passed to the protocol, as the model passes it.
struct PolledLink
{
    PolledLink()
    {
        QObject::connect(&client, &IInterface::interfaceStateChanged, &client, [this](bool connected) {
            if (!connected)
                client.notifyOwner();
        });
        device.setValueStoreEnabled(true);
        device.setSubscriptionAccepted(true);
        device.setValue(kMusic, "-10.0");
        client.setAddress(QHostAddress(QHostAddress::LocalHost));
        client.setPort(device.port());
        protocol.setInterface(&client);
        client.setOwner(&protocol);
        protocol.setHost(&host);
        polling.setInterval(250);
        QObject::connect(&polling, &QTimer::timeout, &polling,
                         [this]() { protocol.requestValue(&transform); });
    }

    ~PolledLink()
    {
        polling.stop();
        client.close();
    }

    SimulatedVdsDevice device;
    ITcpClient client;
    PVDSProtocol protocol;
    FakeProtocolHost host;
    NamedBlockValue music{QStringLiteral("Music")};
    TStrV &transform = music.transform;
    QTimer polling;
};

} // namespace

// Whether the device behind an open connection answers decides whether the
// client counts as connected: a socket that connects, or stays open, tells
// nothing of the application behind it.
class TestITcpClientLiveness : public QObject
{
    Q_OBJECT

private slots:
    void firstConnectionCountsOnceAnswered_data();
    void firstConnectionCountsOnceAnswered();
    void silentSubscribedDeviceIsFoundOut_data();
    void silentSubscribedDeviceIsFoundOut();
    void nonsenseIsFoundOutAsSilenceIs_data();
    void nonsenseIsFoundOutAsSilenceIs();
    void answeredProbeKeepsTheConnection();
    void lateProbeAnswer_data();
    void lateProbeAnswer();
    void deviceIgnoringSubIsPolled();
    void quietLineIsChecked_data();
    void quietLineIsChecked();
    void deviceIgnoringSubIsProbedWithAGet_data();
    void deviceIgnoringSubIsProbedWithAGet();
    void unansweredProbesAreBounded();
    void probeText_data();
    void probeText();
    void probeTimers();
};

void TestITcpClientLiveness::firstConnectionCountsOnceAnswered_data()
{
    QTest::addColumn<bool>("vdsOwner");
    // The VDS protocol asks for its subscription as the connection comes up.
    QTest::newRow("owner asks for its subscription") << true;
    // An owner that writes nothing: the client probes the line itself.
    QTest::newRow("owner writes nothing") << false;
}

// A device that takes the connection but never answers is never shown
// connected. The connection is in use meanwhile, probed while its owner
// asks nothing, and not renewed for its probes alone; it counts as
// connected once the device answers.
void TestITcpClientLiveness::firstConnectionCountsOnceAnswered()
{
    QFETCH(bool, vdsOwner);
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSilent(true);
    std::unique_ptr<PProtocol> pOwner;
    FakeProtocolHost host;
    ITcpClient client;
    client.setAddress(QHostAddress(QHostAddress::LocalHost));
    client.setPort(device.port());
    client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
    // Short, so that more probes than the renewal's count go unanswered
    // through their span within seconds.
    client.liveness()->setProbeAnswerSpan(200);
    if (vdsOwner) {
        auto *pVds = new PVDSProtocol;
        pVds->setHost(&host);
        pVds->setInterface(&client);
        pOwner.reset(pVds);
    } else {
        pOwner = std::make_unique<RecordingProtocol>();
        pOwner->setInterface(&client);
    }
    client.setOwner(pOwner.get());
    QList<bool> states;
    QObject watch; // goes before what the watch writes to
    connect(&client, &IInterface::interfaceStateChanged, &watch,
            [&states](bool connected) { states.append(connected); });
    QSignalSpy active(&client, &ITcpClient::connectionActive);

    QVERIFY(client.open());
    QCOMPARE(client.connectionState(), int(ITcpClient::Running));
    QVERIFY(!client.isConnected());
    QVERIFY(client.isAwaitingAnswer());
    // The first connection is announced: the protocol asks for its
    // subscription on it, and its messages go out from the start.
    QCOMPARE(active.size(), 1);
    QVERIFY(!pOwner->isOnline());
    QVERIFY(pOwner->canReachDevice());

    // Asked again and again and never answered: never connected, and the
    // probes alone renew nothing. Past the paced probes the line is probed
    // once a quiet interval, short here.
    client.setHostStatusInterval(100);
    QTRY_VERIFY_WITH_TIMEOUT(device.commandTextsOn(1).count("SUB") >= ITcpClient::MaxSendFailures + 2,
                             2 * Patience);
    QCOMPARE(device.connectionCount(), 1);
    QCOMPARE(states, QList<bool>());
    QVERIFY(!client.isConnected());
    QVERIFY(client.failureCount() < ITcpClient::MaxSendFailures);
    QVERIFY(pOwner->canReachDevice());

    device.setSilent(false);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QCOMPARE(states, QList<bool>{true});
    QVERIFY(!client.isAwaitingAnswer());
    QVERIFY(!client.liveness()->paceTimer()->isActive());
    QVERIFY(pOwner->isOnline());
    QCOMPARE(active.size(), 1);
    QCOMPARE(device.connectionCount(), 1);
}

// A device that answers what it is asked but not "SUB" is used on its first
// connection: polled, and connected by its first answer.
void TestITcpClientLiveness::deviceIgnoringSubIsPolled()
{
    PolledLink link;
    link.device.setSubscriptionIgnored(true);
    link.client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
    QSignalSpy states(&link.client, &IInterface::interfaceStateChanged);
    QVERIFY(link.client.open());
    link.polling.start();

    QTRY_COMPARE_WITH_TIMEOUT(link.transform.replyText(), QStringLiteral("-10.0"), Patience);
    QVERIFY(link.client.isConnected());
    QCOMPARE(states.size(), 1);
    QVERIFY(!link.client.isSubscribed());
    // Polled on, on its one connection.
    const int gets = link.device.commandCount(kMusic);
    QTRY_VERIFY_WITH_TIMEOUT(link.device.commandCount(kMusic) >= gets + 8, Patience);
    QCOMPARE(link.device.connectionCount(), 1);
    QCOMPARE(states.size(), 1);
    link.device.setValue(kMusic, "-4.0");
    QTRY_COMPARE_WITH_TIMEOUT(link.transform.replyText(), QStringLiteral("-4.0"), Patience);
}

void TestITcpClientLiveness::quietLineIsChecked_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("ignored");
    QTest::addColumn<QByteArray>("probe");
    // Subscribed, nothing is written for the shown values.
    QTest::newRow("subscribed") << true << false << QByteArray("SUB");
    // "SUB,no": polled, and nothing asked once the polls stop.
    QTest::newRow("refuses SUB") << false << false << QByteArray("SUB");
    // Known to answer the get, it is asked that.
    QTest::newRow("ignores SUB") << true << true << kMusic;
}

// Once nothing is asked of an answering device, its line is still checked
// a quiet interval after the device's last bytes: with a question the
// device answers, which keeps it counted, and a device that then hangs is
// found out with nothing else written.
void TestITcpClientLiveness::quietLineIsChecked()
{
    QFETCH(bool, accepted);
    QFETCH(bool, ignored);
    QFETCH(QByteArray, probe);
    PolledLink link;
    link.device.setSubscriptionAccepted(accepted);
    link.device.setSubscriptionIgnored(ignored);
    link.client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
    link.client.setHostStatusInterval(300);
    link.client.liveness()->setProbeAnswerSpan(1000);
    QVERIFY(link.client.open());
    link.polling.start();
    QTRY_COMPARE_WITH_TIMEOUT(link.transform.replyText(), QStringLiteral("-10.0"), Patience);
    if (accepted && !ignored)
        QTRY_VERIFY_WITH_TIMEOUT(link.device.subscriptions().contains(kMusic), Patience);
    link.polling.stop();
    QVERIFY(link.client.isConnected());
    QList<bool> states;
    QObject watch; // goes before what the watch writes to
    connect(&link.client, &IInterface::interfaceStateChanged, &watch,
            [&states](bool connected) { states.append(connected); });
    const int probes = int(link.device.commandTexts().count(probe));

    QTRY_VERIFY_WITH_TIMEOUT(link.device.commandTexts().count(probe) >= probes + 3, Patience);
    QCOMPARE(states, QList<bool>());
    QVERIFY(link.client.isConnected());

    const int before = int(link.device.commands().size());
    link.device.setSilent(true);
    QTRY_COMPARE_WITH_TIMEOUT(states, QList<bool>{false}, Patience);
    const QList<SimulatedVdsDevice::Command> asked = link.device.commands().mid(before);
    QVERIFY(!asked.isEmpty());
    for (const SimulatedVdsDevice::Command &command : asked)
        QCOMPARE(command.text, probe);
    QCOMPARE(link.device.connectionCount(), 1);
}

void TestITcpClientLiveness::deviceIgnoringSubIsProbedWithAGet_data()
{
    QTest::addColumn<int>("replyDelayMs");
    QTest::addColumn<bool>("otherGetRefused");
    QTest::newRow("prompt") << 0 << false;
    // Its answers come after the message was given up.
    QTest::newRow("answers late") << 700 << false;
    // A get written after the answered one is refused.
    QTest::newRow("a later get refused") << 0 << true;
}

// A device that answers gets but never "SUB", back on a new connection with
// nothing asked of it, is probed with a get it answered, taken from the
// answer itself, and counts as connected by its answer.
void TestITcpClientLiveness::deviceIgnoringSubIsProbedWithAGet()
{
    QFETCH(int, replyDelayMs);
    QFETCH(bool, otherGetRefused);
    PolledLink link;
    link.device.setSubscriptionIgnored(true);
    link.device.setReplyDelay(replyDelayMs);
    link.client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
    // A value the device does not hold: refused.
    NamedBlockValue other(QStringLiteral("Nowhere"));
    if (otherGetRefused) {
        QObject::connect(&link.polling, &QTimer::timeout, &link.polling,
                         [&]() { link.protocol.requestValue(&other.transform); });
    }
    QVERIFY(link.client.open());
    link.polling.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.client.isConnected(), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(link.device.commandCount(kMusic) >= 3, Patience);
    if (otherGetRefused)
        QTRY_VERIFY_WITH_TIMEOUT(link.device.commandCount("GA\"Nowhere\">1") >= 3, Patience);
    link.polling.stop();
    QSignalSpy states(&link.client, &IInterface::interfaceStateChanged);

    link.device.dropClients();
    QTRY_VERIFY_WITH_TIMEOUT(link.device.connectionCount() >= 2, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(link.client.isConnected(), Patience);
    QCOMPARE(states.size(), 2);
    QCOMPARE(link.device.connectionCount(), 2);
    const QList<QByteArray> asked = link.device.commandTextsOn(2);
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first(), kMusic);
    QVERIFY(!asked.contains("SUB"));
}

// A device that answers nothing is probed at the pace a bounded number of
// times, then once a quiet interval; it counts once it answers.
void TestITcpClientLiveness::unansweredProbesAreBounded()
{
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSilent(true);
    RecordingProtocol owner;
    ITcpClient client;
    client.setAddress(QHostAddress(QHostAddress::LocalHost));
    client.setPort(device.port());
    client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
    owner.setInterface(&client);
    client.setOwner(&owner);
    const ITcpLiveness *pLiveness = client.liveness();
    QVERIFY(client.open());

    QTRY_COMPARE_WITH_TIMEOUT(device.commandCount("SUB"), ITcpLiveness::MaxPacedProbes, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(!pLiveness->paceTimer()->isActive(), Patience);
    QCOMPARE(device.commandCount("SUB"), ITcpLiveness::MaxPacedProbes);
    QVERIFY(client.hostStatusTimer()->isActive());
    QVERIFY(!client.isConnected());

    // From now on one probe a quiet interval, short here.
    QSignalSpy quiet(client.hostStatusTimer(), &QTimer::timeout);
    client.setHostStatusInterval(200);
    QTRY_VERIFY_WITH_TIMEOUT(device.commandCount("SUB") >= ITcpLiveness::MaxPacedProbes + 3, Patience);
    QVERIFY(device.commandCount("SUB") <= ITcpLiveness::MaxPacedProbes + int(quiet.size()));
    QVERIFY(!pLiveness->paceTimer()->isActive());
    QCOMPARE(device.connectionCount(), 1);

    device.setSilent(false);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QCOMPARE(device.connectionCount(), 1);
}

void TestITcpClientLiveness::probeText_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("probe");
    // Whether "SUB" was written, and the get the project binds to the
    // device.
    QTest::addColumn<bool>("subAsked");
    QTest::addColumn<QByteArray>("bound");
    const QByteArray ack(1, '\x06');
    const QByteArray nak(1, '\x15');
    QTest::newRow("nothing heard") << QList<QByteArray>() << QByteArray("SUB\r") << false << QByteArray();
    QTest::newRow("a get answered") << QList<QByteArray>{"GA\"Music\">1=-10.0"}
                                    << QByteArray("GA\"Music\">1\r") << false << QByteArray();
    QTest::newRow("the last get answered")
        << QList<QByteArray>{"GA\"Music\">1=-10.0\rGA\"Mic\">2>3=1", "GG 1a,1"}
        << QByteArray("GA\"Mic\">2>3\r") << false << QByteArray();
    QTest::newRow("after other replies on one block")
        << QList<QByteArray>{ack + "GA \"Zone\">1>2=0;S 1f"} << QByteArray("GA \"Zone\">1>2\r") << false << QByteArray();
    QTest::newRow("SUB answered before") << QList<QByteArray>{"SUB,no", "GA\"Music\">1=-10.0"}
                                         << QByteArray("SUB\r") << false << QByteArray();
    QTest::newRow("SUB answered after") << QList<QByteArray>{"GA\"Music\">1=-10.0", "SUB,yes"}
                                        << QByteArray("SUB\r") << false << QByteArray();
    QTest::newRow("a subscription confirmed")
        << QList<QByteArray>{"GA\"Music\">1=-10.0", "SUB \"GA\"Music\">1\",yes"}
        << QByteArray("SUB\r") << false << QByteArray();
    QTest::newRow("refusals and acknowledges") << QList<QByteArray>{nak, ack, nak + ack}
                                               << QByteArray("SUB\r") << false << QByteArray();
    QTest::newRow("not a get reply")
        << QList<QByteArray>{"GA\"Music\">1=-1=2", "GA=1", "GAMusic>1=2", "GL 1 [1,2]",
                             "GA\"Music\"=3", "GA\"Mu\x01sic\">1=2"}
        << QByteArray("SUB\r") << false << QByteArray();
    QTest::newRow("too long") << QList<QByteArray>{"GA\"" + QByteArray(300, 'x') + "\">1=2"}
                              << QByteArray("SUB\r") << false << QByteArray();

    const QByteArray bound = "GA\"Program\">1\r";
    QTest::newRow("SUB unanswered, a bound get") << QList<QByteArray>() << bound << true << bound;
    QTest::newRow("SUB not asked, a bound get") << QList<QByteArray>() << QByteArray("SUB\r")
                                                << false << bound;
    QTest::newRow("SUB unanswered, no bound get") << QList<QByteArray>() << QByteArray("SUB\r")
                                                  << true << QByteArray();
    QTest::newRow("SUB unanswered, a get answered")
        << QList<QByteArray>{"GA\"Music\">1=-10.0"} << QByteArray("GA\"Music\">1\r") << true
        << bound;
    QTest::newRow("SUB answered, a bound get") << QList<QByteArray>{"SUB,yes"}
                                               << QByteArray("SUB\r") << true << bound;
    QTest::newRow("bound, not a get") << QList<QByteArray>() << QByteArray("SUB\r") << true
                                      << QByteArray("SA \"Program\">1=0\r");
    QTest::newRow("bound, without its line end") << QList<QByteArray>() << QByteArray("SUB\r")
                                                 << true << QByteArray("GA\"Program\">1");
}

// The line probe asks "SUB" unless the device answered a get and never
// "SUB"; the get is read off the reply line. A device that has left "SUB"
// unanswered and answered no get is asked a get the project binds to it.
void TestITcpClientLiveness::probeText()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, probe);
    QFETCH(bool, subAsked);
    QFETCH(QByteArray, bound);
    ITcpLineProbe lineProbe;
    if (subAsked)
        lineProbe.noteWritten("SUB\r");
    for (const QByteArray &block : lines)
        lineProbe.noteLines(block);
    // Whatever else was written tells nothing.
    lineProbe.noteWritten("GA\"Other\">1\r");
    // An address of the row's own: what the project binds is kept for
    // every connection to it.
    const QString endpoint = QStringLiteral("row:") + QLatin1String(QTest::currentDataTag());
    ITcpLineProbe::offerBoundGet(endpoint, bound);
    QCOMPARE(lineProbe.text(ITcpLineProbe::boundGet(endpoint)), probe);
}

void TestITcpClientLiveness::silentSubscribedDeviceIsFoundOut_data()
{
    QTest::addColumn<IHostProbe::HostState>("hostState");
    // The host is there but its application hangs.
    QTest::newRow("host reachable") << IHostProbe::Reachable;
    QTest::newRow("host unreachable") << IHostProbe::Unreachable;
    // No way to ask the host (no "ping" on the machine).
    QTest::newRow("host state unknown") << IHostProbe::Unknown;
}

// Subscribed, the device reports changes by itself and a poll sends
// nothing, so only the line probe can tell a device that stopped answering
// with its connection open. A probe unanswered through its answer span
// takes the connection out of the count; it is then renewed, and counts
// again once the device answers, with its subscription back.
void TestITcpClientLiveness::silentSubscribedDeviceIsFoundOut()
{
    QFETCH(IHostProbe::HostState, hostState);
    PolledLink link;
    auto *pProbe = new FakeHostProbe(hostState);
    link.client.setHostProbe(pProbe);
    link.client.setHostStatusInterval(300);
    // Seconds would do as well; shorter, the renewal comes sooner.
    link.client.liveness()->setProbeAnswerSpan(1000);
    QVERIFY(link.client.open());
    link.polling.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.device.subscriptions().contains(kMusic), Patience);
    QVERIFY(link.client.isConnected());
    QVERIFY(link.client.isSubscribed());
    QList<bool> states;
    int connectionWhenLost = -1;
    QObject watch; // goes before what the watch writes to
    connect(&link.client, &IInterface::interfaceStateChanged, &watch, [&](bool connected) {
        states.append(connected);
        if (!connected && connectionWhenLost < 0)
            connectionWhenLost = link.device.connectionCount();
    });
    QSignalSpy online(&link.protocol, &PProtocol::onlineStateChanged);

    const int before = int(link.device.commands().size());
    link.device.setSilent(true);
    QTRY_COMPARE_WITH_TIMEOUT(states, QList<bool>{false}, Patience);
    // Found out by the probe, on the connection that went quiet.
    QCOMPARE(connectionWhenLost, 1);
    QVERIFY(link.device.commands().mid(before).first().text == "SUB");
    QVERIFY(pProbe->checkCount() >= 1);
    QVERIFY(!link.protocol.isOnline());
    QVERIFY(!link.client.isSubscribed());
    // Its widgets are told.
    QCOMPARE(online.size(), 1);
    QCOMPARE(online.first().first().toBool(), false);

    // Still silent: renewed.
    QTRY_VERIFY_WITH_TIMEOUT(link.device.connectionCount() >= 2, 3 * Patience);
    QCOMPARE(states, QList<bool>{false});

    // It answers again: connected, its widgets told, and subscribed anew.
    link.device.setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(states, (QList<bool>{false, true}), 2 * Patience);
    QCOMPARE(online.size(), 2);
    QCOMPARE(online.last().first().toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(link.client.isSubscribed(), Patience);
    const int connections = link.device.connectionCount();
    link.device.setValue(kMusic, "-3.0");
    link.device.push(link.device.replyLine(kMusic));
    QTRY_COMPARE_WITH_TIMEOUT(link.transform.replyText(), QStringLiteral("-3.0"), Patience);
    QCOMPARE(link.device.connectionCount(), connections);
}

void TestITcpClientLiveness::nonsenseIsFoundOutAsSilenceIs_data()
{
    QTest::addColumn<bool>("endlessLine");
    QTest::newRow("silent") << false;
    // Letters without a carriage return, as fast as the socket takes them.
    QTest::newRow("one endless line") << true;
}

// Only what is understood is an answer: a whole line, an acknowledge or a
// refusal. A device that sends one endless line talks all the time and
// answers nothing; it is found out on its connection within the quiet
// interval and the probe's span, as a silent one is.
void TestITcpClientLiveness::nonsenseIsFoundOutAsSilenceIs()
{
    QFETCH(bool, endlessLine);
    PolledLink link;
    link.client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
    link.client.setHostStatusInterval(300);
    link.client.liveness()->setProbeAnswerSpan(1000);
    QVERIFY(link.client.open());
    link.polling.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.device.subscriptions().contains(kMusic), Patience);
    QVERIFY(link.client.isConnected());
    QSignalSpy states(&link.client, &IInterface::interfaceStateChanged);
    QSignalSpy online(&link.protocol, &PProtocol::onlineStateChanged);

    if (endlessLine)
        link.device.startFlood(SimulatedVdsDevice::FloodKind::EndlessLine);
    else
        link.device.setSilent(true);
    QTRY_VERIFY2_WITH_TIMEOUT(!states.isEmpty(), "the connection taken out of the count", Patience);
    QCOMPARE(states.first().first().toBool(), false);
    QCOMPARE(link.device.commandTextsOn(1).last(), QByteArray("SUB"));
    QVERIFY(!link.protocol.isOnline());
    QCOMPARE(online.size(), 1);
    link.device.stopFlood();
}

// A device that answers its probes keeps its one connection and stays
// counted, however often the line is probed.
void TestITcpClientLiveness::answeredProbeKeepsTheConnection()
{
    PolledLink link;
    link.client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
    link.client.setHostStatusInterval(100);
    QVERIFY(link.client.open());
    link.polling.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.device.subscriptions().contains(kMusic), Patience);
    QSignalSpy states(&link.client, &IInterface::interfaceStateChanged);
    const int probesBefore = link.device.commandCount("SUB");

    QTRY_VERIFY_WITH_TIMEOUT(link.device.commandCount("SUB") >= probesBefore + 5, 3 * Patience);
    QCOMPARE(states.size(), 0);
    QVERIFY(link.client.isConnected());
    QVERIFY(link.client.isSubscribed());
    QCOMPARE(link.device.connectionCount(), 1);
}

void TestITcpClientLiveness::lateProbeAnswer_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QList<bool>>("states");
    // A slow but healthy device.
    QTest::newRow("within the answer span") << 1000 << QList<bool>();
    // Out of the count at the end of the span, back with the answer.
    QTest::newRow("after the answer span") << 2600 << QList<bool>{false, true};
}

// The line probe's answer is awaited for its whole span: a late answer
// keeps the connection counted and its subscriptions, only one later than
// the span takes it out of the count until the answer comes, and neither
// renews the connection.
void TestITcpClientLiveness::lateProbeAnswer()
{
    QFETCH(int, delayMs);
    QFETCH(QList<bool>, states);
    PolledLink link;
    link.client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
    link.client.setHostStatusInterval(300);
    link.client.liveness()->setProbeAnswerSpan(2000);
    QVERIFY(link.client.open());
    link.polling.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.device.subscriptions().contains(kMusic), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(link.client.isSubscribed(), Patience);
    QList<bool> seen;
    QObject watch; // goes before what the watch writes to
    connect(&link.client, &IInterface::interfaceStateChanged, &watch,
            [&seen](bool connected) { seen.append(connected); });
    const int probes = int(link.device.commandTexts().count("SUB"));
    const int subscriptions = link.device.commandCount("SUB \"");

    link.device.setReplyDelay(delayMs);
    QTRY_VERIFY_WITH_TIMEOUT(link.device.commandTexts().count("SUB") >= probes + 3, 3 * Patience);
    link.device.setReplyDelay(0);
    QTRY_VERIFY_WITH_TIMEOUT(link.client.isConnected(), Patience);
    QCOMPARE(seen.mid(0, 2), states);
    QCOMPARE(link.device.connectionCount(), 1);
    if (states.isEmpty()) {
        QVERIFY(link.client.isSubscribed());
        QCOMPARE(link.device.commandCount("SUB \""), subscriptions);
    }
}

// The timers as set on their objects: the line is checked after 30 s of
// quiet, the probe's answer awaited for seconds (far longer than any
// reply), and a device that does not count is probed twice a second.
void TestITcpClientLiveness::probeTimers()
{
    ITcpClient client;
    const ITcpLiveness *pLiveness = client.liveness();
    QCOMPARE(client.hostStatusTimer()->interval(), 30000);
    QVERIFY(client.hostStatusTimer()->isSingleShot());
    QCOMPARE(pLiveness->probeAnswerSpan(), 3000);
    QVERIFY(pLiveness->probeAnswerSpan() >= 10 * PVDSProtocol::ReplyTimeoutMs);
    QVERIFY(pLiveness->answerSpanTimer()->isSingleShot());
    QCOMPARE(pLiveness->paceTimer()->interval(), 500);
    QVERIFY(!pLiveness->paceTimer()->isSingleShot());
    QCOMPARE(ITcpClient::MaxSendFailures, 13);
}

VR_TEST_MAIN(TestITcpClientLiveness)
#include "tst_itcpclientliveness.moc"
