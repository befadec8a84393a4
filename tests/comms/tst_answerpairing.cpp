#include "VrTest.h"

#include "FakeHostProbe.h"
#include "RecordingProtocol.h"
#include "SimulatedVdsDevice.h"
#include "comms/ITcpClient.h"
#include "comms/ITcpClientThread.h"

#include <QHostAddress>

namespace {

constexpr int Patience = 8000; // ms; generous for loaded machines

using Response = SimulatedVdsDevice::Response;

// A client connected to a simulated device that answers from its value
// store, with a recording owner.
struct Rig
{
    SimulatedVdsDevice device;
    RecordingProtocol owner;
    ITcpClient client;

    Rig()
    {
        device.setValueStoreEnabled(true);
        // The test's own markers, acknowledged as any command is.
        device.setResponse("MARK", Response::acknowledge());
        client.setAddress(QHostAddress(QHostAddress::LocalHost));
        client.setPort(device.port());
        client.setOwner(&owner);
        client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
    }

    bool open()
    {
        return client.open()
            && QTest::qWaitFor([this]() { return device.openConnectionCount() == 1; }, Patience);
    }

    void queue(const QByteArray &command, int type, const QByteArray &expected, quint64 tag = 0,
               const QByteArray &key = {}, const QByteArray &parameter = {})
    {
        IInterface::Message message;
        message.type = type;
        message.data = command + '\r';
        message.expectedReply = expected;
        message.timeoutMs = 200;
        message.tag = tag;
        message.key = key;
        message.parameter = parameter;
        client.queueMessage(message);
    }

    // Queues a marker and waits until the device has it.
    bool sync()
    {
        static int marker = 0;
        const QByteArray text = "MARK" + QByteArray::number(++marker);
        queue(text, IInterface::SendNoReply, {});
        return QTest::qWaitFor([&]() { return device.commandTexts().contains(text); }, Patience);
    }
};

QByteArray getOf(int i)
{
    return "GA\"Gain" + QByteArray::number(i % 3) + "\">1";
}

// One message of a refusal case: its command, how it is sent and how the
// device answers it.
struct Step
{
    QByteArray command;
    int type = IInterface::SendWaitAck;
    Response response;
};

} // namespace

Q_DECLARE_METATYPE(Step)

class TestAnswerPairing : public QObject
{
    Q_OBJECT

private slots:
    void lostAnswersKeepThePace_data();
    void lostAnswersKeepThePace();
    void refusalPairing_data();
    void refusalPairing();
    void queueOrder_data();
    void queueOrder();
    void nothingGivenUpBeforeTheFirstAnswer();
    void connectionProbeIsPaired();
};

void TestAnswerPairing::lostAnswersKeepThePace_data()
{
    QTest::addColumn<QList<int>>("lost");
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("replyDelayMs");

    QTest::newRow("none lost") << QList<int>{} << 12 << 0;
    QTest::newRow("two lost close together") << QList<int>{2, 4} << 12 << 0;
    // The first message is answered; each later one on its second write.
    QList<int> everyOther;
    for (int n = 2; n <= 22; n += 2)
        everyOther << n;
    QTest::newRow("every other command") << everyOther << 12 << 0;
    QTest::newRow("one in ten") << QList<int>{10, 20, 30} << 30 << 0;
    // Answers within the time-out, but not long before it: the answer to a
    // resend comes while the first write's could still come.
    QTest::newRow("two lost, answers in 130 ms") << QList<int>{2, 4} << 8 << 130;
}

// Poll mode, a prompt device that leaves answers out: each message whose
// answer was lost is written again and answered then, every message's
// answer reaches the owner once with the message's tag, and the device is
// still taken for prompt, so that the next lost answer is written again
// too.
void TestAnswerPairing::lostAnswersKeepThePace()
{
    QFETCH(QList<int>, lost);
    QFETCH(int, messages);
    QFETCH(int, replyDelayMs);

    Rig rig;
    rig.device.setReplyDelay(replyDelayMs);
    for (int i = 0; i < 3; ++i)
        rig.device.setValue(getOf(i), QByteArray::number(-i));
    int gets = 0;
    rig.device.setAnswerLoss([&](int, const QByteArray &command) {
        return command.startsWith("GA") && lost.contains(++gets);
    });
    QVERIFY(rig.open());
    for (int i = 0; i < messages; ++i)
        rig.queue(getOf(i), IInterface::SendWaitReply, getOf(i) + '=', quint64(i + 1));
    QVERIFY(rig.sync());

    QList<quint64> expectedTags;
    for (int i = 0; i < messages; ++i)
        expectedTags << quint64(i + 1);
    QList<quint64> tags = rig.owner.answeredTags;
    tags.removeAll(0); // empty pieces of a reply
    QCOMPARE(tags, expectedTags);
    QCOMPARE(rig.device.commandCount("GA"), messages + int(lost.size()));
    QVERIFY(!rig.client.dispatcher()->isDeviceLate());
    QVERIFY(rig.owner.unanswered.isEmpty());
    QVERIFY(rig.owner.refused.isEmpty());
}

void TestAnswerPairing::refusalPairing_data()
{
    QTest::addColumn<bool>("subscribed");
    QTest::addColumn<bool>("reports");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QList<QByteArray>>("refused");
    QTest::addColumn<QList<QByteArray>>("unanswered");

    const Step refusedSet{"SA \"Gain1\">1=-3.0", IInterface::SendWaitAck, Response::refuse()};
    // Refused, a set is written three times in all.
    const QList<QByteArray> threeRefusals(3, refusedSet.command + '\r');
    const Step silentGet{"GA\"Gain2\">1", IInterface::SendWaitReply, Response::silent()};
    const Step refusedGet{"GA\"Gain3\">1", IInterface::SendWaitReply, Response::refuse()};
    // Acknowledged, then a line that answers nothing.
    const Step noise{"NOISE", IInterface::SendNoReply, Response::answer("\x06" "BLURB\r")};

    QTest::newRow("the only write") << false << true << QList<Step>{refusedSet} << threeRefusals
                                    << QList<QByteArray>{};
    // The silent get's answer is past due: the refusal skips it, and the
    // get is taken as never answered. Whether the refusal was the get's,
    // late, cannot be told: it marks nothing.
    QTest::newRow("after a silent get") << false << true << QList<Step>{silentGet, refusedSet}
                                        << QList<QByteArray>{}
                                        << QList<QByteArray>{silentGet.command + '\r'};
    // A line that answers nothing may stand for an answer counted on.
    QTest::newRow("after a stray text") << false << false << QList<Step>{noise, refusedSet}
                                        << QList<QByteArray>{} << QList<QByteArray>{};
    QTest::newRow("after a report") << false << true << QList<Step>{noise, refusedSet}
                                    << threeRefusals << QList<QByteArray>{};
    // Subscribed, sets are not waited for: each answer pairs with the
    // oldest set whose answer may still come.
    const Step firstSet{"SA \"Gain4\">1=-1.0", IInterface::SendNoReply, Response::refuse()};
    const Step secondSet{"SA \"Gain5\">1=-1.0", IInterface::SendNoReply, Response::acknowledge()};
    QTest::newRow("subscribed, the first of two sets") << true << true
                                                       << QList<Step>{firstSet, secondSet}
                                                       << QList<QByteArray>{firstSet.command + '\r'}
                                                       << QList<QByteArray>{};
    const Step thirdSet{"SA \"Gain6\">1=-1.0", IInterface::SendNoReply, Response::acknowledge()};
    const Step fourthSet{"SA \"Gain7\">1=-1.0", IInterface::SendNoReply, Response::refuse()};
    QTest::newRow("subscribed, the second of two sets") << true << true
                                                        << QList<Step>{thirdSet, fourthSet}
                                                        << QList<QByteArray>{fourthSet.command + '\r'}
                                                        << QList<QByteArray>{};
    // Uncertain, the refusal may be the answer of the question it was
    // paired with: that one is not awaited as if its answer were still to
    // come, and nothing is marked.
    QTest::newRow("uncertain, questions waiting")
        << true << false << QList<Step>{noise, silentGet, refusedGet} << QList<QByteArray>{}
        << QList<QByteArray>{silentGet.command + '\r'};
    // A question written after the one it was paired with, and answered
    // in its turn, is not given up for it.
    const Step answeredGet{"GA\"Gain0\">1", IInterface::SendWaitReply, Response::answer("GA\"Gain0\">1=0\r")};
    QTest::newRow("uncertain, a later question answered")
        << true << false << QList<Step>{noise, silentGet, refusedGet, answeredGet} << QList<QByteArray>{}
        << QList<QByteArray>{silentGet.command + '\r', refusedGet.command + '\r'};
}

// Which write an acknowledge or refusal answers: the oldest whose answer
// may still come. A refusal is reported only when that is certain; the
// writes it passes over, and those it may answer when it is not, are told
// as never answered.
void TestAnswerPairing::refusalPairing()
{
    QFETCH(bool, subscribed);
    QFETCH(bool, reports);
    QFETCH(QList<Step>, steps);
    QFETCH(QList<QByteArray>, refused);
    QFETCH(QList<QByteArray>, unanswered);

    Rig rig;
    // The test's own markers, paired as they may be after a guess, are
    // left out.
    rig.owner.unansweredIgnores = "MARK";
    rig.owner.linesAreReports = reports;
    for (const Step &step : steps)
        rig.device.setResponse(step.command, step.response);
    rig.device.setValue("GA\"Gain0\">1", "0");
    QVERIFY(rig.open());
    // Measured prompt first.
    rig.queue("GA\"Gain0\">1", IInterface::SendWaitReply, "GA\"Gain0\">1=");
    QVERIFY(rig.sync());
    QTRY_VERIFY_WITH_TIMEOUT(rig.owner.lines.contains("GA\"Gain0\">1=0"), Patience);
    rig.client.setSubscribed(subscribed);

    for (const Step &step : steps)
        rig.queue(step.command, step.type, step.type == IInterface::SendWaitReply ? step.command + '=' : QByteArray());
    QVERIFY(rig.sync());
    const QByteArray last = steps.last().command;
    // Settled once the last command has had its answers and no answer is
    // awaited any more.
    QTRY_VERIFY_WITH_TIMEOUT(rig.device.commandCount(last) >= 1
                                 && rig.client.dispatcher()->state() == IMessageDispatcher::Idle
                                 && rig.client.dispatcher()->awaitedAnswers() == 0,
                             Patience);
    if (rig.owner.unanswered != unanswered)
        qDebug() << rig.owner.unanswered;
    QCOMPARE(rig.owner.unanswered, unanswered);
    QCOMPARE(rig.owner.refused, refused);
}

void TestAnswerPairing::queueOrder_data()
{
    QTest::addColumn<QList<QList<QByteArray>>>("queued"); // command, key, parameter
    QTest::addColumn<QList<QByteArray>>("sent");

    const QByteArray gain = "GA\"Gain1\">1\r";
    const QByteArray key = "SA \"Gain1\">1=";
    QTest::newRow("newer value in place")
        << QList<QList<QByteArray>>{{"SA \"Gain1\">1=-1.0", key, gain},
                                    {"SA \"Gain2\">1=-1.0", "SA \"Gain2\">1=", "GA\"Gain2\">1\r"},
                                    {"SA \"Gain1\">1=-3.0", key, gain}}
        << QList<QByteArray>{"SA \"Gain1\">1=-3.0", "SA \"Gain2\">1=-1.0"};
    // The operator's last command is the device's last value.
    QTest::newRow("a set of the parameter between")
        << QList<QList<QByteArray>>{{"SA \"Gain1\">1=-1.0", key, gain},
                                    {"SA \"Gain1\">1=0.0", {}, gain},
                                    {"SA \"Gain1\">1=-3.0", key, gain}}
        << QList<QByteArray>{"SA \"Gain1\">1=0.0", "SA \"Gain1\">1=-3.0"};
    QTest::newRow("a get of the parameter between")
        << QList<QList<QByteArray>>{{"SA \"Gain1\">1=-1.0", key, gain},
                                    {"GA\"Gain1\">1", gain, gain},
                                    {"SA \"Gain1\">1=-3.0", key, gain}}
        << QList<QByteArray>{"GA\"Gain1\">1", "SA \"Gain1\">1=-3.0"};
    // One unsent get per parameter, wherever it stands.
    QTest::newRow("the same get twice")
        << QList<QList<QByteArray>>{{"GA\"Gain1\">1", gain, gain},
                                    {"SA \"Gain2\">1=-1.0", {}, "GA\"Gain2\">1\r"},
                                    {"GA\"Gain1\">1", gain, gain}}
        << QList<QByteArray>{"GA\"Gain1\">1", "SA \"Gain2\">1=-1.0"};
}

// While the dispatcher is busy, a newer message of a key gives way to the
// unsent one in its place, unless something of its parameter was queued
// after that one: then it goes last.
void TestAnswerPairing::queueOrder()
{
    QFETCH(QList<QList<QByteArray>>, queued);
    QFETCH(QList<QByteArray>, sent);

    Rig rig;
    rig.device.setResponse("GA\"Busy\"", Response::answerLate("GA\"Busy\">1=0\r", 150));
    rig.device.setValue("GA\"Gain1\">1", "0");
    QVERIFY(rig.open());
    // Holds the queue while the rest is queued.
    rig.queue("GA\"Busy\">1", IInterface::SendWaitReply, "GA\"Busy\">1=");
    for (const QList<QByteArray> &message : queued) {
        const bool get = message.at(0).startsWith("GA");
        rig.queue(message.at(0), get ? IInterface::SendWaitReply : IInterface::SendWaitAck,
                  get ? message.at(0) + '=' : QByteArray(), 0, message.at(1), message.at(2));
    }
    QVERIFY(rig.sync());
    const QList<QByteArray> texts = rig.device.commandTexts();
    const qsizetype start = texts.lastIndexOf("GA\"Busy\">1") + 1;
    QList<QByteArray> got = texts.mid(start);
    got.removeIf([](const QByteArray &text) { return text.startsWith("MARK"); });
    if (got != sent)
        qDebug() << texts;
    QCOMPARE(got, sent);
}

// Until the device has answered once, nothing tells how late it answers:
// no question is given up for its time, and the first answers pair with
// their own questions, in order. Here a set written three times before the
// first answer came, then a set the device refuses: each of the first
// set's answers pairs with one of its writes, the refusal with the second.
void TestAnswerPairing::nothingGivenUpBeforeTheFirstAnswer()
{
    {
        Rig rig;
        rig.device.setReplyDelay(800);
        rig.device.setResponse("SA \"Gain2\"", Response::refuse());
        QVERIFY(rig.open());
        rig.queue("SA \"Gain1\">1=-1.0", IInterface::SendWaitAck, {}, 1);
        rig.queue("SA \"Gain2\">1=-2.0", IInterface::SendWaitAck, {}, 2);
        QTRY_VERIFY_WITH_TIMEOUT(rig.device.answersWritten().size() >= 4
                                     && rig.client.dispatcher()->awaitedAnswers() == 0
                                     && rig.client.dispatcher()->state() == IMessageDispatcher::Idle,
                                 Patience);
        QCOMPARE(rig.device.commandCount("SA \"Gain1\""), 3);
        QCOMPARE(rig.owner.refused, QList<QByteArray>{"SA \"Gain2\">1=-2.0\r"});
        QCOMPARE(rig.owner.unanswered, QList<QByteArray>());
    }
    Rig rig;
    rig.device.setValue("GA\"Gain1\">1", "-1.0");
    rig.device.setValue("GA\"Gain2\">1", "-2.0");
    rig.device.setReplyDelay(800);
    QVERIFY(rig.open());
    rig.client.setSubscribed(true);
    rig.queue("GA\"Gain1\">1", IInterface::SendWaitReply, "GA\"Gain1\">1=", 1);
    rig.queue("GA\"Gain2\">1", IInterface::SendWaitReply, "GA\"Gain2\">1=", 2);
    QTRY_VERIFY_WITH_TIMEOUT(rig.owner.lines.contains("GA\"Gain2\">1=-2.0"), Patience);
    QCOMPARE(rig.owner.unanswered, QList<QByteArray>());
    QCOMPARE(rig.owner.answeredTags.mid(rig.owner.lines.indexOf("GA\"Gain1\">1=-1.0"), 1),
             QList<quint64>{1});
    QCOMPARE(rig.owner.answeredTags.mid(rig.owner.lines.indexOf("GA\"Gain2\">1=-2.0"), 1),
             QList<quint64>{2});
}

// A connection made anew is probed at once, before anything queued goes
// out: the probe's answer, a refusal here, answers the probe, not the get
// written after it.
void TestAnswerPairing::connectionProbeIsPaired()
{
    Rig rig;
    rig.device.setValue("GA\"Gain0\">1", "0");
    rig.device.setValue("GA\"Gain1\">1", "-1.0");
    QVERIFY(rig.open());
    // Answered, this get is what the line is probed with from now on.
    rig.queue("GA\"Gain0\">1", IInterface::SendWaitReply, "GA\"Gain0\">1=");
    QTRY_VERIFY_WITH_TIMEOUT(rig.client.liveness()->lineProbe().answeredGet() == "GA\"Gain0\">1\r",
                             Patience);
    rig.device.setReplyDelay(100);
    rig.device.setResponse("GA\"Gain0\"", Response::refuse());
    QObject::connect(&rig.device, &SimulatedVdsDevice::commandReceived, &rig.client,
                     [&rig](const QByteArray &text) {
                         if (text == "GA\"Gain0\">1" && rig.device.connectionCount() == 2)
                             rig.queue("GA\"Gain1\">1", IInterface::SendWaitReply, "GA\"Gain1\">1=", 7);
                     });
    rig.device.dropClients();
    QTRY_VERIFY_WITH_TIMEOUT(rig.owner.answeredTags.contains(7), Patience);
    QCOMPARE(rig.device.connectionCount(), 2);
    QVERIFY(!rig.owner.refused.contains("GA\"Gain1\">1\r"));
}

VR_TEST_MAIN(TestAnswerPairing)
#include "tst_answerpairing.moc"
