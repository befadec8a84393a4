#pragma once

#include "comms/IMessageDispatcher.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

// The message dispatcher of a TCP client. It takes the queued messages one
// at a time, has the client write each one, checks the reply and hands the
// reply lines to the owner protocol; a failed message is written at most
// three times in all.
//
// A device answers its commands in order, each once, but not always within
// the time-out, and not always at all: a slow but healthy device answers a
// second later, and a line may lose an answer. So every write is kept
// until its answer comes or can no longer be expected, and each answer is
// paired with what it answers. A text answers the write whose expected
// reply it begins with and whose answer may still come (and ends the wait
// of every write before it); an acknowledge or refusal byte answers the
// oldest write whose answer may still come. So the answer to a message
// written again, after its first answer was lost, is measured from the
// write it answers, and a lost answer does not make a prompt device look
// late. Once a message is answered, its other writes are awaited only so
// that their own answers, from a late device, are not taken for another
// message's. Text lines always reach the owner, which routes them by
// their content, whenever they come and whatever is awaited then, each
// with the tag of the message it answers.
//
// The owner hears of every message whose answer can no longer be
// expected: a later one was answered first, its time is up, or a refusal
// came that may be its own but cannot be paired for certain.
//
// How late the device answers is measured on the connection. While it
// answers within the time-out, a message that times out is written again,
// three attempts in all. Once its answers are seen to come later than
// that, a message that times out is not written again while its answer may
// still come; the dispatcher goes on to the next one. A message that is
// not safe to repeat is never written again.
class ITcpClientThread : public IMessageDispatcher
{
    Q_OBJECT

public:
    static constexpr int MaxResends = 2;
    static constexpr char AckByte = 0x06;
    static constexpr char NakByte = 0x15;

    explicit ITcpClientThread(QObject *parent = nullptr);
    ~ITcpClientThread() override;

    void setSubscribed(bool subscribed);
    bool isSubscribed() const { return m_subscribed; }
    // Writes whose message's answer is still awaited.
    int awaitedAnswers() const;
    // Answers are seen to come later than the message's time-out.
    bool isDeviceLate() const;
    // A write past the queue (the line probe) will be answered like any.
    void noteDirectWrite(const QByteArray &bytes);

signals:
    // One failed attempt of the message; the client counts them.
    void messageError(const QByteArray &bytes);
    // Asks the client to write; it reports the bytes written back through
    // bytesWritten, so this must be a direct connection.
    void sendMessage(const QByteArray &bytes, uint &bytesWritten);
    // The current message's time-out has passed without a reply: the
    // client queues what it holds of an unterminated line before the
    // message is given up. Must be a direct connection.
    void replyOverdue();

public slots:
    void onStartMessageProcessing();
    void onQuitMessageProcessing();
    void onReplyReady();
    void onDispatch();

protected:
    // Replies waiting are work too: a late answer comes when nothing is
    // awaited any more.
    bool hasWork() const override;

private:
    // What one reply did to the current message.
    enum class Verdict { None, Passed, Failed };

    // A message written and not yet answered.
    struct Unanswered
    {
        QByteArray data;
        QByteArray expectedReply;
        int type = IInterface::SendNoReply;
        int timeoutMs = 0;
        qint64 writtenMs = 0;
        quint64 messageId = 0;
        quint64 tag = 0;
        // The message was answered: the write waits for its own answer
        // only so that it is not taken for another's.
        bool answered = false;
        // The owner was told the message's answer can no longer be expected.
        bool givenUp = false;
        bool settled() const { return answered || givenUp; }
    };
    // Bounds the list when a device leaves answers out.
    static constexpr int MaxUnanswered = 64;
    // A write unanswered this long is forgotten, whatever was measured.
    static constexpr qint64 ForgetAfterMs = 30000;

    void step();
    void clear();
    void takeNextMessage();
    void write();
    void checkReplies();
    // Pairs each queued reply and settles the current message when one
    // answers it; false when the connection went meanwhile.
    bool takeReplies(bool *pAnswered);
    Verdict takeAnswer(const QByteArray &reply);
    Verdict answerByte(char byte);
    // Pairs a text line; *pTag is the tag of the message it answers.
    Verdict answerText(const QByteArray &line, quint64 *pTag);
    // Whether a reply line answers a write that expects the text.
    static bool answers(const QByteArray &line, const QByteArray &expected);
    void handleFailure(bool timedOut);
    void noteWritten(quint64 messageId);
    // Keeps the write until its answer comes, the oldest giving way at the
    // bound.
    void remember(const Unanswered &entry);
    // Takes the first count writes off the list: their answers will not
    // come.
    void dropFirst(qsizetype count);
    // Tells the owner once that the message's answer can no longer be
    // expected.
    void giveUp(Unanswered &entry);
    void settle(quint64 messageId);
    // Which write of the message at index an answer that comes now answers.
    qsizetype answeredWrite(qsizetype index, qint64 now) const;
    // Pairs the answer with the write at index.
    void takeAnswered(qsizetype index, qint64 now);
    // Whether the writes before index are only those of messages already
    // answered.
    bool isLeftOver(qsizetype index) const;
    void measure(qint64 answerMs);
    // Whether the answer to the write can no longer be expected.
    bool isOverdue(const Unanswered &entry, qint64 now) const;
    qint64 overdueAt(const Unanswered &entry) const;
    // Gives up what is overdue and forgets what is old; then waits for the
    // next entry to fall due.
    void sweep();
    void armSweep();
    bool isCurrent(const Unanswered &entry) const;

    bool m_subscribed = false;
    QList<Unanswered> m_unanswered;
    QElapsedTimer m_clock;
    // Fires when the oldest answer still awaited falls due.
    QTimer m_sweepTimer;
    // The current message, and the next one's.
    quint64 m_currentId = 0;
    quint64 m_nextId = 1;
    // How late the device answers, as measured on this connection; -1
    // before the first answer.
    int m_answerMs = -1;
    // Each acknowledge and refusal byte since the last text answer found
    // the write it answers; a refusal is reported only then.
    bool m_pairingCertain = true;
};
