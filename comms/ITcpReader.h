#pragma once

#include "comms/UWarningBound.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSemaphore;
class QTcpSocket;

// Reads what the device sends on a TCP client's connection and frames it
// into the client's reply list, which the dispatcher empties.
//
// Bytes are framed at carriage returns: TCP keeps no write boundaries, so
// an unterminated tail waits for the rest of its line (or is handed on
// after a short while), and a lone acknowledge or refusal byte counts as a
// whole reply. A block of framed lines is split at ";" into replies.
//
// A device may send faster than the program takes its replies in, and a
// flood must not hold the GUI thread nor fill the memory. So the socket
// holds at most ReadChunkBytes, a turn of the event loop reads at most that
// much from it, and the reply list holds at most MaxWaitingReplies replies
// and lines; the rest of a turn's bytes wait for a later turn. Nothing is
// dropped: while the list is full nothing more is read, and the kernel's
// flow control holds the device back. A healthy device's burst is only
// delayed by a few dispatcher ticks, and a flooding device gets no more of
// the program's time than that pace allows.
class ITcpReader : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 ReadChunkBytes = 16 * 1024;
    static constexpr int MaxWaitingReplies = 64;
    // How long an unterminated tail waits for the rest of its line.
    static constexpr int TailFlushMs = 200;
    static constexpr int MaxTailBytes = 64 * 1024;
    // How soon a full reply list is looked at again: the dispatcher's tick.
    static constexpr int ResumeIntervalMs = 10;

    // The reply list and the semaphore that counts it are the client's.
    ITcpReader(QList<QByteArray> *pReplies, QSemaphore *pReplySemaphore,
               QObject *parent = nullptr);

    // Reads the socket from now on (null: none); what was read before and
    // not handed on is forgotten.
    void attach(QTcpSocket *pSocket);
    // Forgets what was read and not handed on.
    void reset();
    // One turn's share: reads at most ReadChunkBytes and hands on as many
    // replies as the list has room for. What is left is announced for a
    // later turn through readDue().
    void readShare();
    // The dispatcher is about to give a reply up: what was framed, and an
    // unterminated tail that came within the time-out, join the list now,
    // without a replyReady.
    void takeOverdue();
    void setTailFlushInterval(int ms) { m_tailTimer.setInterval(ms); }

    // Replies and lines in the list, counted as the dispatcher sees them.
    int waitingReplies();
    // Bytes read from the socket and not yet handed on.
    qint64 heldBytes() const { return m_pending.size(); }

signals:
    // The device answered: whole lines, an acknowledge or a refusal, or a
    // tail taken as a reply, were framed.
    void heard();
    // Reply lines were framed, separated by carriage returns or ";"; sent
    // before they join the list.
    void linesFramed(const QByteArray &lines);
    // Replies joined the list; with announce, the dispatcher is to hear of
    // them.
    void repliesQueued(bool announce);
    // Bytes or framed lines wait for a later turn; the client calls
    // readShare() when it may read.
    void readDue();

private:
    void readChunk();
    // Hands on at most room replies and lines of what is framed; false when
    // there was nothing to hand on.
    bool handOn(int room, bool announce);
    QByteArray takeBlock(int room);
    bool hasBlockReady() const;
    void scheduleRest();
    void flushTail();
    void onShareDue();

    QList<QByteArray> *m_pReplies = nullptr;
    QSemaphore *m_pReplySemaphore = nullptr;
    QPointer<QTcpSocket> m_pSocket;
    // Read and not yet handed on: whole lines, then the unterminated tail.
    QByteArray m_pending;
    // An overlong line was cut; its rest is skipped up to its end.
    bool m_skippingLine = false;
    // The first bytes of m_pending that go on as they stand, line end or
    // not: a tail whose time is up.
    qsizetype m_dueBytes = 0;
    QTimer m_tailTimer;
    QTimer m_resumeTimer;
    bool m_sharePosted = false;
    // The lines of each reply in the list, oldest first, and their sum:
    // the dispatcher takes replies from the front or empties the list.
    QList<int> m_weights;
    int m_waiting = 0;
    // A device may send nothing but overlong lines.
    UWarningBound m_warnings;
};
