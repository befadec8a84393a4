#pragma once

#include "amplifiers/ArxFeedReopener.h"
#include "amplifiers/ArxWebSocketModel.h"
#include "comms/UWarningBound.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class IWebSocketClient;

// The meter model of one ARX amplifier, fed by the chassis's WebSocket
// client: every frame that fills the whole model is announced with
// audioModelUpdate; a disconnection empties the model and is announced with
// websocketDisconnect. A feed that sends no meters for SilenceMs while its
// socket stays open empties the model too, announced with feedStalled: the
// levels last shown are no longer the amplifier's. Every chassis holds one;
// only an ARX chassis attaches its client.
//
// Once connectWebSocketIfClosed has been called (the chassis online), a
// feed that closes, fails or stalls is opened again, as ArxFeedReopener
// paces it, until closeWebSocket; the first frame of the new feed lights
// the meters again.
class ArxModelRepository : public QObject
{
    Q_OBJECT

public:
    explicit ArxModelRepository(QObject *parent = nullptr);
    // Takes its handlers off the client, which may outlive it.
    ~ArxModelRepository() override;

    // Keeps the client (borrowed) and listens to its frames and its
    // disconnection. Attaching the same client again changes nothing.
    void attachWebSocket(IWebSocketClient *pClient);
    IWebSocketClient *webSocket() const;

    // Reopens the attached client unless it is connected, and keeps it
    // open from now on.
    void connectWebSocketIfClosed();
    // Closes the client and keeps it closed.
    void closeWebSocket();
    // Reopens the attached client, whatever its state; while the feed is
    // kept open, unless an attempt to reopen it is under way.
    void reconnectWebSocket();
    bool isWebSocketConnected() const;

    const ArxWebSocketModel &model() const { return m_model; }
    // The 0..1 display level of one reading.
    static double meterDisplayLevel(double value);

    // How many text frames reached the repository.
    int frameCount() const { return m_frameCount; }

    // An amplifier pushes its meters many times a second: a few seconds
    // without them is a stalled feed.
    static constexpr int SilenceMs = 3000;
    // Test seam: a shorter silence.
    void setSilenceInterval(int ms) { m_silenceTimer.setInterval(ms); }
    ArxFeedReopener *feedReopener() { return &m_reopener; }

signals:
    void audioModelUpdate(ArxWebSocketModel model);
    void websocketDisconnect();
    void feedStalled();

public slots:
    void onWebsocketDisconnect();
    // Whether the amplifier answers its REST poll: one that comes back is
    // given its feed at once.
    void onAmplifierAnswering(bool answering);

private:
    void onFrame(const QString &message);
    void onSilence();
    void reopen();

    ArxWebSocketModel m_model;
    // The client belongs to the chassis and may go first.
    QPointer<IWebSocketClient> m_pWebSocket;
    int m_frameCount = 0;
    // A feed may send nothing but bad frames.
    UWarningBound m_warnings;
    // Runs from each frame with meters to the next.
    QTimer m_silenceTimer;
    ArxFeedReopener m_reopener;
};
