#include "VrTest.h"

#include "ClosedPort.h"
#include "DeviceThread.h"
#include "PerTurnCount.h"
#include "SimulatedArxAmplifier.h"
#include "amplifiers/ArxModelRepository.h"
#include "comms/IArxAddress.h"
#include "comms/IWebSocketClient.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <memory>

namespace {
constexpr int Patience = 5000;
const QString kHost = QStringLiteral("127.0.0.1");
} // namespace

// The WebSocket client and the meter repository against the simulated
// amplifier's feed on 127.0.0.1.
class TestIWebSocketClient : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_pAmplifier = std::make_unique<SimulatedArxAmplifier>();
        IArxAddress::setPort(m_pAmplifier->port());
    }
    void cleanup()
    {
        m_pAmplifier.reset();
        IArxAddress::setPort(closedLocalPort());
    }

    void connectedMeansAnOpenSocket();
    void connectedFollowsTheSlots_data();
    void connectedFollowsTheSlots();
    void framesReachTheProtocolThenTheModel();
    void waitingFramesGiveWayToNewerOfTheirEvent();
    void oneTurnPassesOnABoundedShare_data();
    void oneTurnPassesOnABoundedShare();
    void floodKeepsTheQueueBoundedAndShowsTheNewest_data();
    void floodKeepsTheQueueBoundedAndShowsTheNewest();
    void aTurnReadsABoundedShareOfABackedUpFeed();
    void closedSocketAndReconnect();
    void reconnectAfterFramesWereDropped_data();
    void reconnectAfterFramesWereDropped();
    void reopenWhileConnecting();
    void refusedAndInvalidAddresses();
    void oversizedFrameClosesTheFeed();
    void pushedFramesReachTheMeters();
    void deletingTheRepositoryWithFramesInFlight();
    void deletingTheClientFirst();
    void closingBeforeTheFirstOpen();

private:
    std::unique_ptr<SimulatedArxAmplifier> m_pAmplifier;
};

void TestIWebSocketClient::connectedMeansAnOpenSocket()
{
    IWebSocketClient client;
    QVERIFY(!client.isConnected());
    client.connectToHost(kHost);
    QCOMPARE(client.url(), QUrl(QStringLiteral("ws://127.0.0.1:%1/socket.io").arg(m_pAmplifier->port())));
    QVERIFY(client.isOpenRequested());
    // Asked for, not yet made.
    QVERIFY(!client.isConnected());
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(m_pAmplifier->feedClientCount(), 1, Patience);
    client.close();
    QVERIFY(!client.isConnected());
    QVERIFY(!client.isOpenRequested());
    QTRY_COMPARE_WITH_TIMEOUT(m_pAmplifier->feedClientCount(), 0, Patience);
    // A normal closure, not "going away": the amplifier keeps no state for
    // a feed that left on purpose.
    QCOMPARE(m_pAmplifier->lastFeedCloseCode(), int(QWebSocketProtocol::CloseCodeNormal));
}

void TestIWebSocketClient::connectedFollowsTheSlots_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("connected");
    QTest::newRow("disconnected") << true << "disconnected" << false;
    QTest::newRow("socket error") << true << "error" << false;
    QTest::newRow("closing state") << true << "closing" << false;
    QTest::newRow("unconnected state") << true << "unconnected" << false;
    QTest::newRow("connecting state") << true << "connecting" << true;
    QTest::newRow("handshake slot without a socket") << false << "connected" << false;
}

// Each slot that reports the end of the connection clears the flag at once,
// while the socket itself may still read as open; a handshake reported
// without an open socket does not make the client connected.
void TestIWebSocketClient::connectedFollowsTheSlots()
{
    QFETCH(bool, open);
    QFETCH(QString, slot);
    QFETCH(bool, connected);
    IWebSocketClient client;
    if (open) {
        client.connectToHost(kHost);
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    }
    if (slot == QLatin1String("disconnected"))
        client.onDisconnected();
    else if (slot == QLatin1String("error"))
        client.onErrorOccurred(QAbstractSocket::RemoteHostClosedError);
    else if (slot == QLatin1String("closing"))
        client.onStateChanged(QAbstractSocket::ClosingState);
    else if (slot == QLatin1String("unconnected"))
        client.onStateChanged(QAbstractSocket::UnconnectedState);
    else if (slot == QLatin1String("connecting"))
        client.onStateChanged(QAbstractSocket::ConnectingState);
    else
        client.onConnected();
    QCOMPARE(client.isConnected(), connected);
}

void TestIWebSocketClient::framesReachTheProtocolThenTheModel()
{
    IWebSocketClient client;
    QStringList calls;
    // Without handlers a frame is dropped.
    client.deliverMessage(QStringLiteral("42[\"nobody\"]"));
    client.setModelMessageHandler([&calls](const QString &m) { calls << QStringLiteral("model ") + m; });
    client.setProtocolMessageHandler([&calls](const QString &m) { calls << QStringLiteral("protocol ") + m; });
    client.connectToHost(kHost);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 2, Patience); // the amplifier's handshake
    calls.clear();
    m_pAmplifier->pushText(QStringLiteral("42[\"a\"]"));
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 2, Patience);
    QCOMPARE(calls, (QStringList{"protocol 42[\"a\"]", "model 42[\"a\"]"}));
    // A replaced handler takes over.
    client.setProtocolMessageHandler(nullptr);
    m_pAmplifier->pushText(QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 3, Patience);
    QCOMPARE(calls.last(), QStringLiteral("model b"));
}

// Frames that are no socket.io event reach the listeners at once; event
// frames that come in one turn of the event loop reach them in the next.
// There an event frame still waiting gives way to a newer one of the same
// event, while other events keep their turn. A disconnection passes the
// waiting frames on before it says so.
void TestIWebSocketClient::waitingFramesGiveWayToNewerOfTheirEvent()
{
    IWebSocketClient client;
    QStringList calls;
    client.setModelMessageHandler([&calls](const QString &m) { calls << m; });
    connect(&client, &IWebSocketClient::websocketDisconnected, this,
            [&calls]() { calls << QStringLiteral("disconnected"); });
    const QStringList arriving = {
        "42[\"meters\",{\"n\":1}]", "42[\"slows\",{\"n\":1}]", "42[\"x\",{\"n\":1}]", "0{\"sid\":\"a\"}",
        "42[\"meters\",{\"n\":2}]", "42[{\"unnamed\":1}]",     "0{\"sid\":\"b\"}",
        "42[\"meters\",{\"n\":3}]", "42[{\"unnamed\":2}]",     "42[\"me\\\"ters\",{}]",
        "42[\"\",{}]"};
    for (const QString &frame : arriving)
        client.onMesssageReceived(frame);
    QCOMPARE(calls, (QStringList{"0{\"sid\":\"a\"}", "0{\"sid\":\"b\"}"}));
    QCOMPARE(client.waitingCount(), 4);
    calls.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!calls.isEmpty(), Patience);
    QCOMPARE(calls, (QStringList{"42[\"meters\",{\"n\":3}]", "42[\"slows\",{\"n\":1}]",
                                 "42[\"x\",{\"n\":1}]", "42[\"\",{}]"}));
    QCOMPARE(client.waitingCount(), 0);

    calls.clear();
    client.onMesssageReceived(QStringLiteral("42[\"meters\",{\"n\":4}]"));
    client.onDisconnected();
    QCOMPARE(calls, (QStringList{"42[\"meters\",{\"n\":4}]", "disconnected"}));
    QCoreApplication::processEvents();
    QCOMPARE(calls.size(), 2);
}

void TestIWebSocketClient::oneTurnPassesOnABoundedShare_data()
{
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("handlerMs");
    QTest::addColumn<int>("firstTurn");
    QTest::newRow("a few") << 3 << 0 << 3;
    QTest::newRow("more than a turn's frames")
        << IWebSocketClient::MaxFramesPerTurn * 2 + 5 << 0 << IWebSocketClient::MaxFramesPerTurn;
    QTest::newRow("frames slower than a turn's time") << 5 << IWebSocketClient::MaxDeliveryMs << 1;
    QTest::newRow("more events than may wait")
        << IWebSocketClient::MaxWaitingEvents + 10 << 0 << IWebSocketClient::MaxFramesPerTurn;
}

// One turn of the event loop passes on at most MaxFramesPerTurn waiting
// frames, and stops once it has taken MaxDeliveryMs; the rest follow, in
// order, in later turns. Frames of more than MaxWaitingEvents events are
// dropped. A disconnection passes on one turn's share and drops the rest.
void TestIWebSocketClient::oneTurnPassesOnABoundedShare()
{
    QFETCH(int, events);
    QFETCH(int, handlerMs);
    QFETCH(int, firstTurn);
    const int kept = qMin(events, IWebSocketClient::MaxWaitingEvents);
    auto frame = [](int n) { return QStringLiteral("42[\"e%1\",{}]").arg(n); };

    IWebSocketClient client;
    QStringList calls;
    client.setModelMessageHandler([&calls, handlerMs](const QString &m) {
        calls << m;
        QThread::msleep(handlerMs);
    });
    for (int n = 0; n < events; ++n)
        client.onMesssageReceived(frame(n));
    QCOMPARE(client.waitingCount(), kept);
    QCOMPARE(client.droppedCount(), qint64(events - kept));
    // One turn: the queued delivery, and not what it queues in turn.
    QCoreApplication::sendPostedEvents(&client, QEvent::MetaCall);
    // A turn may stop short of its share when the machine is busy.
    QVERIFY2(!calls.isEmpty() && calls.size() <= firstTurn, qPrintable(QString::number(calls.size())));
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), kept, Patience);
    QStringList expected;
    for (int n = 0; n < kept; ++n)
        expected << frame(n);
    QCOMPARE(calls, expected);

    calls.clear();
    for (int n = 0; n < events; ++n)
        client.onMesssageReceived(frame(n));
    QSignalSpy disconnected(&client, &IWebSocketClient::websocketDisconnected);
    client.onDisconnected();
    const int beforeDisconnection = int(calls.size());
    QVERIFY2(beforeDisconnection >= 1 && beforeDisconnection <= firstTurn,
             qPrintable(QString::number(beforeDisconnection)));
    QCOMPARE(calls, expected.mid(0, beforeDisconnection));
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(client.waitingCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(calls.size(), beforeDisconnection);
}

void TestIWebSocketClient::floodKeepsTheQueueBoundedAndShowsTheNewest_data()
{
    using Kind = SimulatedArxAmplifier::FloodKind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<int>("mostWaiting");
    QTest::addColumn<bool>("carriesMeters");
    // Some megabytes of each.
    QTest::newRow("no events") << int(Kind::NonEvent) << qint64(1000000) << 0 << false;
    QTest::newRow("meter events") << int(Kind::Meters) << qint64(20000) << 1 << true;
    QTest::newRow("no events and meter events") << int(Kind::Mixed) << qint64(40000) << 1 << true;
    QTest::newRow("many events") << int(Kind::ManyEvents) << qint64(100000) << IWebSocketClient::MaxWaitingEvents
                                 << false;
}

// The amplifier floods the feed as fast as the socket takes the frames:
// the frames waiting in the client never outnumber the events that may
// wait (none for frames that are no event), and the meter model shows
// the frames' readings in the order sent, ending with the last one sent.
void TestIWebSocketClient::floodKeepsTheQueueBoundedAndShowsTheNewest()
{
    QFETCH(int, kind);
    QFETCH(qint64, frames);
    QFETCH(int, mostWaiting);
    QFETCH(bool, carriesMeters);
    constexpr int FloodPatience = 20000;

    IWebSocketClient client;
    ArxModelRepository repository;
    repository.attachWebSocket(&client);
    int waitingSeen = 0;
    auto sample = [&] { waitingSeen = qMax(waitingSeen, client.waitingCount()); };
    bool endSeen = false;
    PerTurnCount perTurn;
    client.setProtocolMessageHandler([&](const QString &m) {
        sample();
        endSeen = endSeen || m == QLatin1String("end");
        perTurn.count();
    });
    QList<double> shown;
    connect(&repository, &ArxModelRepository::audioModelUpdate, this, [&](const ArxWebSocketModel &model) {
        shown << model.outputValues.value(0);
    });
    m_pAmplifier->setInputCount(1);
    m_pAmplifier->setOutputCount(1);
    // Each frame carries its number, counted from 1, as its reading.
    connect(m_pAmplifier.get(), &SimulatedArxAmplifier::floodFrameDue, this, [&](qint64 index) {
        sample();
        m_pAmplifier->setOutputRms(0, double(index + 1));
    });
    client.connectToHost(kHost);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);

    QSignalSpy finished(m_pAmplifier.get(), &SimulatedArxAmplifier::floodFinished);
    m_pAmplifier->startFlood(frames, SimulatedArxAmplifier::FloodKind(kind));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, FloodPatience);
    // Frames come in order: once this one is in, the flood is.
    m_pAmplifier->pushText(QStringLiteral("end"));
    QTRY_VERIFY_WITH_TIMEOUT(endSeen, FloodPatience);
    QTRY_COMPARE_WITH_TIMEOUT(client.waitingCount(), 0, Patience);

    QVERIFY2(waitingSeen <= mostWaiting,
             qPrintable(QStringLiteral("%1 frames waiting at once").arg(waitingSeen)));
    // A turn reads ReadChunkBytes at most, frames of 3 bytes at the least,
    // and passes on MaxFramesPerTurn of those waiting.
    const int turnBound = int(IWebSocketClient::ReadChunkBytes / 3) + IWebSocketClient::MaxFramesPerTurn + 1;
    QVERIFY2(perTurn.most() <= turnBound,
             qPrintable(QStringLiteral("%1 frames in one turn").arg(perTurn.most())));
    if (!carriesMeters) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last(), double(frames));
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY2(shown.at(i) > shown.at(i - 1), qPrintable(QString::number(shown.at(i))));
}

// The amplifier, on a thread of its own, floods the feed with frames that
// are no event faster than a slow listener takes them, so that the bytes
// back up in the socket: still a turn reads ReadChunkBytes at most, and
// passes on no more frames than that holds.
void TestIWebSocketClient::aTurnReadsABoundedShareOfABackedUpFeed()
{
    constexpr qint64 Frames = 2000000;
    DeviceThread<SimulatedArxAmplifier> amplifier;
    IArxAddress::setPort(amplifier.get<quint16>([](SimulatedArxAmplifier &a) { return a.port(); }));
    IWebSocketClient client;
    PerTurnCount perTurn;
    client.setProtocolMessageHandler([&](const QString &) {
        // The first frame of a turn takes long.
        if (perTurn.count())
            QThread::msleep(20);
    });
    client.connectToHost(kHost);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);

    amplifier.with([](SimulatedArxAmplifier &a) { a.startFlood(Frames, SimulatedArxAmplifier::FloodKind::NonEvent); });
    auto sent = [&] { return amplifier.get<qint64>([](SimulatedArxAmplifier &a) { return a.floodFramesSent(); }); };
    QTRY_COMPARE_WITH_TIMEOUT(sent(), Frames, 30000);
    client.close();
    const int turnBound = int(IWebSocketClient::ReadChunkBytes / 3) + 1;
    QVERIFY2(perTurn.most() <= turnBound,
             qPrintable(QStringLiteral("%1 frames in one turn").arg(perTurn.most())));
}

// The amplifier closes the socket: the client is disconnected and says so
// once; reconnect opens the stored URL again.
void TestIWebSocketClient::closedSocketAndReconnect()
{
    IWebSocketClient client;
    int frames = 0;
    client.setModelMessageHandler([&frames](const QString &) { ++frames; });
    QSignalSpy disconnected(&client, &IWebSocketClient::websocketDisconnected);
    client.connectToHost(kHost);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    m_pAmplifier->closeFeeds();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, Patience);
    QVERIFY(!client.isConnected());

    client.reconnect();
    QVERIFY(client.isOpenRequested());
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QCOMPARE(m_pAmplifier->feedConnectionCount(), 2);
    const int before = frames;
    m_pAmplifier->pushText(QStringLiteral("42[]"));
    QTRY_COMPARE_WITH_TIMEOUT(frames, before + 1, Patience);
    QCOMPARE(disconnected.size(), 1);

    // Reconnecting an open feed opens it once more.
    client.reconnect();
    QTRY_COMPARE_WITH_TIMEOUT(m_pAmplifier->feedConnectionCount(), 3, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(m_pAmplifier->feedClientCount(), 1, Patience);
}

void TestIWebSocketClient::reconnectAfterFramesWereDropped_data()
{
    QTest::addColumn<int>("events");
    QTest::newRow("more than a turn's frames") << IWebSocketClient::MaxFramesPerTurn * 2 + 5;
    QTest::newRow("as many as may wait") << IWebSocketClient::MaxWaitingEvents;
}

// The amplifier closes the feed right after frames of more events than a
// turn passes on: the disconnection drops those still waiting. Reconnected,
// every frame of the new connection reaches the listeners, those of the
// dropped events too.
void TestIWebSocketClient::reconnectAfterFramesWereDropped()
{
    QFETCH(int, events);
    auto frame = [](int n, int connection) {
        return QStringLiteral("42[\"e%1\",{\"connection\":%2}]").arg(n).arg(connection);
    };
    IWebSocketClient client;
    QStringList calls; // the event frames; the amplifier's handshake is none
    client.setModelMessageHandler([&calls](const QString &m) {
        if (m.startsWith(QLatin1String("42[")))
            calls << m;
    });
    int passedOnBeforeDisconnection = -1;
    connect(&client, &IWebSocketClient::websocketDisconnected, this,
            [&]() { passedOnBeforeDisconnection = int(calls.size()); });
    client.connectToHost(kHost);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);

    // One write: the frames and the close come in one read.
    for (int n = 0; n < events; ++n)
        m_pAmplifier->pushText(frame(n, 1));
    m_pAmplifier->closeFeeds();
    QTRY_VERIFY_WITH_TIMEOUT(passedOnBeforeDisconnection >= 0, Patience);
    QVERIFY2(passedOnBeforeDisconnection < events,
             qPrintable(QStringLiteral("all %1 frames passed on before the disconnection").arg(events)));
    QCOMPARE(client.waitingCount(), 0);

    calls.clear();
    client.reconnect();
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QStringList sent;
    for (int n = 0; n < events; ++n) {
        sent << frame(n, 2);
        m_pAmplifier->pushText(sent.last());
    }
    QTRY_VERIFY2_WITH_TIMEOUT(calls.size() >= events,
                              qPrintable(QStringLiteral("%1 of %2 frames passed on").arg(calls.size()).arg(events)),
                              Patience);
    QCOMPARE(calls, sent);
    QCOMPARE(client.waitingCount(), 0);
    QCOMPARE(client.droppedCount(), qint64(0));
}

// Meters reopen the feed as they bind, while it may still be connecting:
// a socket not yet open is dropped, with no closing handshake written.
void TestIWebSocketClient::reopenWhileConnecting()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    IWebSocketClient client;
    client.connectToHost(kHost);
    for (int i = 0; i < 5; ++i) {
        QVERIFY(!client.isConnected());
        client.reconnect();
    }
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(m_pAmplifier->feedClientCount(), 1, Patience);
}

void TestIWebSocketClient::refusedAndInvalidAddresses()
{
    IArxAddress::setPort(closedLocalPort());
    IWebSocketClient client;
    QStringList errors;
    client.setProtocolErrorHandler([&errors](const QString &e) { errors << e; });
    client.connectToHost(kHost);
    QVERIFY(client.isOpenRequested());
    QTRY_COMPARE_WITH_TIMEOUT(client.socketState(), QAbstractSocket::UnconnectedState, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, Patience);
    QVERIFY(errors.first().startsWith(QStringLiteral("IDS_NETWORK_ERROR")));
    QVERIFY(!client.isConnected());

    IWebSocketClient invalid;
    invalid.connectToHost(QStringLiteral("10.0.0.1/path"));
    QVERIFY(!invalid.url().isValid());
    QVERIFY(!invalid.isOpenRequested());
    QCOMPARE(invalid.socketState(), QAbstractSocket::UnconnectedState);
    invalid.reconnect();
    QCOMPARE(invalid.socketState(), QAbstractSocket::UnconnectedState);
}

// A frame above the cap is never handed on; the feed closes instead.
void TestIWebSocketClient::oversizedFrameClosesTheFeed()
{
    IWebSocketClient client;
    QList<int> sizes;
    client.setModelMessageHandler([&sizes](const QString &m) { sizes << int(m.size()); });
    QSignalSpy disconnected(&client, &IWebSocketClient::websocketDisconnected);
    client.connectToHost(kHost);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    m_pAmplifier->pushText(QString(int(IWebSocketClient::MaxFrameBytes / 2), QLatin1Char('a')));
    QTRY_COMPARE_WITH_TIMEOUT(sizes.size(), 2, Patience); // the handshake and the frame
    m_pAmplifier->pushText(QString(int(IWebSocketClient::MaxFrameBytes) * 2, QLatin1Char('b')));
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, Patience);
    QCOMPARE(sizes.size(), 2);
    QVERIFY(!client.isConnected());
}

// Frames pushed by the amplifier reach audioModelUpdate with the levels of
// its readings; a closed socket empties the model.
void TestIWebSocketClient::pushedFramesReachTheMeters()
{
    IWebSocketClient client;
    ArxModelRepository repository;
    repository.attachWebSocket(&client);
    QSignalSpy updates(&repository, &ArxModelRepository::audioModelUpdate);
    QSignalSpy emptied(&repository, &ArxModelRepository::websocketDisconnect);
    m_pAmplifier->setInputReading(0, {0.0, 0.2, 0.0, 0.0});
    m_pAmplifier->setInputReading(1, {1.6, 0.0, 0.0, 0.0});
    m_pAmplifier->setOutputRms(0, 4.0);
    m_pAmplifier->setOutputRms(1, 40.0);
    client.connectToHost(kHost);
    QVERIFY(!repository.isWebSocketConnected());
    QTRY_VERIFY_WITH_TIMEOUT(repository.isWebSocketConnected(), Patience);
    m_pAmplifier->startFeed(50);
    QTRY_VERIFY_WITH_TIMEOUT(updates.size() >= 3, Patience);
    const auto model = updates.last().first().value<ArxWebSocketModel>();
    QCOMPARE(model.analogInputValues, (QList<double>{0.5, -1.0}));
    QCOMPARE(model.digitalInputValues, (QList<double>{-1.0, 4.0}));
    QCOMPARE(model.analogInputLevels.at(0), ArxModelRepository::meterDisplayLevel(0.5));
    QCOMPARE(model.digitalInputLevels.at(1), ArxModelRepository::meterDisplayLevel(4.0));
    QCOMPARE(model.outputLevels, (QList<double>{ArxModelRepository::meterDisplayLevel(4.0), 1.0}));

    m_pAmplifier->closeFeeds();
    QTRY_COMPARE_WITH_TIMEOUT(emptied.size(), 1, Patience);
    QVERIFY(repository.model().isEmpty());
    QVERIFY(!repository.isWebSocketConnected());
    repository.connectWebSocketIfClosed();
    QTRY_VERIFY_WITH_TIMEOUT(repository.isWebSocketConnected(), Patience);
    const int before = int(updates.size());
    QTRY_VERIFY_WITH_TIMEOUT(updates.size() > before, Patience);
    // Connected: nothing to do.
    repository.connectWebSocketIfClosed();
    QCOMPARE(m_pAmplifier->feedConnectionCount(), 2);
    repository.closeWebSocket();
    QVERIFY(!repository.isWebSocketConnected());
}

void TestIWebSocketClient::deletingTheRepositoryWithFramesInFlight()
{
    IWebSocketClient client;
    int protocolFrames = 0;
    client.setProtocolMessageHandler([&protocolFrames](const QString &) { ++protocolFrames; });
    auto pRepository = std::make_unique<ArxModelRepository>();
    pRepository->attachWebSocket(&client);
    QSignalSpy updates(pRepository.get(), &ArxModelRepository::audioModelUpdate);
    m_pAmplifier->setInputCount(64);
    m_pAmplifier->setOutputCount(64);
    m_pAmplifier->setAnimated(true);
    client.connectToHost(kHost);
    m_pAmplifier->startFeed(500);
    QTRY_VERIFY_WITH_TIMEOUT(updates.size() >= 5, Patience);
    pRepository.reset();
    const int seen = protocolFrames;
    QTRY_VERIFY_WITH_TIMEOUT(protocolFrames > seen + 20, Patience);
    m_pAmplifier->closeFeeds(); // the disconnection reaches no repository
    QTRY_VERIFY_WITH_TIMEOUT(!client.isConnected(), Patience);
}

void TestIWebSocketClient::deletingTheClientFirst()
{
    ArxModelRepository repository;
    {
        IWebSocketClient client;
        repository.attachWebSocket(&client);
        client.connectToHost(kHost);
        m_pAmplifier->startFeed(200);
        QTRY_VERIFY_WITH_TIMEOUT(repository.frameCount() > 3, Patience);
    }
    QCOMPARE(repository.webSocket(), nullptr);
    QVERIFY(!repository.isWebSocketConnected());
    repository.reconnectWebSocket();
    repository.connectWebSocketIfClosed();
    repository.closeWebSocket();
    QTRY_COMPARE_WITH_TIMEOUT(m_pAmplifier->feedClientCount(), 0, Patience);
}

// A client that never opened has no socket yet: closing it does nothing, and
// its first open still connects.
void TestIWebSocketClient::closingBeforeTheFirstOpen()
{
    IWebSocketClient client;
    client.close();
    QCOMPARE(client.socketState(), QAbstractSocket::UnconnectedState);
    QVERIFY(!client.isOpenRequested());
    QVERIFY(!client.isConnected());
    client.connectToHost(kHost);
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QCOMPARE(client.socketState(), QAbstractSocket::ConnectedState);
    client.close();
    QTRY_COMPARE_WITH_TIMEOUT(m_pAmplifier->feedClientCount(), 0, Patience);
}

VR_TEST_MAIN(TestIWebSocketClient)
#include "tst_iwebsocketclient.moc"

