#pragma once

#include "comms/IHostProbe.h"
#include "comms/IInterface.h"
#include "comms/ITcpLiveness.h"
#include "comms/ITcpReader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSemaphore>
#include <QTimer>

class ITcpClientThread;
class QTcpSocket;

// The TCP transport of a VDS device: one connection to the device's control
// port that it restores by itself, a dispatcher that writes the queued
// messages and checks their replies, and a check that probes the line when
// it has been silent for long.
//
// Incoming bytes are framed into replies by ITcpReader, a bounded share per
// turn of the event loop, so that a device that floods its connection
// holds neither the GUI thread nor the memory.
//
// Whether the device behind the connection answers is judged by
// ITcpLiveness: a connection is in use at once and counts as connected once
// its device has answered on it; a line silent for long is probed, and the
// connection is renewed when MaxSendFailures questions in a row went
// unanswered. The owner that was told its device went offline hears when
// it is back.
//
// Everything runs on the thread that made the client. The dispatcher's own
// thread is started but stays idle; destroying the client ends it.
class ITcpClient : public IInterface, private ITcpLiveness::Line
{
    Q_OBJECT

public:
    enum ConnectionState {
        Idle = 0,
        Connecting = 1,
        Running = 2,
        Reconnecting = 3,
        Resetting = 4,
    };

    static constexpr int RetryIntervalMs = 1500;
    static constexpr int RetryConnectWaitMs = 30;
    static constexpr int HostStatusIntervalMs = ITcpLiveness::QuietIntervalMs;
    static constexpr int MaxSendFailures = ITcpLiveness::MaxFailuresInARow;
    // How long close() lets pending bytes drain before it aborts. It blocks
    // the GUI thread, so it stays short: a device whose application hangs
    // with TCP open would otherwise freeze the program for the whole wait.
    static constexpr int DisconnectWaitMs = 500;
    // How long an unterminated tail waits for the rest of its line. A
    // message that waits for its reply does not wait that long: at its
    // time-out the dispatcher takes the tail as the reply.
    static constexpr int TailFlushMs = ITcpReader::TailFlushMs;
    static constexpr int MaxTailBytes = ITcpReader::MaxTailBytes;

    explicit ITcpClient(QObject *parent = nullptr);
    ~ITcpClient() override;

    bool open() override;
    bool close() override;
    void startConnection() override;
    void stopConnection() override;
    int send(const char *data, int length, int messageType, const char *expectedReply,
             int timeoutMs) override;
    // A message with a key replaces the unsent one of the same key: a
    // device slower than its operator gets the latest value, not every one
    // on the way. It takes the old one's place in the queue, unless a
    // message of the same parameter was queued after that one: then it
    // goes last, so the operator's last command is the device's last value.
    int queueMessage(const Message &message) override;
    bool waitForWrite(int ms) override;
    QString stateText() const override;
    void dump() const override;
    QString typeName() const override;
    QString address() const override;
    void setAddress(const QHostAddress &address) override;
    void setPort(int port) override;
    int connectionState() const override;
    void setOwner(PProtocol *pOwner) override;
    bool hasSubscriptionState() const override;
    void notifyOwner() override;
    bool isSubscribed() const override;
    void setSubscribed(bool subscribed) override;
    void startHostStatusTimer() override;
    int failureCount() const override { return m_liveness.failures(); }
    // Shared by every connection to the same address and port.
    void offerProbe(const QByteArray &command) override;
    // Connected, or running and the device not found silent: the owner's
    // messages go out, whether or not the device has answered yet.
    bool carriesRequests() const override;

    int port() const { return m_port; }
    // The socket of the current connection; null while closed.
    QTcpSocket *socket() const { return m_pTcpSocket; }
    ITcpClientThread *dispatcher() const { return m_pDispatcher; }

    // Takes ownership of the probe used by the silence check.
    void setHostProbe(IHostProbe *pProbe) { m_liveness.setHostProbe(pProbe); }
    IHostProbe *hostProbe() const { return m_liveness.hostProbe(); }
    // How long the line may be silent before it is checked.
    void setHostStatusInterval(int ms) { m_liveness.setQuietInterval(ms); }
    // How long an unterminated tail waits for its line end.
    void setTailFlushInterval(int ms) { m_reader.setTailFlushInterval(ms); }
    // What frames the replies.
    ITcpReader *reader() { return &m_reader; }
    // The reply list, for a look at how long it grows.
    const QList<QByteArray> &replies() const { return m_replies; }
    // Messages queued and not yet taken by the dispatcher.
    int queuedMessages() const { return int(m_queue.size()); }

    // The timers, for a look at their settings.
    const QTimer *retryTimer() const { return &m_retryTimer; }
    const QTimer *hostStatusTimer() const { return m_liveness.quietTimer(); }
    // How the device behind the connection is judged.
    ITcpLiveness *liveness() { return &m_liveness; }
    const ITcpLiveness *liveness() const { return &m_liveness; }
    // True while a connection is up but its device has not answered on it
    // yet, or has left a probe unanswered; meanwhile the client does not
    // count as connected.
    bool isAwaitingAnswer() const { return m_liveness.isAwaitingAnswer(); }

    // True when the command word of the message is "GL", a level-list
    // request.
    static bool isLevelRequest(const QByteArray &bytes);

signals:
    void startMessageProcessing();
    void quitMessageProcessing();
    void replyReady();
    // A message was queued; wakes the dispatcher's tick.
    void messageQueued();
    // The first connection after open is up (not sent after a reconnect).
    void connectionActive();

public slots:
    void onConnected();
    void onDisconnected();
    void retry();
    void dataReady();
    void error(QAbstractSocket::SocketError socketError);
    void stateChanged(QAbstractSocket::SocketState socketState);
    void onMessageSendError(const QByteArray &bytes);
    void onSendMessage(const QByteArray &bytes, uint &bytesWritten);
    // The dispatcher is about to give a reply up: an unterminated tail that
    // came within the time-out is taken as the reply.
    void onReplyOverdue();

private:
    void step();
    void enterRunning(bool firstConnection);
    void leaveRunning(ConnectionState next);
    // Gives up a connection that no longer answers: stop the dispatcher,
    // drop the socket and start over.
    void resetConnection();
    void finishReset();
    void clearSubscription();
    qsizetype indexOfKey(const QByteArray &key) const;
    bool isParameterQueuedAfter(qsizetype index, const QByteArray &parameter) const;
    qint64 writeNow(const QByteArray &bytes);
    // Written past the queue, and noted with the dispatcher for its answer.
    qint64 writeDirect(const QByteArray &bytes);
    void onRepliesQueued(bool announce);
    // The liveness's verdicts.
    void onDeviceAnswered();
    void onDeviceSilent();
    void releaseSocket();

    // ITcpLiveness::Line
    bool writeProbe(const QByteArray &probe) override;
    bool isAskingDevice() const override;
    QString hostAddress() const override { return address(); }
    QByteArray boundGet() const override;
    // "address:port".
    QString endpoint() const;

    QTcpSocket *m_pTcpSocket = nullptr;
    QHostAddress m_address;
    int m_port = 0;
    int m_lastError = -1;
    int m_socketState = QAbstractSocket::UnconnectedState;
    int m_connectionState = Idle;
    QTimer m_retryTimer;
    ITcpClientThread *m_pDispatcher = nullptr;
    QList<Message> m_queue;
    QSemaphore m_queueSemaphore;
    QList<QByteArray> m_replies;
    QSemaphore m_replySemaphore;
    bool m_subscribed = false;
    bool m_hasSubscriptionState = false;
    ITcpLiveness m_liveness;
    ITcpReader m_reader;
    // The owner was told its device went offline and has not heard since
    // that it is back.
    bool m_ownerToldOffline = false;
};
