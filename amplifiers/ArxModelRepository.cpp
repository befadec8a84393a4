/*
 * Keeps the meter model of one amplifier from the frames of a borrowed WebSocket client, and lets
 * an ArxFeedReopener decide when the feed is reopened. Frames come through the client's handler
 * into onFrame, where a filled frame restarts the silence timer and counts as delivery. A
 * disconnection or the silence timer clears the model and reports a loss. The reopener's reopenDue
 * then calls reopen, which asks the client to reconnect.
 */
#include "amplifiers/ArxModelRepository.h"

#include "amplifiers/ArxMeterFrame.h"
#include "comms/IWebSocketClient.h"


ArxModelRepository::ArxModelRepository(QObject *parent)
    : QObject(parent)
{
    // Registered so that the model can travel through queued signal connections.
    qRegisterMetaType<ArxWebSocketModel>();
    m_silenceTimer.setSingleShot(true);
    m_silenceTimer.setInterval(SilenceMs);
    connect(&m_silenceTimer, &QTimer::timeout, this, &ArxModelRepository::onSilence);
    connect(&m_reopener, &ArxFeedReopener::reopenDue, this, &ArxModelRepository::reopen);
}

ArxModelRepository::~ArxModelRepository()
{
    if (m_pWebSocket) {
        // The handlers capture this; left on the client, they would call into a destroyed
        // repository.
        m_pWebSocket->setModelMessageHandler(nullptr);
        m_pWebSocket->setModelErrorHandler(nullptr);
    }
}

void ArxModelRepository::attachWebSocket(IWebSocketClient *pClient)
{
    if (!pClient || pClient == m_pWebSocket)
        return;
    if (m_pWebSocket) {
        m_pWebSocket->disconnect(this);
        m_pWebSocket->setModelMessageHandler(nullptr);
        m_pWebSocket->setModelErrorHandler(nullptr);
    }
    m_pWebSocket = pClient;
    pClient->setModelMessageHandler([this](const QString &message) { onFrame(message); });
    // Socket errors are the protocol's business.
    pClient->setModelErrorHandler([](const QString &) {});
    connect(pClient, &IWebSocketClient::websocketDisconnected, this,
            &ArxModelRepository::onWebsocketDisconnect, Qt::UniqueConnection);
}

IWebSocketClient *ArxModelRepository::webSocket() const
{
    return m_pWebSocket;
}

void ArxModelRepository::connectWebSocketIfClosed()
{
    if (!m_pWebSocket)
        return;
    m_reopener.start();
    if (!m_pWebSocket->isConnected())
        m_reopener.openNow();
}

void ArxModelRepository::closeWebSocket()
{
    // Stopped before closing, so the disconnection that the close brings finds the reopener not
    // running and counts as no loss.
    m_reopener.stop();
    if (m_pWebSocket)
        m_pWebSocket->close();
}

void ArxModelRepository::reconnectWebSocket()
{
    // One attempt at a time: the reopener's, while it keeps the feed open.
    if (m_reopener.isRunning())
        m_reopener.openNow();
    else
        reopen();
}

void ArxModelRepository::reopen()
{
    if (m_pWebSocket)
        m_pWebSocket->reconnect();
}

void ArxModelRepository::onAmplifierAnswering(bool answering)
{
    m_reopener.setAmplifierAnswering(answering);
}

bool ArxModelRepository::isWebSocketConnected() const
{
    return m_pWebSocket && m_pWebSocket->isConnected();
}

double ArxModelRepository::meterDisplayLevel(double value)
{
    return ArxMeterFrame::meterDisplayLevel(value);
}

void ArxModelRepository::onWebsocketDisconnect()
{
    // Stopped so that a socket that is already closed does not also report a stall.
    m_silenceTimer.stop();
    m_model.clear();
    emit websocketDisconnect();
    m_reopener.feedLost();
}

void ArxModelRepository::onSilence()
{
    m_model.clear();
    emit feedStalled();
    m_reopener.feedLost();
}

void ArxModelRepository::onFrame(const QString &message)
{
    ++m_frameCount;
    QString warning;
    switch (ArxMeterFrame::decode(message, &m_model, &warning)) {
    case ArxMeterFrame::Result::Filled:
        // Only frames with meters keep the feed alive. With SilenceMs at 3000, a feed sending
        // nothing but Ignored frames stalls after 3 s.
        m_silenceTimer.start();
        m_reopener.feedDelivered();
        emit audioModelUpdate(m_model);
        break;
    case ArxMeterFrame::Result::Malformed:
        // A frame may be up to a mebibyte: the log gets its beginning.
        m_warnings.warn(warning.size() > 2048 ? warning.left(2048) + QStringLiteral("...") : warning);
        break;
    case ArxMeterFrame::Result::Ignored:
    case ArxMeterFrame::Result::NoMeters:
        break;
    }
}
