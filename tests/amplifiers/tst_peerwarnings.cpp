#include "VrTest.h"

#include "RecordingProtocol.h"
#include "ClosedPort.h"
#include "SimulatedArxAmplifier.h"
#include "SimulatedVdsDevice.h"
#include "amplifiers/ArxModelRepository.h"
#include "amplifiers/ArxReadingsCache.h"
#include "amplifiers/ArxRestApiRepository.h"
#include "comms/IArxAddress.h"
#include "comms/IRestAPIClient.h"
#include "comms/ITcpClient.h"
#include "comms/IWebSocketClient.h"
#include "comms/UWarningBound.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

constexpr int Patience = 8000; // ms; generous for loaded machines

QStringList s_warnings;

void recordWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        s_warnings.append(message);
}

// Records the warnings written while it lives.
struct WarningRecorder
{
    WarningRecorder()
    {
        s_warnings.clear();
        m_previous = qInstallMessageHandler(recordWarnings);
    }
    ~WarningRecorder() { qInstallMessageHandler(m_previous); }
    QtMessageHandler m_previous = nullptr;
};

const QString kLeftOut = QStringLiteral(" more warnings left out since the last one written)");

} // namespace

// A peer's malformed input writes a warning each; a peer that sends
// nothing else must not flood the program's output with them.
class TestPeerWarnings : public QObject
{
    Q_OBJECT

private slots:
    void boundOverTime_data();
    void boundOverTime();
    void floodedPeerStaysWithinTheBound_data();
    void floodedPeerStaysWithinTheBound();
};

void TestPeerWarnings::boundOverTime_data()
{
    // When each warning comes, in ms; which ones are written, and the count
    // of those left out that each written one names (0: none named).
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<int>>("written");
    QTest::addColumn<QList<int>>("counts");

    const QList<qint64> burst(20, 0);
    QTest::newRow("a burst: the first few") << burst << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("a burst, then one just under a minute on")
        << burst + QList<qint64>{UWarningBound::IntervalMs - 1} << QList<int>{0, 1, 2, 3, 4}
        << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("a burst, then a minute on with the count")
        << burst + QList<qint64>{UWarningBound::IntervalMs, UWarningBound::IntervalMs + 1,
                                 2 * UWarningBound::IntervalMs}
        << QList<int>{0, 1, 2, 3, 4, 20, 22} << QList<int>{0, 0, 0, 0, 0, 15, 1};
    QList<qint64> slow;
    QList<int> all;
    for (int i = 0; i < 8; ++i) {
        slow << i * (UWarningBound::IntervalMs + 1);
        all << i;
    }
    QTest::newRow("one a minute: all in full") << slow << all << QList<int>(8, 0);
}

// The first few are written in full, then one line a minute names how many
// were left out since the line before.
void TestPeerWarnings::boundOverTime()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<int>, written);
    QFETCH(QList<int>, counts);
    WarningRecorder recorder;
    UWarningBound bound;
    QList<int> writtenNow;
    for (int i = 0; i < times.size(); ++i) {
        if (bound.warnAt(QStringLiteral("bad input %1").arg(i), times.at(i)))
            writtenNow << i;
    }
    QCOMPARE(writtenNow, written);
    QCOMPARE(s_warnings.size(), written.size());
    for (int i = 0; i < written.size(); ++i) {
        const QString text = QStringLiteral("bad input %1").arg(written.at(i));
        if (counts.at(i) == 0)
            QCOMPARE(s_warnings.at(i), text);
        else
            QCOMPARE(s_warnings.at(i), text + QStringLiteral(" (%1").arg(counts.at(i)) + kLeftOut);
    }
}

void TestPeerWarnings::floodedPeerStaysWithinTheBound_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("warning"); // what each warning holds
    // Frames that are no JSON, on the meter feed.
    QTest::newRow("amplifier's meter frames") << "meters" << "Invalid JSON Received from WebSocket: ";
    // The status readings of the same feed, two kinds of bad frame by turns.
    QTest::newRow("amplifier's status readings") << "readings" << "WebSocket";
    // Replies to the amplifier's polls whose value lists hold no objects:
    // a warning an item, hundreds a reply, a reply every few seconds.
    QTest::newRow("amplifier's REST replies") << "rest" << "Found non-object in ARX response value list.";
    // Answers that are no JSON, to the requests of the amplifier's controls.
    QTest::newRow("amplifier's answers to requests") << "requests" << "Invalid JSON Response from ARX API: ";
    // Lines longer than a line may be, on a processor's connection.
    QTest::newRow("processor's overlong lines") << "lines" << "Received line too long, dropped";
}

// Many bad inputs in a row, well within a minute: the first few warnings
// are written, the rest left out.
void TestPeerWarnings::floodedPeerStaysWithinTheBound()
{
    QFETCH(QString, peer);
    QFETCH(QString, warning);
    constexpr int BadInputs = 40;
    WarningRecorder recorder;
    if (peer == "meters") {
        IWebSocketClient client;
        ArxModelRepository repository;
        repository.attachWebSocket(&client);
        for (int i = 0; i < BadInputs; ++i)
            client.deliverMessage(QStringLiteral("42[\"meters\",{not json %1").arg(i));
        QCOMPARE(repository.frameCount(), BadInputs);
    } else if (peer == "readings") {
        ArxReadingsCache cache;
        for (int i = 0; i < BadInputs; ++i)
            QVERIFY(!cache.takeMessage(i % 2 ? QStringLiteral("42[\"slows\",{}]") : QStringLiteral("42[oops")));
    } else if (peer == "rest") {
        SimulatedArxAmplifier amplifier;
        amplifier.setRestMode(SimulatedArxAmplifier::RestMode::BadItems);
        IArxAddress::setPort(amplifier.port());
        ArxRestApiRepository repository;
        repository.setArxIp(QStringLiteral("127.0.0.1"));
        // Replies one after the other, as the polls bring them.
        for (int i = 0; i < 3; ++i) {
            repository.readOutputChannels();
            QTRY_COMPARE_WITH_TIMEOUT(repository.outstandingCount(), 0, Patience);
        }
        QCOMPARE(amplifier.postCount(), 3);
        IArxAddress::setPort(closedLocalPort());
    } else if (peer == "requests") {
        SimulatedArxAmplifier amplifier;
        amplifier.setRestMode(SimulatedArxAmplifier::RestMode::NotJson);
        IArxAddress::setPort(amplifier.port());
        IRestAPIClient client;
        constexpr int Requests = 12;
        int failed = 0;
        for (int i = 0; i < Requests; ++i)
            QVERIFY(client.postRequest(QStringLiteral("127.0.0.1"), QJsonDocument(QJsonObject()), {},
                                       [&failed](const QString &) { ++failed; }));
        QTRY_COMPARE_WITH_TIMEOUT(failed, Requests, Patience);
        IArxAddress::setPort(closedLocalPort());
    } else {
        SimulatedVdsDevice device;
        QVERIFY(device.listen());
        RecordingProtocol protocol;
        ITcpClient client;
        client.setAddress(QHostAddress(QHostAddress::LocalHost));
        client.setPort(device.port());
        client.setOwner(&protocol);
        QVERIFY(client.open());
        client.setSubscribed(true);
        QTRY_COMPARE_WITH_TIMEOUT(device.openConnectionCount(), 1, Patience);
        for (int i = 0; i < BadInputs; ++i)
            device.push(QByteArray(ITcpReader::MaxTailBytes + 1, 'x') + '\r');
        device.push("OK=1\r");
        QTRY_VERIFY2_WITH_TIMEOUT(protocol.lines.contains("OK=1"), "the line after the overlong ones",
                                  Patience);
        client.close();
    }
    QVERIFY2(s_warnings.size() >= UWarningBound::FullWarnings, qPrintable(s_warnings.join('\n')));
    for (int i = 0; i < UWarningBound::FullWarnings; ++i)
        QVERIFY2(s_warnings.at(i).contains(warning), qPrintable(s_warnings.at(i)));
    // A run that took over a minute may add a line with the count.
    QVERIFY2(s_warnings.size() <= UWarningBound::FullWarnings + 1,
             qPrintable(QString::number(s_warnings.size()) + " warnings"));
}

VR_TEST_MAIN(TestPeerWarnings)
#include "tst_peerwarnings.moc"
