#include "VrTest.h"

#include "FakeHostProbe.h"
#include "FakeProtocolHost.h"
#include "NamedBlockValue.h"
#include "SimulatedVdsDevice.h"
#include "VdsClientLink.h"
#include "comms/ITcpClient.h"
#include "comms/PVDSProtocol.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTimer>

namespace {

constexpr int Patience = 8000;
constexpr int PollMs = 250;

using Response = SimulatedVdsDevice::Response;

const QByteArray kProgram = "GA\"Program Gain\">1";
const QByteArray kMusic = "GA\"Music Gain\">1";
const QByteArray kMic = "GA\"Mic Gain\">1";


enum class Answer { Unanswered, RefusedLate, RefusedInWords };

// Asks the protocol for the values' transforms as the model polls a panel,
// in the order given, and counts the rounds.
class Poller : public QObject
{
public:
    Poller(PVDSProtocol &protocol, const QList<TTransform *> &transforms)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, &protocol, transforms]() {
            ++rounds;
            for (TTransform *pTransform : transforms)
                protocol.requestValue(pTransform);
        });
        m_timer.start(PollMs);
    }
    void stop() { m_timer.stop(); }
    int rounds = 0;

private:
    QTimer m_timer;
};

// Whether the key is asked for no more while the poller goes on, an
// answer already on its way aside.
bool polledNoMore(const SimulatedVdsDevice &device, const QByteArray &key, const Poller &poller)
{
    const int gets = device.commandCount(key);
    const int rounds = poller.rounds;
    return QTest::qWaitFor([&]() { return poller.rounds >= rounds + 6; }, Patience)
        && device.commandCount(key) <= gets + 1;
}

} // namespace

Q_DECLARE_METATYPE(Answer)

// A subscribed device that does not hold a value subscription, whatever
// it answers to it: the value is polled instead and shown, and what the
// device answers next is paired with what it answers.
class TestValueSubscriptions : public QObject
{
    Q_OBJECT

private slots:
    void parameterIsReadWhateverTheSubscriptionGets_data();
    void parameterIsReadWhateverTheSubscriptionGets();
    void unansweredSubscriptionIsAskedAgainInTime();
    void lateConfirmationEndsThePolls();
    void lateDeviceKeepsItsSubscriptions();
};

void TestValueSubscriptions::parameterIsReadWhateverTheSubscriptionGets_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("askedFirst");

    for (const bool first : {true, false}) {
        const char *where = first ? "first" : "second";
        QTest::addRow("unanswered, %s", where) << Answer::Unanswered << first;
        QTest::addRow("refused 800 ms late, %s", where) << Answer::RefusedLate << first;
        QTest::addRow("refused in words, %s", where) << Answer::RefusedInWords << first;
    }
}

void TestValueSubscriptions::parameterIsReadWhateverTheSubscriptionGets()
{
    QFETCH(Answer, answer);
    QFETCH(bool, askedFirst);

    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setValue(kProgram, "-20.0");
    device.setValue(kMusic, "-10.0");
    device.setValue(kMic, "-5.0");
    const QByteArray subscription = "SUB \"" + kProgram + '"';
    switch (answer) {
    case Answer::Unanswered:
        device.setResponse(subscription, Response::silent());
        break;
    case Answer::RefusedLate:
        // Later than the reply time-out: it cannot be paired for certain.
        device.setResponse(subscription, Response::answerLate("\x15", 800));
        break;
    case Answer::RefusedInWords:
        device.setResponse(subscription, Response::answer(subscription + ",no\r"));
        break;
    }
    // A set the device refuses, after the subscriptions: its refusal must
    // reach its own control.
    device.setResponse("SA \"Mic Gain\"", Response::refuse());

    VdsClientLink link(device.port());
    QVERIFY(link.client.open());
    NamedBlockValue program(QStringLiteral("Program Gain"));
    NamedBlockValue music(QStringLiteral("Music Gain"));
    NamedBlockValue mic(QStringLiteral("Mic Gain"));
    QList<TTransform *> asked{&music.transform, &mic.transform};
    asked.insert(askedFirst ? 0 : 2, &program.transform);
    Poller poll(link.protocol, asked);

    QTRY_VERIFY_WITH_TIMEOUT(link.protocol.isSubscribed(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(program.transform.replyText(), QStringLiteral("-20.0"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(music.transform.replyText(), QStringLiteral("-10.0"), Patience);
    // Polled: a change at the device is read.
    device.setValue(kProgram, "-40.0");
    QTRY_COMPARE_WITH_TIMEOUT(program.transform.replyText(), QStringLiteral("-40.0"), Patience);
    QVERIFY(device.commandCount(kProgram) > 0);
    if (answer == Answer::RefusedLate) {
        // The late refusal came, and after it an answer that pairs for
        // certain again.
        QTRY_VERIFY_WITH_TIMEOUT(device.answersWritten().contains("\x15"), Patience);
        QSignalSpy next(&program.transform, &TTransform::replyValueReady);
        QVERIFY(next.wait(Patience));
    }
    // Held: a change is reported.
    device.setValue(kMusic, "-12.0");
    device.push(device.replyLine(kMusic));
    QTRY_COMPARE_WITH_TIMEOUT(music.transform.replyText(), QStringLiteral("-12.0"), Patience);

    QSignalSpy micRefused(&mic.transform, &TTransform::valueRefused);
    QSignalSpy musicRefused(&music.transform, &TTransform::valueRefused);
    QSignalSpy programRefused(&program.transform, &TTransform::valueRefused);
    mic.transform.setText(QStringLiteral("-1.0"));
    QVERIFY(link.protocol.sendValue(&mic.transform));
    QTRY_COMPARE_WITH_TIMEOUT(micRefused.size(), 1, Patience);
    QCOMPARE(musicRefused.size(), 0);
    QCOMPARE(programRefused.size(), 0);
    // Read back: the device kept its own value.
    QTRY_COMPARE_WITH_TIMEOUT(mic.transform.replyText(), QStringLiteral("-5.0"), Patience);
    poll.stop();
    QCOMPARE(device.connectionCount(), 1);
    link.client.close();
}

// A subscription that went unanswered is tried again once its wait is
// over; held this time, the key is no longer polled.
void TestValueSubscriptions::unansweredSubscriptionIsAskedAgainInTime()
{
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setValue(kProgram, "-20.0");
    const QByteArray subscription = "SUB \"" + kProgram + '"';
    device.setResponse(subscription, Response::silent());

    VdsClientLink link(device.port());
    SMSubscriptionManager *pManager = link.protocol.subscriptionManager();
    // Shorter than in use, so that the test need not wait half a minute.
    pManager->setRetryInterval(2000);
    QVERIFY(link.client.open());
    NamedBlockValue program(QStringLiteral("Program Gain"));
    Poller poll(link.protocol, {&program.transform});
    QTRY_VERIFY_WITH_TIMEOUT(pManager->isAwaitingRetry(QString::fromLatin1(kProgram)), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(program.transform.replyText(), QStringLiteral("-20.0"), Patience);
    const int asked = device.commandCount(subscription);
    QVERIFY(asked > 0);

    // The device takes it now, and is asked again once the wait is over.
    device.clearResponses();
    QTRY_VERIFY_WITH_TIMEOUT(device.commandCount(subscription) > asked, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(!pManager->isAwaitingRetry(QString::fromLatin1(kProgram)), Patience);
    device.setValue(kProgram, "-30.0");
    device.push(device.replyLine(kProgram));
    QTRY_COMPARE_WITH_TIMEOUT(program.transform.replyText(), QStringLiteral("-30.0"), Patience);
    // Held, it is polled no more.
    QVERIFY(polledNoMore(device, kProgram, poll));
    poll.stop();
    link.client.close();
}

// A confirmation that comes after the subscription was taken as
// unanswered: the device holds it after all, and the key is polled no more.
void TestValueSubscriptions::lateConfirmationEndsThePolls()
{
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setValue(kProgram, "-20.0");
    const QByteArray subscription = "SUB \"" + kProgram + '"';
    device.setResponse(subscription, Response::answerLate(subscription + ",yes\r", 1500));

    VdsClientLink link(device.port());
    SMSubscriptionManager *pManager = link.protocol.subscriptionManager();
    QVERIFY(link.client.open());
    NamedBlockValue program(QStringLiteral("Program Gain"));
    Poller poll(link.protocol, {&program.transform});
    QTRY_VERIFY_WITH_TIMEOUT(pManager->isAwaitingRetry(QString::fromLatin1(kProgram)), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(program.transform.replyText(), QStringLiteral("-20.0"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(!pManager->isAwaitingRetry(QString::fromLatin1(kProgram)), Patience);
    // Reports reach the control; polls stop.
    device.setValue(kProgram, "-30.0");
    device.push(device.replyLine(kProgram));
    QTRY_COMPARE_WITH_TIMEOUT(program.transform.replyText(), QStringLiteral("-30.0"), Patience);
    QVERIFY(polledNoMore(device, kProgram, poll));
    poll.stop();
    link.client.close();
}

// A device that answers everything 1.5 s late from its first answer on:
// its subscriptions are confirmed in its time and held, nothing of it
// taken as unanswered before its lateness is known.
void TestValueSubscriptions::lateDeviceKeepsItsSubscriptions()
{
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setReplyDelay(1500);
    device.setValue(kProgram, "-20.0");
    device.setValue(kMusic, "-10.0");
    device.setValue(kMic, "-5.0");
    VdsClientLink link(device.port());
    SMSubscriptionManager *pManager = link.protocol.subscriptionManager();
    QVERIFY(link.client.open());
    NamedBlockValue program(QStringLiteral("Program Gain"));
    NamedBlockValue music(QStringLiteral("Music Gain"));
    NamedBlockValue mic(QStringLiteral("Mic Gain"));
    Poller poll(link.protocol, {&program.transform, &music.transform, &mic.transform});
    QTRY_VERIFY_WITH_TIMEOUT(device.subscriptions().contains(kProgram)
                                 && device.subscriptions().contains(kMusic),
                             Patience);
    QTRY_COMPARE_WITH_TIMEOUT(program.transform.replyText(), QStringLiteral("-20.0"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(music.transform.replyText(), QStringLiteral("-10.0"), Patience);
    // Once both confirmations are in, with time for every answer asked
    // before them.
    QTRY_VERIFY_WITH_TIMEOUT(device.answersWritten().count("SUB \"" + kProgram + "\",yes\r"
                                                           + kProgram + "=-20.0\r") == 1
                                 && device.answersWritten().count("SUB \"" + kMusic + "\",yes\r"
                                                                  + kMusic + "=-10.0\r") == 1,
                             Patience);
    for (const QByteArray &key : {kProgram, kMusic, kMic}) {
        QVERIFY2(!pManager->isAwaitingRetry(QString::fromLatin1(key)), key.constData());
        QVERIFY2(!pManager->isPolledInstead(QString::fromLatin1(key)), key.constData());
        // Not polled once subscribed to.
        const QList<QByteArray> texts = device.commandTexts();
        const qsizetype subscribed = texts.indexOf("SUB \"" + key + '"');
        QVERIFY(subscribed >= 0);
        QVERIFY2(!texts.mid(subscribed).contains(key), key.constData());
    }
    poll.stop();
    link.client.close();
}

VR_TEST_MAIN(TestValueSubscriptions)
#include "tst_valuesubscriptions.moc"
