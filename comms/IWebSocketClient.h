#pragma once

#include <QAbstractSocket>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketProtocol>

#include <functional>
#include <memory>

class QTcpSocket;

// The WebSocket feed of one ARX amplifier, "ws://" + host + "/socket.io",
// over which the amplifier pushes its meter readings. Every text frame goes
// to two listeners, the ARX protocol's handler first and then the meter
// repository's; the client knows nothing of the frames' contents.
//
// Connected means an open socket: the flag is set when the handshake is
// done and cleared by every close, disconnection or failure. Frames and
// messages above MaxFrameBytes close the connection instead of being read.
//
// Only socket.io event frames ("42[\"name\",...]") wait for a later turn of
// the event loop; other frames (handshake, ping, anything else) are passed
// on at once, as they come. A waiting event frame is replaced by a newer one
// of the same event name, found by its name: an amplifier that sends faster
// than the frames can be read costs the GUI thread one frame of each event,
// the newest, and the others are dropped unread. At most MaxWaitingEvents
// events wait; a frame of yet another event is dropped.
//
// A flood must not hold the GUI thread: the socket reads at most
// ReadChunkBytes a turn, and the waiting frames are passed on at most
// MaxFramesPerTurn or MaxDeliveryMs a turn; the rest wait for the next.
// A disconnection first passes on what one turn takes of the waiting
// frames; the listeners forget the rest with the connection anyway.
class IWebSocketClient : public QObject
{
    Q_OBJECT

public:
    using MessageHandler = std::function<void(const QString &message)>;

    static constexpr quint64 MaxFrameBytes = 1024 * 1024;
    static constexpr qint64 ReadChunkBytes = 64 * 1024;
    static constexpr int MaxWaitingEvents = 64;
    static constexpr int MaxFramesPerTurn = 16;
    static constexpr int MaxDeliveryMs = 20;

    explicit IWebSocketClient(QObject *parent = nullptr);
    ~IWebSocketClient() override;

    // Opens the feed of the host. An address that names no host opens
    // nothing and leaves the client closed.
    void connectToHost(const QString &host);
    // Closes with the normal close code.
    void close();
    // Closes and opens the last URL again.
    void reconnect();

    QUrl url() const { return m_url; }
    bool isConnected() const;
    bool isOpenRequested() const { return m_openRequested; }
    QAbstractSocket::SocketState socketState() const;

    void setProtocolMessageHandler(MessageHandler handler);
    void setProtocolErrorHandler(MessageHandler handler);
    void setModelMessageHandler(MessageHandler handler);
    void setModelErrorHandler(MessageHandler handler);

    // One text frame: the protocol's handler first, then the model's; at
    // once, past the frames waiting.
    void deliverMessage(const QString &message);

    // The event frames waiting to be passed on, one per event.
    int waitingCount() const { return int(m_waitingOrder.size()); }
    // Frames of events dropped since the client was made, because
    // MaxWaitingEvents others were waiting.
    qint64 droppedCount() const { return m_dropped; }

signals:
    void websocketDisconnected();

public slots:
    void onConnected();
    void onMesssageReceived(const QString &message);
    void onStateChanged(QAbstractSocket::SocketState state);
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onPong(quint64 elapsedTime, const QByteArray &payload);

private:
    // The event of a socket.io event frame, by which a newer frame replaces
    // a waiting one; null for a frame that is no event.
    static QString replacementKey(const QString &message);
    // Passes waiting frames on, as many as one turn allows.
    void deliverWaiting();
    void postDelivery();

    void open();
    // Has the socket just opened read at most ReadChunkBytes of new data a
    // turn.
    void limitReading();
    // Made at the first open: a socket loads the TLS libraries, and most
    // chassis never open their feed.
    QWebSocket &socket();

    int m_missedPongs = 0;
    std::unique_ptr<QWebSocket> m_pSocket;
    QPointer<QTcpSocket> m_pTcpSocket;
    QUrl m_url;
    bool m_connected = false;
    bool m_openRequested = false;
    MessageHandler m_protocolMessageHandler;
    MessageHandler m_protocolErrorHandler;
    MessageHandler m_modelMessageHandler;
    MessageHandler m_modelErrorHandler;
    // The newest waiting frame of each event, and the events in the order
    // their first waiting frame came.
    QHash<QString, QString> m_waiting;
    QList<QString> m_waitingOrder;
    qint64 m_dropped = 0;
    bool m_deliveryPosted = false;
};
