#include "VrTest.h"

#include "comms/ITcpReader.h"

#include <QHostAddress>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr int Patience = 8000;

// A reader on one end of a loopback connection, the other end at hand to
// write what the device sends.
struct ReaderRig
{
    QTcpServer server;
    QTcpSocket socket;
    QTcpSocket *pPeer = nullptr;
    QList<QByteArray> replies;
    QSemaphore replySemaphore;
    ITcpReader reader{&replies, &replySemaphore};

    bool connect()
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!socket.waitForConnected(Patience) || !server.waitForNewConnection(Patience))
            return false;
        pPeer = server.nextPendingConnection();
        reader.attach(&socket);
        return pPeer != nullptr;
    }

    // Takes every waiting reply, as the dispatcher does on its tick, and
    // answers the lines they held: lines read together stay one reply.
    int drain()
    {
        int lines = 0;
        while (replySemaphore.tryAcquire())
            lines += int(replies.takeFirst().count('\r')) + 1;
        return lines;
    }
};

} // namespace

class TestITcpReader : public QObject
{
    Q_OBJECT

private slots:
    void burstIsHandedOnAtTheListsPace();
};

// A burst of far more replies than the list holds is handed on the list's
// bound at a time: each share fills what the dispatcher has taken, no
// more, and the rest is announced for a later turn.
void TestITcpReader::burstIsHandedOnAtTheListsPace()
{
    ReaderRig rig;
    QVERIFY(rig.connect());
    constexpr int Lines = 3 * ITcpReader::MaxWaitingReplies + 10;
    QByteArray burst;
    for (int i = 0; i < Lines; ++i)
        burst += "GA\"Gain\">1=" + QByteArray::number(i) + '\r';
    rig.pPeer->write(burst);
    rig.pPeer->flush();
    QTRY_VERIFY_WITH_TIMEOUT(rig.socket.bytesAvailable() >= burst.size(), Patience);

    QSignalSpy due(&rig.reader, &ITcpReader::readDue);
    QList<int> shares;
    rig.reader.readShare();
    shares << rig.drain();
    int total = shares.last();
    while (total < Lines) {
        // Each share comes on a later turn of the event loop.
        const qsizetype before = due.size();
        QVERIFY2(due.wait(Patience) || due.size() > before, "the reader to announce the rest");
        rig.reader.readShare();
        shares << rig.drain();
        total += shares.last();
        QVERIFY(shares.size() <= Lines);
    }
    QCOMPARE(shares, (QList<int>{ITcpReader::MaxWaitingReplies, ITcpReader::MaxWaitingReplies,
                                 ITcpReader::MaxWaitingReplies, 10}));

    // A full list that is not taken holds the rest back: the share after
    // it hands on nothing more and looks again at the dispatcher's pace.
    for (int i = 0; i < Lines; ++i)
        rig.pPeer->write("GA\"Gain\">1=" + QByteArray::number(i) + '\r');
    rig.pPeer->flush();
    QTRY_VERIFY_WITH_TIMEOUT(rig.socket.bytesAvailable() > 0, Patience);
    rig.reader.readShare();
    QCOMPARE(rig.reader.waitingReplies(), ITcpReader::MaxWaitingReplies);
    rig.reader.readShare();
    QCOMPARE(rig.reader.waitingReplies(), ITcpReader::MaxWaitingReplies);
    QVERIFY(due.wait(Patience));
    QCOMPARE(rig.reader.waitingReplies(), ITcpReader::MaxWaitingReplies);
    QCOMPARE(rig.drain(), ITcpReader::MaxWaitingReplies);
}

VR_TEST_MAIN(TestITcpReader)
#include "tst_itcpreader.moc"
