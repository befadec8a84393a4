/*
 * Tests PVentraProtocol first on its own, then against a SimulatedVentraArray over UDP. The early
 * tests hand the protocol a RecordingTransport that records each send and answers nothing, so they
 * can check the exact bytes, message type, expected reply and timeout for single requests and
 * batches, plus refusals and the table search. The later tests build an ArrayRig: a UDP client
 * aimed at the simulator, with faults injected per reply prefix. Each TText comes from Requests,
 * which counts every replyValueReady, so a test can check that each request ended exactly once,
 * whether by a reply, a refusal, giving up or going off line.
 */
#include "VrTest.h"

#include "FakeProtocolHost.h"
#include "NodeProperties.h"
#include "SimulatedVentraArray.h"
#include "amplifiers/PVentraProtocol.h"
#include "comms/IUDPClient.h"
#include "comms/IUDPClientThread.h"
#include "comms/ReplyTags.h"
#include "comms/TStrV.h"
#include "comms/TText.h"
#include "devices/HChassis.h"

#include <QHash>
#include <QHostAddress>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

// An upper bound, not a delay: qWaitFor and the QTRY macros return as soon as their condition
// holds, so a healthy run takes far less.
constexpr int Patience = 8000; // ms; generous for loaded machines

using Fault = SimulatedVentraArray::Fault;

// These tags are what the protocol writes in a TText's auxText when a request is refused, when a
// line matches no request, or when a request is lost. They come from ReplyTags, so the test
// follows whatever the protocol writes.
const QString Nack = ReplyTags::nackReceived();
const QString Unknown = ReplyTags::unknownReceived();
const QString NetworkError = ReplyTags::networkError();
// The replyText of a request that was given up on, whether after repeated silence or on going off
// line. It is compared character for character, so it must match the protocol's text exactly.
const QString TimedOut = QStringLiteral("Timeout occoured");

// A transport that keeps what it is given and answers nothing.
class RecordingTransport : public IInterface
{
public:
    // One call to send, kept as it was made, so a test can compare every argument afterwards.
    struct Sent
    {
        QByteArray data;
        // Compared with IInterface::SendWaitReply for a single request and IInterface::SendBatch
        // for a batch.
        int type;
        // For a single request this holds its reply prefix. For a batch it holds every request
        // line joined, each ending in a carriage return, the same as the data.
        QByteArray expected;
        // Always 200 in the cases checked here, whether for one request or a batch.
        int timeoutMs;
    };

    // Only records the call, so nothing sent is ever answered: requests stay pending until a test
    // feeds onDataReceived or takes the protocol off line.
    int send(const char *data, int length, int messageType, const char *expectedReply,
             int timeoutMs) override
    {
        // The data is copied with its explicit length. The expected reply is read as a
        // NUL-terminated C string.
        sent.append({QByteArray(data, length), messageType, QByteArray(expectedReply), timeoutMs});
        return 0;
    }
    // refusedRequests checks that this stays 0, showing that a refused request never made the
    // protocol start its transport.
    void startConnection() override { ++starts; }

    // Each send in call order; at(0) is the first.
    QList<Sent> sent;
    int starts = 0;
};

// The requests of one test: TTexts that count their answers.
struct Requests
{
    // Creates a TText owned by this struct, gives it a command id and outgoing text, and counts
    // its answers. The unique_ptr keeps the TText at one address while the vector grows, so the
    // raw pointer returned stays valid until remove or the struct's end.
    TText *make(int id, const QString &text = QString())
    {
        texts.push_back(std::make_unique<TText>());
        TText *pText = texts.back().get();
        pText->setCommandId(id);
        pText->setText(text);
        // pText is the connection's context object, so Qt drops the connection when that TText is
        // destroyed. Each emission bumps the count for that TText and appends it to order, so a
        // test can see both how often and in what sequence requests ended.
        QObject::connect(pText, &TTransform::replyValueReady, pText, [this, pText]() {
            ++answers[pText];
            order.append(pText);
        });
        return pText;
    }

    // Destroys the TText while the protocol may still hold it, which is how a test deletes a
    // request in flight. Its entry in answers stays, but eachAnsweredOnce no longer visits it. A
    // pointer not held here changes nothing.
    void remove(TText *pText)
    {
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            if (it->get() == pText) {
                texts.erase(it);
                return;
            }
        }
    }

    // Every TText still here was answered exactly once.
    bool eachAnsweredOnce() const
    {
        // Walks only the TTexts still held, so removed ones are not checked. A count of 0 (never
        // ended) or 2 (answered twice) fails, logging the command id and count before returning
        // false.
        for (const auto &pText : texts) {
            if (answers.value(pText.get()) != 1) {
                qWarning() << "request" << pText->commandId() << "answered"
                           << answers.value(pText.get()) << "times";
                return false;
            }
        }
        return true;
    }

    // The owners of every TText of the test; positions follow creation order, which later tests
    // use to line texts up with their ids.
    std::vector<std::unique_ptr<TText>> texts;
    // How many times each TText emitted replyValueReady; value() yields 0 for a TText that never
    // emitted.
    QHash<const TText *, int> answers;
    // Every emission in the order it came, one entry per answer.
    QList<const TText *> order;
};

// The protocol on a UDP client aimed at a simulated array.
struct ArrayRig
{
    // Members are destroyed in reverse: the TTexts first, then the protocol, then the client, and
    // the simulated array last.
    SimulatedVentraArray array;
    IUDPClient client;
    PVentraProtocol protocol;
    Requests requests;

    // Aims the client at the simulator's port on localhost, makes the protocol its owner and the
    // client the protocol's interface. The client is not opened here; againstTheArray checks that
    // the first send opens it.
    ArrayRig()
    {
        client.setAddress(QHostAddress(QHostAddress::LocalHost));
        client.setPort(array.port());
        client.setOwner(&protocol);
        protocol.setInterface(&client);
    }

    // Until nothing waits any more, and whatever the array still sent has
    // been read: a second answer to a request would show by then.
    bool settled()
    {
        // First wait: no request left pending in the protocol, the client's dispatcher is idle,
        // and the array owes no more answers.
        const bool idle = QTest::qWaitFor(
            [this]() {
                return protocol.pendingCount() == 0 && !client.dispatcher()->isProcessing()
                    && array.answersPending() == 0;
            },
            Patience);
        // Second wait: no datagram left unread on the socket, so a duplicate answer has already
        // been delivered and counted before the test checks. A missing socket counts as drained.
        // Each wait may take up to Patience, and a timeout in either makes this false.
        return idle && QTest::qWaitFor(
                   [this]() { return !client.socket() || !client.socket()->hasPendingDatagrams(); },
                   Patience);
    }
};

} // namespace

// Slots run in declaration order: the table, send and refusal checks against RecordingTransport
// come first, then the tests against the simulated array, ending with a whole chassis.
class TestPVentraProtocol : public QObject
{
    Q_OBJECT

private slots:
    void commandTable_data();
    void commandTable();
    void textRequests_data();
    void textRequests();
    void moduleBatchIsOneDatagram();
    void refusedRequests_data();
    void refusedRequests();
    void refusedBatches();
    void batchLeavesOutWhatItCannotSend();
    void tableSearch_data();
    void tableSearch();
    void versionReplyUnderItsShortPrefix();
    void nullModelKeepsTheHost();

    void againstTheArray_data();
    void againstTheArray();
    void batchAnsweredInAnyLineOrder_data();
    void batchAnsweredInAnyLineOrder();
    void samePrefixInFlightKeepsItsOrder();
    void lineOfALaterMessageDoesNotMatch();
    void offlineAnswersEveryRequest();
    void offlineAnswersWhatTheTransportCannot();
    void deletedTextWithItsReplyInFlight();
    void chassisTalksToTheArray();
};

// Each id from 1 to 65 maps to one request line ending in a carriage return, and to the reply
// prefix the protocol waits for. For most ids the prefix is the request without its carriage
// return.
void TestPVentraProtocol::commandTable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("1") << 1 << QStringLiteral("ARRAY\r") << QStringLiteral("ARRAY");
    QTest::newRow("2") << 2 << QStringLiteral("AUDIOLEVEL\r") << QStringLiteral("AUDIOLEVEL");
    QTest::newRow("3") << 3 << QStringLiteral("QINMODE\r") << QStringLiteral("QINMODE");
    QTest::newRow("4") << 4 << QStringLiteral("GBKSTG\r") << QStringLiteral("GBKSTG");
    QTest::newRow("5") << 5 << QStringLiteral("GINPUT\r") << QStringLiteral("GINPUT");
    QTest::newRow("6") << 6 << QStringLiteral("GETSBST\r") << QStringLiteral("GETSBST");
    QTest::newRow("7") << 7 << QStringLiteral("GETSBTIME\r") << QStringLiteral("GETSBTIME");
    QTest::newRow("8") << 8 << QStringLiteral("GCP\r") << QStringLiteral("GCP");
    QTest::newRow("9") << 9 << QStringLiteral("STATUS 1 1\r") << QStringLiteral("STATUS 1 1");
    QTest::newRow("10") << 10 << QStringLiteral("STATUS 2 1\r") << QStringLiteral("STATUS 2 1");
    QTest::newRow("11") << 11 << QStringLiteral("STATUS 3 1\r") << QStringLiteral("STATUS 3 1");
    QTest::newRow("12") << 12 << QStringLiteral("STATUS 1 0\r") << QStringLiteral("STATUS 1 0");
    QTest::newRow("13") << 13 << QStringLiteral("STATUS 2 0\r") << QStringLiteral("STATUS 2 0");
    QTest::newRow("14") << 14 << QStringLiteral("STATUS 3 0\r") << QStringLiteral("STATUS 3 0");
    QTest::newRow("15") << 15 << QStringLiteral("DRIVERFAULTS 1\r") << QStringLiteral("DRIVERFAULTS 1");
    QTest::newRow("16") << 16 << QStringLiteral("DRIVERFAULTS 2\r") << QStringLiteral("DRIVERFAULTS 2");
    QTest::newRow("17") << 17 << QStringLiteral("DRIVERFAULTS 3\r") << QStringLiteral("DRIVERFAULTS 3");
    // The version requests are the exception: the request is "VERSION n", but the prefix the
    // protocol keeps is "FW VERSION n".
    QTest::newRow("18") << 18 << QStringLiteral("VERSION 1\r") << QStringLiteral("FW VERSION 1");
    QTest::newRow("19") << 19 << QStringLiteral("VERSION 2\r") << QStringLiteral("FW VERSION 2");
    QTest::newRow("20") << 20 << QStringLiteral("VERSION 3\r") << QStringLiteral("FW VERSION 3");
    QTest::newRow("21") << 21 << QStringLiteral("TEMPERATURE 1 1\r") << QStringLiteral("TEMPERATURE 1 1");
    QTest::newRow("22") << 22 << QStringLiteral("TEMPERATURE 1 2\r") << QStringLiteral("TEMPERATURE 1 2");
    QTest::newRow("23") << 23 << QStringLiteral("TEMPERATURE 1 3\r") << QStringLiteral("TEMPERATURE 1 3");
    QTest::newRow("24") << 24 << QStringLiteral("TEMPERATURE 1 4\r") << QStringLiteral("TEMPERATURE 1 4");
    QTest::newRow("25") << 25 << QStringLiteral("TEMPERATURE 2 1\r") << QStringLiteral("TEMPERATURE 2 1");
    QTest::newRow("26") << 26 << QStringLiteral("TEMPERATURE 2 2\r") << QStringLiteral("TEMPERATURE 2 2");
    QTest::newRow("27") << 27 << QStringLiteral("TEMPERATURE 2 3\r") << QStringLiteral("TEMPERATURE 2 3");
    QTest::newRow("28") << 28 << QStringLiteral("TEMPERATURE 2 4\r") << QStringLiteral("TEMPERATURE 2 4");
    QTest::newRow("29") << 29 << QStringLiteral("TEMPERATURE 3 1\r") << QStringLiteral("TEMPERATURE 3 1");
    QTest::newRow("30") << 30 << QStringLiteral("TEMPERATURE 3 2\r") << QStringLiteral("TEMPERATURE 3 2");
    QTest::newRow("31") << 31 << QStringLiteral("TEMPERATURE 3 3\r") << QStringLiteral("TEMPERATURE 3 3");
    QTest::newRow("32") << 32 << QStringLiteral("TEMPERATURE 3 4\r") << QStringLiteral("TEMPERATURE 3 4");
    // The trailing space leaves room for the TText's text; with no text the request ends in "GDESC
    // 1 \r", as textRequests shows.
    QTest::newRow("33") << 33 << QStringLiteral("GDESC 1 \r") << QStringLiteral("GDESC 1 ");
    QTest::newRow("34") << 34 << QStringLiteral("REBOOT\r") << QStringLiteral("REBOOT");
    QTest::newRow("35") << 35 << QStringLiteral("GDATA 1 0\r") << QStringLiteral("GDATA 1 0");
    QTest::newRow("36") << 36 << QStringLiteral("GDATA 1 1\r") << QStringLiteral("GDATA 1 1");
    QTest::newRow("37") << 37 << QStringLiteral("GDATA 1 2\r") << QStringLiteral("GDATA 1 2");
    QTest::newRow("38") << 38 << QStringLiteral("GDATA 1 3\r") << QStringLiteral("GDATA 1 3");
    QTest::newRow("39") << 39 << QStringLiteral("GDATA 1 4\r") << QStringLiteral("GDATA 1 4");
    QTest::newRow("40") << 40 << QStringLiteral("GDATA 1 5\r") << QStringLiteral("GDATA 1 5");
    QTest::newRow("41") << 41 << QStringLiteral("GDATA 1 6\r") << QStringLiteral("GDATA 1 6");
    QTest::newRow("42") << 42 << QStringLiteral("GDATA 1 7\r") << QStringLiteral("GDATA 1 7");
    QTest::newRow("43") << 43 << QStringLiteral("GDATA 1 8\r") << QStringLiteral("GDATA 1 8");
    QTest::newRow("44") << 44 << QStringLiteral("GDATA 1 9\r") << QStringLiteral("GDATA 1 9");
    QTest::newRow("45") << 45 << QStringLiteral("GDATA 2 0\r") << QStringLiteral("GDATA 2 0");
    QTest::newRow("46") << 46 << QStringLiteral("GDATA 2 1\r") << QStringLiteral("GDATA 2 1");
    QTest::newRow("47") << 47 << QStringLiteral("GDATA 2 2\r") << QStringLiteral("GDATA 2 2");
    QTest::newRow("48") << 48 << QStringLiteral("GDATA 2 3\r") << QStringLiteral("GDATA 2 3");
    QTest::newRow("49") << 49 << QStringLiteral("GDATA 2 4\r") << QStringLiteral("GDATA 2 4");
    QTest::newRow("50") << 50 << QStringLiteral("GDATA 2 5\r") << QStringLiteral("GDATA 2 5");
    QTest::newRow("51") << 51 << QStringLiteral("GDATA 2 6\r") << QStringLiteral("GDATA 2 6");
    QTest::newRow("52") << 52 << QStringLiteral("GDATA 2 7\r") << QStringLiteral("GDATA 2 7");
    QTest::newRow("53") << 53 << QStringLiteral("GDATA 2 8\r") << QStringLiteral("GDATA 2 8");
    QTest::newRow("54") << 54 << QStringLiteral("GDATA 2 9\r") << QStringLiteral("GDATA 2 9");
    QTest::newRow("55") << 55 << QStringLiteral("GDATA 3 0\r") << QStringLiteral("GDATA 3 0");
    QTest::newRow("56") << 56 << QStringLiteral("GDATA 3 1\r") << QStringLiteral("GDATA 3 1");
    QTest::newRow("57") << 57 << QStringLiteral("GDATA 3 2\r") << QStringLiteral("GDATA 3 2");
    QTest::newRow("58") << 58 << QStringLiteral("GDATA 3 3\r") << QStringLiteral("GDATA 3 3");
    QTest::newRow("59") << 59 << QStringLiteral("GDATA 3 4\r") << QStringLiteral("GDATA 3 4");
    QTest::newRow("60") << 60 << QStringLiteral("GDATA 3 5\r") << QStringLiteral("GDATA 3 5");
    QTest::newRow("61") << 61 << QStringLiteral("GDATA 3 6\r") << QStringLiteral("GDATA 3 6");
    QTest::newRow("62") << 62 << QStringLiteral("GDATA 3 7\r") << QStringLiteral("GDATA 3 7");
    QTest::newRow("63") << 63 << QStringLiteral("GDATA 3 8\r") << QStringLiteral("GDATA 3 8");
    QTest::newRow("64") << 64 << QStringLiteral("GDATA 3 9\r") << QStringLiteral("GDATA 3 9");
    // The free form: the TText's text follows "GDATA ", so "3 7" gives "GDATA 3 7". The numbered
    // rows above cover only the fixed pairs.
    QTest::newRow("65") << 65 << QStringLiteral("GDATA \r") << QStringLiteral("GDATA ");
}

// Every id: its table request, its reply prefix, and exactly those bytes
// handed to the transport with the prefix as the expected reply.
void TestPVentraProtocol::commandTable()
{
    QFETCH(int, id);
    QFETCH(QString, request);
    QFETCH(QString, prefix);

    // requestText and replyPrefix are asked before any transport is set, so the table lookup needs
    // none.
    PVentraProtocol protocol;
    QCOMPARE(protocol.requestText(id), request);
    QCOMPARE(protocol.replyPrefix(id), prefix);

    RecordingTransport transport;
    protocol.setInterface(&transport);
    Requests requests;
    TText *pText = requests.make(id);
    // One request makes one send: the request bytes, waiting for a reply, the prefix as the
    // expected reply and a 200 ms timeout. The prefix is also written into the TText's
    // requestText, and one request is left pending.
    QVERIFY(protocol.sendValue(pText));
    QCOMPARE(transport.sent.size(), 1);
    QCOMPARE(transport.sent.at(0).data, request.toUtf8());
    QCOMPARE(transport.sent.at(0).type, int(IInterface::SendWaitReply));
    QCOMPARE(transport.sent.at(0).expected, prefix.toUtf8());
    QCOMPARE(transport.sent.at(0).timeoutMs, 200);
    QCOMPARE(pText->requestText(), prefix);
    QCOMPARE(protocol.pendingCount(), 1);
}

// Only ids 33 and 65 take the text. For id 9 even a text holding a carriage return is ignored and
// sent, where the same character in an id 33 text is refused in refusedRequests.
void TestPVentraProtocol::textRequests_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("preset description") << 33 << "7" << "GDESC 1 7\r" << "GDESC 1 7";
    QTest::newRow("preset data") << 65 << "3 7" << "GDATA 3 7\r" << "GDATA 3 7";
    QTest::newRow("description without text") << 33 << "" << "GDESC 1 \r" << "GDESC 1 ";
    QTest::newRow("other ids ignore the text") << 9 << "x\ry" << "STATUS 1 1\r" << "STATUS 1 1";
}

// Sent alone, the two text commands carry the TText's outgoing text.
void TestPVentraProtocol::textRequests()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, request);
    QFETCH(QString, prefix);

    PVentraProtocol protocol;
    RecordingTransport transport;
    protocol.setInterface(&transport);
    Requests requests;
    TText *pText = requests.make(id, text);
    QVERIFY(protocol.sendValue(pText));
    QCOMPARE(transport.sent.size(), 1);
    QCOMPARE(transport.sent.at(0).data, request.toUtf8());
    QCOMPARE(transport.sent.at(0).expected, prefix.toUtf8());
    QCOMPARE(pText->requestText(), prefix);
}

// Three module requests go as one send of type SendBatch. The data and the expected reply are the
// same three lines, each ending in a carriage return. Each TText still gets its own requestText,
// and all three count as pending, 3.
void TestPVentraProtocol::moduleBatchIsOneDatagram()
{
    PVentraProtocol protocol;
    RecordingTransport transport;
    protocol.setInterface(&transport);
    Requests requests;
    QList<TTransform *> batch = {requests.make(9), requests.make(12), requests.make(15)};
    QVERIFY(protocol.sendBatch(batch));
    QCOMPARE(transport.sent.size(), 1);
    QCOMPARE(transport.sent.at(0).data, QByteArray("STATUS 1 1\rSTATUS 1 0\rDRIVERFAULTS 1\r"));
    QCOMPARE(transport.sent.at(0).type, int(IInterface::SendBatch));
    QCOMPARE(transport.sent.at(0).expected, QByteArray("STATUS 1 1\rSTATUS 1 0\rDRIVERFAULTS 1\r"));
    QCOMPARE(transport.sent.at(0).timeoutMs, 200);
    QCOMPARE(requests.texts.at(1)->requestText(), QStringLiteral("STATUS 1 0"));
    QCOMPARE(protocol.pendingCount(), 3);
}

// kind "null" leaves the transform null, "strV" passes a TStrV (a transform that is not a TText),
// and "text" passes a TText with the given id and text. Ids 0, 66 and -1 lie outside the table's 1
// to 65.
void TestPVentraProtocol::refusedRequests_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withTransport");
    QTest::newRow("null transform") << "null" << 9 << "" << true;
    QTest::newRow("not a TText") << "strV" << 9 << "" << true;
    QTest::newRow("id 0") << "text" << 0 << "" << true;
    QTest::newRow("id 66") << "text" << 66 << "" << true;
    QTest::newRow("negative id") << "text" << -1 << "" << true;
    QTest::newRow("no transport") << "text" << 9 << "" << false;
    // A carriage return would end the request line early, so the rest of the text would reach the
    // array as another command. Line feeds, other control characters and delete are refused too.
    QTest::newRow("carriage return in the text") << "text" << 33 << "1\rREBOOT" << true;
    QTest::newRow("line feed in the text") << "text" << 65 << "1 2\n" << true;
    QTest::newRow("control character in the text") << "text" << 65 << QString(QChar(1)) << true;
    QTest::newRow("delete character in the text") << "text" << 33 << QString(QChar(0x7f)) << true;
}

// A request that cannot go is refused: false, nothing sent, nothing kept
// that could later be answered, nothing written on the TText.
void TestPVentraProtocol::refusedRequests()
{
    QFETCH(QString, kind);
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(bool, withTransport);

    PVentraProtocol protocol;
    RecordingTransport transport;
    if (withTransport)
        protocol.setInterface(&transport);
    Requests requests;
    TStrV other;
    // Stays null when kind is "null", since neither branch below matches it.
    TTransform *pTransform = nullptr;
    if (kind == QLatin1String("strV"))
        pTransform = &other;
    else if (kind == QLatin1String("text"))
        pTransform = requests.make(id, text);

    // A refusal leaves no trace: no send, no transport start, nothing pending that a later reply
    // could end, and no requestText written on any TText made here.
    QVERIFY(!protocol.sendValue(pTransform));
    QVERIFY(transport.sent.isEmpty());
    QCOMPARE(transport.starts, 0);
    QCOMPARE(protocol.pendingCount(), 0);
    for (const auto &pText : requests.texts)
        QCOMPARE(pText->requestText(), QString());
}

// sendBatch is refused with no transport, with an empty list, and with a list where nothing can
// go: a TStrV, id 0 and a null entry. None of these sends anything or leaves a request pending.
void TestPVentraProtocol::refusedBatches()
{
    PVentraProtocol protocol;
    Requests requests;
    QVERIFY(!protocol.sendBatch({requests.make(9)})); // no transport
    RecordingTransport transport;
    protocol.setInterface(&transport);
    QVERIFY(!protocol.sendBatch({}));
    TStrV other;
    QVERIFY(!protocol.sendBatch({&other, requests.make(0), nullptr}));
    QVERIFY(transport.sent.isEmpty());
    QCOMPARE(protocol.pendingCount(), 0);
}

// Other transforms, ids outside the table and a second mention of one
// TText stay out of the datagram; the rest goes.
void TestPVentraProtocol::batchLeavesOutWhatItCannotSend()
{
    // Of six entries only two go: the TStrV, id 70, the second pFirst and the null entry are
    // skipped. The call still returns true, unlike refusedBatches where no entry could go. Two
    // requests stay pending, one for each line.
    PVentraProtocol protocol;
    RecordingTransport transport;
    protocol.setInterface(&transport);
    Requests requests;
    TStrV other;
    TText *pFirst = requests.make(9);
    TText *pSecond = requests.make(34);
    QVERIFY(protocol.sendBatch({&other, pFirst, requests.make(70), pFirst, nullptr, pSecond}));
    QCOMPARE(transport.sent.size(), 1);
    QCOMPARE(transport.sent.at(0).data, QByteArray("STATUS 1 1\rREBOOT\r"));
    QCOMPARE(transport.sent.at(0).expected, QByteArray("STATUS 1 1\rREBOOT\r"));
    QCOMPARE(protocol.pendingCount(), 2);
}

// Maps a received line to the prefix of the table entry it begins with. "GDATA 1 0 ..." begins
// with both id 35's "GDATA 1 0" and id 65's "GDATA ", and the lower id wins. "GDATA 4 2" begins
// with no numbered entry, so it falls through to "GDATA ".
void TestPVentraProtocol::tableSearch_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("lowest id first") << "GDATA 1 0 MDN1:MDC3:" << "GDATA 1 0";
    QTest::newRow("free preset data") << "GDATA 4 2 MDN1" << "GDATA ";
    QTest::newRow("firmware") << "FW VERSION 2 1.60" << "FW VERSION 2";
    // The table holds "FW VERSION n", so a line without "FW" begins with no entry and the result
    // is empty.
    QTest::newRow("version without FW") << "VERSION 2 1.60" << "";
    QTest::newRow("module first") << "STATUS 2 1 0" << "STATUS 2 1";
    QTest::newRow("last sensor") << "TEMPERATURE 3 4 50" << "TEMPERATURE 3 4";
    QTest::newRow("description") << "GDESC 1 5 Hall" << "GDESC 1 ";
    // Only the line's beginning counts, not a command word further on.
    QTest::newRow("command word inside the line") << "GDESC 1 5 GCP Hall" << "GDESC 1 ";
    QTest::newRow("array") << "ARRAY 3" << "ARRAY";
    // The match is case-sensitive, and an empty line finds nothing; both give an empty prefix.
    QTest::newRow("case matters") << "array 3" << "";
    QTest::newRow("nothing") << "" << "";
}

void TestPVentraProtocol::tableSearch()
{
    QFETCH(QString, line);
    QFETCH(QString, prefix);
    // Asked of a fresh protocol, so the search needs neither a transport nor pending requests.
    QCOMPARE(PVentraProtocol().tableSearch(line), prefix);
}

// A reply handed on under "VERSION 1" finds the request kept under
// "FW VERSION 1".
void TestPVentraProtocol::versionReplyUnderItsShortPrefix()
{
    PVentraProtocol protocol;
    RecordingTransport transport;
    protocol.setInterface(&transport);
    Requests requests;
    TText *pText = requests.make(18);
    QVERIFY(protocol.sendValue(pText));
    // The line is handed on under the key "VERSION 1", yet it ends the request kept under "FW
    // VERSION 1". The full line becomes the replyText, the tag stays empty, and nothing is left
    // pending.
    QVERIFY(protocol.onDataReceived("FW VERSION 1 1.60", QStringLiteral("VERSION 1")));
    QCOMPARE(pText->replyText(), QStringLiteral("FW VERSION 1 1.60"));
    QCOMPARE(pText->auxText(), QString());
    QVERIFY(requests.eachAnsweredOnce());
    QCOMPARE(protocol.pendingCount(), 0);
}

// The chassis may hand over a null model: the protocol keeps the host it
// has, through which its refusals reach the operator.
void TestPVentraProtocol::nullModelKeepsTheHost()
{
    // setModel(nullptr) after setHost leaves host() pointing at the FakeProtocolHost it was given.
    PVentraProtocol protocol;
    FakeProtocolHost host;
    protocol.setHost(&host);
    protocol.setModel(nullptr);
    QCOMPARE(protocol.host(), &host);
}

// faultPrefix names the request the fault applies to. A row with faultTimes 0 adds no fault at
// all, which is why the "-" prefix and kind 0 are never read. ack and modules set the simulator's
// reply style and module count. batch picks sendBatch over one sendValue per id. datagrams is how
// many the array received in all.
void TestPVentraProtocol::againstTheArray_data()
{
    QTest::addColumn<QByteArray>("faultPrefix");
    QTest::addColumn<int>("faultKind");
    QTest::addColumn<int>("faultTimes");
    QTest::addColumn<QByteArray>("faultText");
    QTest::addColumn<int>("faultDelay");
    QTest::addColumn<bool>("ack");
    QTest::addColumn<QByteArray>("modules");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<int>("datagrams");

    const QByteArray noFault = "-";
    const int off = 0;
    const QList<int> module1 = {9, 12, 15};
    const QStringList moduleReplies = {"STATUS 1 1 0", "STATUS 1 0 0", "DRIVERFAULTS 1 0x00000000"};
    const QStringList clean = {"", "", ""};

    QTest::newRow("ACK with a text is taken")
        << noFault << off << 0 << QByteArray() << 0 << true << QByteArray("3") << false
        << QList<int>{9} << QStringList{""} << QStringList{"STATUS 1 1 0"} << QStringList{""} << 1;
    // The first answer is an ACK with nothing after it. The protocol sends again and takes the
    // second answer, so the array sees 2 datagrams.
    QTest::newRow("ACK alone is sent again")
        << QByteArray("STATUS") << int(Fault::AckOnly) << 1 << QByteArray() << 0 << false
        << QByteArray("3") << false << QList<int>{9} << QStringList{""}
        << QStringList{"STATUS 1 1 0"} << QStringList{""} << 2;
    // A NACK ends the request at once with no resend. The replyText is just the prefix, "STATUS 1
    // 1", and the tag is Nack.
    QTest::newRow("NACK is tagged refused")
        << QByteArray("STATUS") << int(Fault::Refuse) << -1 << QByteArray() << 0 << false
        << QByteArray("3") << false << QList<int>{9} << QStringList{""}
        << QStringList{"STATUS 1 1"} << QStringList{Nack} << 1;
    // With no answer at all, the protocol tries four times and then ends the request with the
    // timeout text and the NetworkError tag. NACK BUSY ends the same way.
    QTest::newRow("silence gives up after four")
        << QByteArray("STATUS") << int(Fault::Silence) << -1 << QByteArray() << 0 << false
        << QByteArray("3") << false << QList<int>{9} << QStringList{""} << QStringList{TimedOut}
        << QStringList{NetworkError} << 4;
    QTest::newRow("NACK BUSY four times gives up")
        << QByteArray("STATUS") << int(Fault::Busy) << -1 << QByteArray() << 0 << false
        << QByteArray("3") << false << QList<int>{9} << QStringList{""} << QStringList{TimedOut}
        << QStringList{NetworkError} << 4;
    // The first answer arrives 300 ms late, after the 200 ms timeout. The request is sent again
    // and answered, giving 2 datagrams, and eachAnsweredOnce shows the late copy did not end it a
    // second time.
    QTest::newRow("late reply")
        << QByteArray("STATUS") << int(Fault::Late) << 1 << QByteArray() << 300 << false
        << QByteArray("3") << false << QList<int>{9} << QStringList{""}
        << QStringList{"STATUS 1 1 0"} << QStringList{""} << 2;
    QTest::newRow("trailing semicolon")
        << QByteArray("STATUS") << int(Fault::TrailingSemicolon) << -1 << QByteArray() << 0 << false
        << QByteArray("3") << false << QList<int>{9} << QStringList{""}
        << QStringList{"STATUS 1 1 0"} << QStringList{""} << 1;
    QTest::newRow("firmware reaches its request")
        << noFault << off << 0 << QByteArray() << 0 << false << QByteArray("3") << false
        << QList<int>{18} << QStringList{""} << QStringList{"FW VERSION 1 1.60"}
        << QStringList{""} << 1;
    QTest::newRow("array query") << noFault << off << 0 << QByteArray() << 0 << false
                                 << QByteArray("2") << false << QList<int>{1} << QStringList{""}
                                 << QStringList{"ARRAY 2"} << QStringList{""} << 1;
    // A module count that is not a number still reaches the ARRAY request unchanged as "ARRAY
    // many".
    QTest::newRow("module count that is no number")
        << noFault << off << 0 << QByteArray() << 0 << false << QByteArray("many") << false
        << QList<int>{1} << QStringList{""} << QStringList{"ARRAY many"} << QStringList{""} << 1;
    // With modules "2", id 11 asks about module 3, and the array refuses it, so the request is
    // tagged Nack.
    QTest::newRow("absent module is refused")
        << noFault << off << 0 << QByteArray() << 0 << false << QByteArray("2") << false
        << QList<int>{11} << QStringList{""} << QStringList{"STATUS 3 1"} << QStringList{Nack}
        << 1;
    QTest::newRow("preset description")
        << noFault << off << 0 << QByteArray() << 0 << false << QByteArray("3") << false
        << QList<int>{33} << QStringList{"5"} << QStringList{"GDESC 1 5 Main Hall"}
        << QStringList{""} << 1;
    QTest::newRow("preset data of a two-module array")
        << noFault << off << 0 << QByteArray() << 0 << false << QByteArray("2") << false
        << QList<int>{65} << QStringList{"3 5"} << QStringList{"GDATA 3 5 MDN2:MDC2:"}
        << QStringList{""} << 1;
    QTest::newRow("module batch") << noFault << off << 0 << QByteArray() << 0 << false
                                  << QByteArray("3") << true << module1 << clean << moduleReplies
                                  << clean << 1;
    // Only the middle line comes back refused: it alone gets Nack with its prefix as the reply,
    // while its neighbours take their values from the same datagram.
    QTest::newRow("batch with a refused middle line")
        << QByteArray("STATUS 1 0") << int(Fault::Refuse) << -1 << QByteArray() << 0 << false
        << QByteArray("3") << true << module1 << clean
        << QStringList{"STATUS 1 1 0", "STATUS 1 0", "DRIVERFAULTS 1 0x00000000"}
        << QStringList{"", Nack, ""} << 1;
    // The answer comes split over datagrams 150 ms apart. The batch is sent once more, and all
    // three take their values from the whole answer that follows.
    QTest::newRow("batch split over datagrams is sent again")
        << QByteArray("STATUS") << int(Fault::Split) << 1 << QByteArray() << 150 << false
        << QByteArray("3") << true << module1 << clean << moduleReplies << clean << 2;
    QTest::newRow("batch with a stray line is sent again")
        << QByteArray("STATUS") << int(Fault::StrayLine) << 1 << QByteArray("GCP 1") << 0 << false
        << QByteArray("3") << true << module1 << clean << moduleReplies << clean << 2;
    // When a silent batch is given up on, every one of its three requests ends with the timeout
    // text and NetworkError, after four datagrams.
    QTest::newRow("batch given up ends every request")
        << QByteArray("STATUS") << int(Fault::Silence) << -1 << QByteArray() << 0 << false
        << QByteArray("3") << true << module1 << clean
        << QStringList{TimedOut, TimedOut, TimedOut}
        << QStringList{NetworkError, NetworkError, NetworkError} << 4;
    // The middle line is replaced by "GCP 4", which matches no request of the batch. The request
    // at that position takes the line as its reply with the Unknown tag, and nothing is resent.
    QTest::newRow("batch with a line nobody asked for")
        << QByteArray("STATUS 1 0") << int(Fault::ReplaceLine) << -1 << QByteArray("GCP 4") << 0
        << false << QByteArray("3") << true << module1 << clean
        << QStringList{"STATUS 1 1 0", "GCP 4", "DRIVERFAULTS 1 0x00000000"}
        << QStringList{"", Unknown, ""} << 1;
    // The table search takes id 35, not 65, for "GDATA 1 0"; the request
    // at the line's own position still ends, with no reply of its own.
    QTest::newRow("line for another request of the batch")
        << QByteArray("STATUS 1 1") << int(Fault::ReplaceLine) << -1
        << QByteArray("GDATA 1 0 MDN7:MDC3:") << 0 << false << QByteArray("3") << true
        << QList<int>{9, 35} << QStringList{"", ""} << QStringList{"", "GDATA 1 0 MDN7:MDC3:"}
        << QStringList{Unknown, ""} << 1;
    // Two TTexts with the same id in one batch are two requests; each gets "STATUS 1 1 0" and ends
    // once.
    QTest::newRow("same request twice in one batch")
        << noFault << off << 0 << QByteArray() << 0 << false << QByteArray("3") << true
        << QList<int>{9, 9} << QStringList{"", ""} << QStringList{"STATUS 1 1 0", "STATUS 1 1 0"}
        << QStringList{"", ""} << 1;
}

void TestPVentraProtocol::againstTheArray()
{
    QFETCH(QByteArray, faultPrefix);
    QFETCH(int, faultKind);
    QFETCH(int, faultTimes);
    QFETCH(QByteArray, faultText);
    QFETCH(int, faultDelay);
    QFETCH(bool, ack);
    QFETCH(QByteArray, modules);
    QFETCH(bool, batch);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, replies);
    QFETCH(QStringList, tags);
    QFETCH(int, datagrams);

    ArrayRig rig;
    rig.array.setAckPrefix(ack);
    rig.array.setModuleCount(modules);
    // A row with faultTimes 0 leaves the array without any fault.
    if (faultTimes != 0)
        rig.array.addFault(faultPrefix, {Fault::Kind(faultKind), faultTimes, faultDelay, faultText});
    QList<TText *> sent;
    for (int i = 0; i < ids.size(); ++i)
        sent.append(rig.requests.make(ids.at(i), texts.at(i)));

    // The protocol opens its transport itself.
    QVERIFY(!rig.client.isOpen());
    if (batch) {
        QVERIFY(rig.protocol.sendBatch(QList<TTransform *>(sent.cbegin(), sent.cend())));
    } else {
        for (TText *pText : std::as_const(sent))
            QVERIFY(rig.protocol.sendValue(pText));
    }
    // Open now: sending the first request opened the client.
    QVERIFY(rig.client.isOpen());
    QVERIFY(rig.settled());

    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i)->replyText(), replies.at(i));
        QCOMPARE(sent.at(i)->auxText(), tags.at(i));
    }
    QVERIFY(rig.requests.eachAnsweredOnce());
    // Confirms how many datagrams the array received, which counts the resends each fault caused.
    QCOMPARE(rig.array.datagramCount(), datagrams);
}

// order lists, by position, which of the asked lines the array sends. For example {2, 0, 1}
// answers the driver line first, then status, then warning, while every value still has to reach
// its own request.
void TestPVentraProtocol::batchAnsweredInAnyLineOrder_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("tags");

    // Module 1 reports a warning, a driver fault word and its firmware, so
    // that every line tells which request it answers.
    const QList<int> module1 = {9, 12, 15};
    const QString fault = QStringLiteral("STATUS 1 1 0");
    const QString warning = QStringLiteral("STATUS 1 0 1");
    const QString driver = QStringLiteral("DRIVERFAULTS 1 0x00000004");
    const QStringList values = {fault, warning, driver};
    const QStringList clean = {"", "", ""};

    QTest::newRow("in order") << module1 << QList<int>{0, 1, 2} << values << clean;
    QTest::newRow("last two swapped") << module1 << QList<int>{0, 2, 1} << values << clean;
    QTest::newRow("first two swapped") << module1 << QList<int>{1, 0, 2} << values << clean;
    QTest::newRow("first and last swapped") << module1 << QList<int>{2, 1, 0} << values << clean;
    QTest::newRow("turned left") << module1 << QList<int>{1, 2, 0} << values << clean;
    QTest::newRow("turned right") << module1 << QList<int>{2, 0, 1} << values << clean;

    // Seven different commands in one batch: three module lines, firmware, two temperature sensors
    // and the array query.
    const QList<int> wide = {9, 12, 15, 18, 21, 24, 1};
    const QStringList wideValues = {fault, warning, driver, "FW VERSION 1 1.60",
                                    "TEMPERATURE 1 1 40", "TEMPERATURE 1 4 43", "ARRAY 3"};
    QTest::newRow("seven reversed")
        << wide << QList<int>{6, 5, 4, 3, 2, 1, 0} << wideValues << QStringList(7, QString());
    QTest::newRow("seven shuffled")
        << wide << QList<int>{3, 6, 0, 5, 1, 4, 2} << wideValues << QStringList(7, QString());

    // A line given twice in place of another: the request whose line never
    // came still ends, once.
    QTest::newRow("a line twice, one missing")
        << module1 << QList<int>{1, 1, 2} << QStringList{"", warning, driver}
        << QStringList{Unknown, "", ""};
    QTest::newRow("a line twice, out of order")
        << module1 << QList<int>{2, 0, 2} << QStringList{fault, "", driver}
        << QStringList{"", Unknown, ""};
}

// However the array orders the lines of its answer to a batch, each value
// reaches the request that asked for it, and a request sent after the
// batch gets its own answer.
void TestPVentraProtocol::batchAnsweredInAnyLineOrder()
{
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, order);
    QFETCH(QStringList, replies);
    QFETCH(QStringList, tags);

    ArrayRig rig;
    rig.array.module(1).warning = "1";
    rig.array.module(1).driver = "0x00000004";
    rig.array.addFault(QByteArray(), Fault::reordered(order, 1));
    QList<TTransform *> batch;
    for (const int id : std::as_const(ids))
        batch.append(rig.requests.make(id));
    // Made last, so texts keeps the batch's positions 0 to n-1, but sent after the batch. Its "GCP
    // 1" answer must reach it alone, making 2 datagrams in all: one for the batch and one for it.
    TText *pAfter = rig.requests.make(8);
    QVERIFY(rig.protocol.sendBatch(batch));
    QVERIFY(rig.protocol.sendValue(pAfter));
    QVERIFY(rig.settled());

    for (int i = 0; i < ids.size(); ++i) {
        // Position i of texts is the i-th id of the batch, because pAfter was made after all of
        // them.
        const TText *pText = rig.requests.texts.at(size_t(i)).get();
        QCOMPARE(pText->replyText(), replies.at(i));
        QCOMPARE(pText->auxText(), tags.at(i));
    }
    QCOMPARE(pAfter->replyText(), QStringLiteral("GCP 1"));
    QCOMPARE(pAfter->auxText(), QString());
    QVERIFY(rig.requests.eachAnsweredOnce());
    QCOMPARE(rig.array.datagramCount(), 2);
}

// Two requests for the same reply in flight: the first is answered first,
// and a first one that fails does not take the second one's answer.
void TestPVentraProtocol::samePrefixInFlightKeepsItsOrder()
{
    ArrayRig rig;
    // Each of the four tries of the first STATUS request goes unanswered, so it gives up with
    // NetworkError. The second request, with the same prefix, then gets the real answer, and order
    // shows the first ended before the second.
    rig.array.addFault("STATUS", {Fault::Silence, 4});
    TText *pFirst = rig.requests.make(9);
    TText *pSecond = rig.requests.make(9);
    QVERIFY(rig.protocol.sendValue(pFirst));
    QVERIFY(rig.protocol.sendValue(pSecond));
    QVERIFY(rig.settled());
    QCOMPARE(pFirst->auxText(), NetworkError);
    QCOMPARE(pSecond->replyText(), QStringLiteral("STATUS 1 1 0"));
    QCOMPARE(pSecond->auxText(), QString());
    QCOMPARE(rig.requests.order, (QList<const TText *>{pFirst, pSecond}));
    QVERIFY(rig.requests.eachAnsweredOnce());
}

// A line in the answer to one message is never taken for a request of a
// message still queued behind it.
void TestPVentraProtocol::lineOfALaterMessageDoesNotMatch()
{
    ArrayRig rig;
    // Once, the warning line of the batch's answer is replaced with a DRIVERFAULTS line. pDriver,
    // queued behind the batch with that same prefix, must not take it: the line goes to pWarning
    // with Unknown, and pDriver gets the array's own 0x00000000 answer to its own request.
    rig.array.addFault("STATUS 1 0", {Fault::ReplaceLine, 1, 0, "DRIVERFAULTS 1 0x00000001"});
    TText *pStatus = rig.requests.make(9);
    TText *pWarning = rig.requests.make(12);
    TText *pDriver = rig.requests.make(15);
    QVERIFY(rig.protocol.sendBatch({pStatus, pWarning}));
    QVERIFY(rig.protocol.sendValue(pDriver));
    QVERIFY(rig.settled());
    QCOMPARE(pStatus->replyText(), QStringLiteral("STATUS 1 1 0"));
    QCOMPARE(pWarning->replyText(), QStringLiteral("DRIVERFAULTS 1 0x00000001"));
    QCOMPARE(pWarning->auxText(), Unknown);
    QCOMPARE(pDriver->replyText(), QStringLiteral("DRIVERFAULTS 1 0x00000000"));
    QCOMPARE(pDriver->auxText(), QString());
    QVERIFY(rig.requests.eachAnsweredOnce());
}

// Going off line ends at once every request still waiting, in flight or
// queued; on line again the transport is opened.
void TestPVentraProtocol::offlineAnswersEveryRequest()
{
    ArrayRig rig;
    // Every request goes unanswered, so all three are still waiting when the protocol goes off
    // line.
    rig.array.addFault("", {Fault::Silence});
    QSignalSpy online(&rig.protocol, &PProtocol::onlineStateChanged);
    // Going on line opens the client before any request is made and emits
    // onlineStateChanged(true), the first signal seen by the spy.
    QVERIFY(!rig.protocol.onOnlineStateChanged(true));
    QVERIFY(rig.client.isOpen());
    TText *pStatus = rig.requests.make(9);
    TText *pWarning = rig.requests.make(12);
    TText *pDriver = rig.requests.make(15);
    QVERIFY(rig.protocol.sendBatch({pStatus, pWarning}));
    QVERIFY(rig.protocol.sendValue(pDriver));
    // The batch has reached the array and waits for its answer; pDriver is still queued behind it.
    QTRY_COMPARE_WITH_TIMEOUT(rig.array.datagramCount(), 1, Patience);

    // Closes the client and ends all three at once with the timeout text and NetworkError, whether
    // the request was in flight or queued. This emits onlineStateChanged(false) as the second
    // signal.
    rig.protocol.onOnlineStateChanged(false);
    QVERIFY(!rig.client.isOpen());
    for (TText *pText : {pStatus, pWarning, pDriver}) {
        QCOMPARE(pText->auxText(), NetworkError);
        QCOMPARE(pText->replyText(), TimedOut);
    }
    QCOMPARE(rig.protocol.pendingCount(), 0);
    QVERIFY(rig.requests.eachAnsweredOnce());
    QCOMPARE(online.size(), 2);
    QCOMPARE(online.at(0).at(0).toBool(), true);
    QCOMPARE(online.at(1).at(0).toBool(), false);
}

// A transport that keeps no account of its requests: going off line still
// ends every one of them.
void TestPVentraProtocol::offlineAnswersWhatTheTransportCannot()
{
    PVentraProtocol protocol;
    RecordingTransport transport;
    protocol.setInterface(&transport);
    Requests requests;
    // One single request and a two-line batch stay pending with the recording transport, since it
    // never answers. Going off line ends all three with NetworkError, leaving 0 pending.
    QVERIFY(protocol.sendValue(requests.make(1)));
    QVERIFY(protocol.sendBatch({requests.make(2), requests.make(3)}));
    protocol.onOnlineStateChanged(false);
    QVERIFY(requests.eachAnsweredOnce());
    for (const auto &pText : requests.texts)
        QCOMPARE(pText->auxText(), NetworkError);
    QCOMPARE(protocol.pendingCount(), 0);
}

// The TText goes while its request waits: nothing is delivered into it,
// and its neighbours in the batch are answered as usual.
void TestPVentraProtocol::deletedTextWithItsReplyInFlight()
{
    ArrayRig rig;
    // Once, the STATUS answer is held back 100 ms, long enough for the test to delete TTexts after
    // the batch's datagram reaches the array.
    rig.array.addFault("STATUS", {Fault::Late, 1, 100});
    TText *pGone = rig.requests.make(9);
    TText *pKept = rig.requests.make(12);
    TText *pAlone = rig.requests.make(18);
    QVERIFY(rig.protocol.sendBatch({pGone, pKept}));
    QVERIFY(rig.protocol.sendValue(pAlone));
    QTRY_COMPARE_WITH_TIMEOUT(rig.array.datagramCount(), 1, Patience);
    // pGone is deleted while its batch answer is in flight, and pAlone while it is still queued.
    // The replyValueReady connections go with them, and eachAnsweredOnce then checks only pKept.
    rig.requests.remove(pGone);
    rig.requests.remove(pAlone);
    QVERIFY(rig.settled());
    QCOMPARE(pKept->replyText(), QStringLiteral("STATUS 1 0 0"));
    QVERIFY(rig.requests.eachAnsweredOnce());
}

// The array chassis of a design, pointed at the simulator through its
// control port, reaches it over its own transport.
void TestPVentraProtocol::chassisTalksToTheArray()
{
    SimulatedVentraArray array;
    auto pChassis = std::make_unique<HChassis>(QStringLiteral("Kestrel"));
    // The array's UDP port is passed to the chassis through serialPortNumber.
    NodeProperties::read(*pChassis, {"title=Ventra", "label=Array", "ipAddress=127.0.0.1",
                                     "serialPortNumber=" + QString::number(array.port())});
    // After parsing, the chassis has a PVentraProtocol and a UDP client transport owned by that
    // protocol.
    QVERIFY(pChassis->finishParsing());
    pChassis->setOnline(true);
    auto *pProtocol = qobject_cast<PVentraProtocol *>(pChassis->protocol());
    QVERIFY(pProtocol);
    QVERIFY(pChassis->transport());
    QCOMPARE(pChassis->transport()->typeName(), QStringLiteral("UDPClient Interface"));
    QCOMPARE(pChassis->transport()->owner(), pProtocol);
    // Called directly so the protocol opens its transport before the first request, the same way
    // offlineAnswersEveryRequest does.
    pProtocol->onOnlineStateChanged(true);

    Requests requests;
    TText *pQuery = requests.make(1);
    QVERIFY(pProtocol->sendValue(pQuery));
    // Waits until the ARRAY query has been answered once. With no module count set, the simulator
    // answers "ARRAY 3".
    QTRY_COMPARE_WITH_TIMEOUT(requests.answers.value(pQuery), 1, Patience);
    QCOMPARE(pQuery->replyText(), QStringLiteral("ARRAY 3"));
    QCOMPARE(pQuery->auxText(), QString());

    // The chassis is destroyed while the array is still alive. Delivering the pending
    // DeferredDelete events then runs any deleteLater calls posted during that teardown before the
    // test ends.
    pChassis.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VR_TEST_MAIN(TestPVentraProtocol)
#include "tst_pventraprotocol.moc"
