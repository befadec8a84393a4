#include "VrTest.h"

#include "DeviceThread.h"
#include "EveryTurn.h"
#include "FakeHostProbe.h"
#include "RecordingProtocol.h"
#include "SimulatedVdsDevice.h"
#include "WhileProgressing.h"
#include "comms/ITcpClient.h"
#include "comms/ITcpReader.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int Patience = 10000; // ms; generous for loaded machines

using Flood = SimulatedVdsDevice::FloodKind;

// The values of the flooding device: a flood of value lines sends their
// reply lines in this order, over and over.
const QList<QByteArray> kFloodKeys = {"GA\"Flood A\">1", "GA\"Flood B\">1", "GA\"Flood C\">1"};

const QByteArray kGain = "GA\"Gain1\">1";

// Points the client at the port and gives it the owner and a fake probe
// that says the host is there.
void prepare(ITcpClient &client, quint16 port, RecordingProtocol &owner)
{
    client.setAddress(QHostAddress(QHostAddress::LocalHost));
    client.setPort(port);
    client.setOwner(&owner);
    client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
}

// The most a client held between two turns of the event loop, and the most
// lines its owner was given in one turn. Each turn the owner's lines are
// looked at and forgotten, so that a flood does not fill the test.
class Watch
{
public:
    Watch(ITcpClient &client, RecordingProtocol &owner)
        : m_client(client)
        , m_owner(owner)
    {
    }

    int mostReplies = 0;
    int mostWaiting = 0;
    qint64 mostSocketBytes = 0;
    qint64 mostHeldBytes = 0;
    int mostLinesInATurn = 0;
    // All lines the owner was given, in order; kept only when asked for.
    QList<QByteArray> lines;
    bool keepLines = false;
    int lineCount = 0;
    QByteArray lastLine;

private:
    void atTurn()
    {
        mostReplies = qMax(mostReplies, int(m_client.replies().size()));
        mostWaiting = qMax(mostWaiting, m_client.reader()->waitingReplies());
        if (const QTcpSocket *pSocket = m_client.socket())
            mostSocketBytes = qMax(mostSocketBytes, pSocket->bytesAvailable());
        mostHeldBytes = qMax(mostHeldBytes, m_client.reader()->heldBytes());
        mostLinesInATurn = qMax(mostLinesInATurn, int(m_owner.lines.size()));
        lineCount += int(m_owner.lines.size());
        for (const QByteArray &line : std::as_const(m_owner.lines)) {
            if (!line.isEmpty())
                lastLine = line;
        }
        if (keepLines)
            lines += m_owner.lines;
        m_owner.lines.clear();
        m_owner.errorTexts.clear();
    }

    ITcpClient &m_client;
    RecordingProtocol &m_owner;
    EveryTurn m_turns{[this] { atTurn(); }};
};

// Whether each line is the reply line of the key after the previous line's:
// the flood's lines, in order, none left out.
bool inFloodOrder(const QList<QByteArray> &lines, QString *pWhy)
{
    qsizetype previous = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray key = lines.at(i).left(lines.at(i).indexOf('='));
        const qsizetype index = kFloodKeys.indexOf(key);
        if (index < 0 || (previous >= 0 && index != (previous + 1) % kFloodKeys.size())) {
            *pWhy = QStringLiteral("line %1 of %2: %3 after %4")
                        .arg(i)
                        .arg(lines.size())
                        .arg(QString::fromLatin1(lines.at(i)),
                             QString::fromLatin1(i > 0 ? lines.at(i - 1) : QByteArray()));
            return false;
        }
        previous = index;
    }
    return true;
}

} // namespace

// A device that floods its connection against the TCP client: the client
// reads a bounded share a turn and holds a bounded number of replies, so a
// second device's polls keep going, and nothing a prompt device sends is
// lost for the bound.
class TestITcpClientFlood : public QObject
{
    Q_OBJECT

private slots:
    void floodKeepsTheClientBoundedAndAnotherDevicePolled_data();
    void floodKeepsTheClientBoundedAndAnotherDevicePolled();
    void promptDeviceLosesNothing_data();
    void promptDeviceLosesNothing();
};

void TestITcpClientFlood::floodKeepsTheClientBoundedAndAnotherDevicePolled_data()
{
    QTest::addColumn<Flood>("kind");
    // Subscribed, the dispatcher passes every line on; polled, it leaves
    // what the device sends by itself in the list until its next message.
    QTest::addColumn<bool>("subscribed");
    QTest::newRow("value lines, subscribed") << Flood::Values << true;
    QTest::newRow("value lines, polled") << Flood::Values << false;
    QTest::newRow("random bytes, subscribed") << Flood::Random << true;
    QTest::newRow("random bytes, polled") << Flood::Random << false;
}

// The flooding device runs on a thread of its own, as fast as the socket
// takes its bytes, while a second device is polled on its own connection.
// Its polls are all answered while the flood goes on; the flooded client's
// reply list, socket and held bytes stay within their bounds, and its owner
// gets no more than a few lists' worth of lines a turn. Subscribed, the
// value lines reach the owner in the order sent, and once the flood ends
// the rest drains up to a line the device writes last.
void TestITcpClientFlood::floodKeepsTheClientBoundedAndAnotherDevicePolled()
{
    QFETCH(Flood, kind);
    QFETCH(bool, subscribed);
    constexpr int Polls = 20;
    constexpr qint64 FloodBytes = 1024 * 1024;

    DeviceThread<SimulatedVdsDevice> flooder;
    flooder.with([](SimulatedVdsDevice &d) {
        d.setValueStoreEnabled(true);
        for (int i = 0; i < kFloodKeys.size(); ++i)
            d.setValue(kFloodKeys.at(i), QByteArray::number(i + 1));
    });
    RecordingProtocol floodedOwner;
    ITcpClient flooded;
    prepare(flooded, flooder.get<quint16>([](SimulatedVdsDevice &d) { return d.port(); }), floodedOwner);
    // A tail cut off by a slow turn would break the lines' order; the
    // framing of tails is tested elsewhere.
    flooded.setTailFlushInterval(10 * Patience);
    QVERIFY(flooded.open());
    flooded.setSubscribed(subscribed);

    SimulatedVdsDevice healthy;
    healthy.setValueStoreEnabled(true);
    healthy.setValue(kGain, "-6.0");
    RecordingProtocol polledOwner;
    ITcpClient polled;
    prepare(polled, healthy.port(), polledOwner);
    QVERIFY(polled.open());
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        const QByteArray command = kGain + '\r';
        polled.send(command.constData(), int(command.size()), IInterface::SendWaitReply,
                    (kGain + '=').constData(), 200);
    });

    Watch watch(flooded, floodedOwner);
    watch.keepLines = subscribed && kind == Flood::Values;
    // Far more than the client lets in while the second device is polled;
    // subscribed, a few seconds' worth of lines.
    flooder.with([kind](SimulatedVdsDevice &d) { d.startFlood(kind, FloodBytes); });
    QTRY_VERIFY_WITH_TIMEOUT(flooder.get<qint64>([](SimulatedVdsDevice &d) { return d.floodBytesSent(); })
                                 > 4 * SimulatedVdsDevice::FloodBacklogBytes,
                             Patience);
    const QByteArray answer = kGain + "=-6.0";
    poll.start();
    QTRY_VERIFY_WITH_TIMEOUT(polledOwner.lines.count(answer) >= Polls, 3 * Patience);
    poll.stop();
    // The device's answer to the line probe, written while it had answered
    // nothing yet, reaches the owner too when the polls start late.
    polledOwner.lines.removeAll(QByteArray("SUB,yes"));
    QVERIFY2(polledOwner.lines == QList<QByteArray>(polledOwner.lines.size(), answer),
             polledOwner.lines.join(' '));

    if (subscribed) {
        QVERIFY(watch.lineCount > 0);
        // The device's last line comes after all of the flood, which the
        // client takes in at its own pace.
        QVERIFY2(waitWhileProgressing(
                     [&] { return !flooder.get<bool>([](SimulatedVdsDevice &d) { return d.isFlooding(); }); },
                     [&] { return flooder.get<qint64>([](SimulatedVdsDevice &d) { return d.floodBytesSent(); }); },
                     Patience),
                 "the flood's bytes all sent");
        flooder.with([](SimulatedVdsDevice &d) { d.push("\rEND=1\r"); });
        QVERIFY2(waitWhileProgressing([&] { return watch.lastLine == "END=1"; },
                                      [&] { return qint64(watch.lineCount); }, Patience),
                 qPrintable(QStringLiteral("the line after the flood; the last line given was %1")
                                .arg(QString::fromLatin1(watch.lastLine))));
    }
    if (watch.keepLines) {
        watch.lines.removeAll(QByteArray("END=1"));
        watch.lines.removeAll(QByteArray());
        QString why;
        QVERIFY2(inFloodOrder(watch.lines, &why), qPrintable(why));
    }

    const QString held = QStringLiteral("replies %1, waiting %2, socket %3 bytes, held %4 bytes, %5 lines in a turn")
                             .arg(watch.mostReplies)
                             .arg(watch.mostWaiting)
                             .arg(watch.mostSocketBytes)
                             .arg(watch.mostHeldBytes)
                             .arg(watch.mostLinesInATurn);
    QVERIFY2(watch.mostReplies <= ITcpReader::MaxWaitingReplies, qPrintable(held));
    QVERIFY2(watch.mostWaiting <= ITcpReader::MaxWaitingReplies, qPrintable(held));
    QVERIFY2(watch.mostSocketBytes <= ITcpReader::ReadChunkBytes, qPrintable(held));
    QVERIFY2(watch.mostHeldBytes <= ITcpReader::ReadChunkBytes + ITcpReader::MaxTailBytes, qPrintable(held));
    // In a turn the socket's signal, the share queued for the next turn and
    // the wait for room each hand on one list's worth at most, beside what
    // waited in the list.
    QVERIFY2(watch.mostLinesInATurn <= 4 * ITcpReader::MaxWaitingReplies, qPrintable(held));
}

void TestITcpClientFlood::promptDeviceLosesNothing_data()
{
    QTest::addColumn<QByteArray>("burst");
    QTest::addColumn<int>("gets");
    QTest::addColumn<QList<QByteArray>>("lines");
    // Far more than the reply list holds, in one write.
    QByteArray reports;
    QList<QByteArray> reportLines;
    for (int i = 0; i < 50 * ITcpReader::MaxWaitingReplies; ++i) {
        reportLines << kGain + '=' + QByteArray::number(i);
        reports += reportLines.last() + '\r';
    }
    QTest::newRow("reports in one burst") << reports << 0 << reportLines;
    QByteArray joined;
    QList<QByteArray> joinedLines;
    for (int i = 0; i < 20 * ITcpReader::MaxWaitingReplies; ++i) {
        const QByteArray n = QByteArray::number(i);
        joinedLines << "A=" + n << "B=" + n;
        joined += "A=" + n + ";B=" + n + ";\r";
    }
    QTest::newRow("reports joined by semicolons") << joined << 0 << joinedLines;
    QList<QByteArray> answers;
    for (int i = 0; i < 5 * ITcpReader::MaxWaitingReplies; ++i)
        answers << "GA\"Gain" + QByteArray::number(i) + "\">1=" + QByteArray::number(-i);
    QTest::newRow("answers to queued gets") << QByteArray() << int(answers.size()) << answers;
}

// A prompt device's lines, whether it reports them by itself in one burst
// or answers the gets queued for it, all reach the owner in order, none
// left out; still the reply list keeps its bound.
void TestITcpClientFlood::promptDeviceLosesNothing()
{
    QFETCH(QByteArray, burst);
    QFETCH(int, gets);
    QFETCH(QList<QByteArray>, lines);

    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    for (int i = 0; i < gets; ++i)
        device.setValue("GA\"Gain" + QByteArray::number(i) + "\">1", QByteArray::number(-i));
    RecordingProtocol owner;
    ITcpClient client;
    prepare(client, device.port(), owner);
    QVERIFY(client.open());
    // Reports reach the owner while subscribed; answers are awaited one at
    // a time while not.
    client.setSubscribed(!burst.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(device.openConnectionCount(), 1, Patience);
    Watch watch(client, owner);
    watch.keepLines = true;

    if (!burst.isEmpty())
        device.push(burst);
    for (int i = 0; i < gets; ++i) {
        const QByteArray key = "GA\"Gain" + QByteArray::number(i) + "\">1";
        const QByteArray command = key + '\r';
        client.send(command.constData(), int(command.size()), IInterface::SendWaitReply,
                    (key + '=').constData(), 200);
    }
    // Lines that came in one read stay one reply, and a ";" before a line
    // end then leaves an empty line between them; the protocol skips those.
    auto given = [&] {
        QList<QByteArray> given = watch.lines;
        given.removeAll(QByteArray());
        return given;
    };
    QTRY_VERIFY_WITH_TIMEOUT(given().size() >= lines.size(), 3 * Patience);
    QCOMPARE(given(), lines);
    QVERIFY2(watch.mostReplies <= ITcpReader::MaxWaitingReplies, qPrintable(QString::number(watch.mostReplies)));
}

VR_TEST_MAIN(TestITcpClientFlood)
#include "tst_itcpclientflood.moc"
