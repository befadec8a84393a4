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
// the time-out: a slow but healthy device answers a second later. So every
// write is kept until its answer comes or can no longer be expected, and
// each answer is paired with what it answers. A text answers the write
// whose expected reply it begins with (and ends the wait of every write
// before it); an acknowledge or refusal byte answers the oldest write. Text
// lines always reach the owner, which routes them by their content,
// whenever they come and whatever is awaited then.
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

    struct Unanswered
    {
        QByteArray data;
        QByteArray expectedReply;
        int type = IInterface::SendNoReply;
        int timeoutMs = 0;
        qint64 writtenMs = 0;
        quint64 messageId = 0;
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
    Verdict answerText(const QByteArray &line);
    // Whether a reply line answers a write that expects the text.
    static bool answers(const QByteArray &line, const QByteArray &expected);
    void deliverLines(const QByteArray &text);
    void handleFailure(bool timedOut);
    void noteWritten(quint64 messageId);
    // Keeps the write until its answer comes, the oldest giving way at the
    // bound.
    void remember(const Unanswered &entry);
    void measure(qint64 answerMs);
    // Whether the answer to the write can no longer be expected.
    bool isOverdue(const Unanswered &entry, qint64 now) const;
    void forgetOld();
    bool isCurrent(const Unanswered &entry) const;

    bool m_subscribed = false;
    QList<Unanswered> m_unanswered;
    QElapsedTimer m_clock;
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
