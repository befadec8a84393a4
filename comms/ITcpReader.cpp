#include "comms/ITcpReader.h"

#include <QSemaphore>
#include <QTcpSocket>

namespace {

constexpr char AckByte = 0x06;
constexpr char NakByte = 0x15;

bool isAckOrNakOnly(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    for (const char c : bytes) {
        if (c != AckByte && c != NakByte)
            return false;
    }
    return true;
}

} // namespace

ITcpReader::ITcpReader(QList<QByteArray> *pReplies, QSemaphore *pReplySemaphore, QObject *parent)
    : QObject(parent)
    , m_pReplies(pReplies)
    , m_pReplySemaphore(pReplySemaphore)
{
    m_tailTimer.setSingleShot(true);
    m_tailTimer.setInterval(TailFlushMs);
    connect(&m_tailTimer, &QTimer::timeout, this, &ITcpReader::flushTail);
    m_resumeTimer.setSingleShot(true);
    m_resumeTimer.setInterval(ResumeIntervalMs);
    connect(&m_resumeTimer, &QTimer::timeout, this, &ITcpReader::readDue);
}

void ITcpReader::attach(QTcpSocket *pSocket)
{
    m_pSocket = pSocket;
    // The socket takes no more from the kernel than a turn reads; the rest
    // stays there, and TCP's flow control slows the device down.
    if (pSocket)
        pSocket->setReadBufferSize(ReadChunkBytes);
    reset();
}

void ITcpReader::reset()
{
    m_pending.clear();
    m_skippingLine = false;
    m_dueBytes = 0;
    m_tailTimer.stop();
    m_resumeTimer.stop();
}

int ITcpReader::waitingReplies()
{
    while (m_weights.size() > m_pReplies->size())
        m_waiting -= m_weights.takeFirst();
    return m_waiting;
}

void ITcpReader::readShare()
{
    m_resumeTimer.stop();
    if (!m_pSocket)
        return;
    const int room = MaxWaitingReplies - waitingReplies();
    if (room <= 0) {
        // The dispatcher takes replies on its tick.
        m_resumeTimer.start();
        return;
    }
    const QPointer<QTcpSocket> pSocket = m_pSocket;
    // Framed lines that wait go first; only then is more read.
    if (!hasBlockReady()) {
        readChunk();
        if (m_pSocket != pSocket)
            return; // a listener closed the connection
    }
    handOn(room, true);
    if (m_pSocket == pSocket)
        scheduleRest();
}

void ITcpReader::readChunk()
{
    QByteArray bytes = m_pSocket->read(ReadChunkBytes);
    if (bytes.isEmpty())
        return;
    if (m_skippingLine) {
        const qsizetype end = bytes.indexOf('\r');
        if (end < 0)
            return;
        bytes.remove(0, end + 1);
        m_skippingLine = false;
    }
    const qsizetype tailStart = m_pending.lastIndexOf('\r') + 1;
    m_pending.append(bytes);
    // The line under way, longer than a line may be, is dropped; whether its
    // end came with these bytes or not.
    const qsizetype end = m_pending.indexOf('\r', tailStart);
    if ((end < 0 ? m_pending.size() : end) - tailStart <= MaxTailBytes)
        return;
    m_warnings.warn(QStringLiteral("Received line too long, dropped"));
    if (end < 0) {
        m_pending.truncate(tailStart);
        m_skippingLine = true;
    } else {
        m_pending.remove(tailStart, end + 1 - tailStart);
    }
    m_dueBytes = qMin(m_dueBytes, tailStart);
}

bool ITcpReader::hasBlockReady() const
{
    if (m_pending.isEmpty())
        return false;
    return m_dueBytes > 0 || m_pending.contains('\r') || isAckOrNakOnly(m_pending);
}

QByteArray ITcpReader::takeBlock(int room)
{
    // Whole lines, and the tail when it is due or is a lone acknowledge or
    // refusal.
    qsizetype end = qMax(m_pending.lastIndexOf('\r') + 1, m_dueBytes);
    if (end == 0 && isAckOrNakOnly(m_pending))
        end = m_pending.size();
    // A block is cut after its room-th line end or ";", as if the bytes
    // had come in two reads; its replies and their lines are no more than
    // the separators it holds.
    int separators = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = m_pending.at(i);
        if ((c == '\r' || c == ';') && ++separators == room) {
            end = i + 1;
            break;
        }
    }
    m_dueBytes = qMax<qsizetype>(0, m_dueBytes - end);
    const QByteArray block = m_pending.left(end);
    m_pending.remove(0, end);
    return block;
}

bool ITcpReader::handOn(int room, bool announce)
{
    QByteArray block = takeBlock(room);
    // The tail waits for its line end from its first byte on.
    if (m_pending.isEmpty() || m_pending.contains('\r'))
        m_tailTimer.stop();
    else if (!m_tailTimer.isActive())
        m_tailTimer.start();

    if (block.endsWith('\r'))
        block.chop(1);
    if (block.endsWith(';'))
        block.chop(1);
    if (block.isEmpty())
        return false;
    // Only what is framed is an answer: bytes of a line that is too long,
    // or of a tail still waiting for its end, tell nothing of the device.
    emit heard();
    emit linesFramed(block);
    const QList<QByteArray> pieces = block.split(';');
    for (const QByteArray &piece : pieces) {
        const int lines = 1 + int(piece.count('\r'));
        m_pReplies->append(piece);
        m_weights.append(lines);
        m_waiting += lines;
        m_pReplySemaphore->release();
    }
    emit repliesQueued(announce);
    return true;
}

void ITcpReader::scheduleRest()
{
    if (!hasBlockReady() && m_pSocket->bytesAvailable() <= 0)
        return;
    if (waitingReplies() >= MaxWaitingReplies) {
        m_resumeTimer.start();
        return;
    }
    if (m_sharePosted)
        return;
    m_sharePosted = true;
    QMetaObject::invokeMethod(this, &ITcpReader::onShareDue, Qt::QueuedConnection);
}

void ITcpReader::onShareDue()
{
    m_sharePosted = false;
    emit readDue();
}

void ITcpReader::flushTail()
{
    if (m_pending.isEmpty())
        return;
    // Bytes left unread may hold the rest of the line: they are read first,
    // and the tail waits on.
    if (m_pSocket && m_pSocket->bytesAvailable() > 0) {
        m_tailTimer.start();
        emit readDue();
        return;
    }
    m_dueBytes = m_pending.size();
    // The lines before the tail, and it, as room allows; the rest follows.
    emit readDue();
}

void ITcpReader::takeOverdue()
{
    if (m_pending.isEmpty() || !m_pSocket)
        return;
    m_dueBytes = m_pending.size();
    const int room = MaxWaitingReplies - waitingReplies();
    if (room > 0)
        handOn(room, false);
}
