/*
 * Supplies the base protocol's defaults. Every send, request and file call returns false, the
 * notification hooks do nothing, and isReport() answers true, so a subclass overrides only what
 * its device uses. The transport is held through a QPointer, so transport(), isOnline(),
 * canReachDevice(), interfaceAddress() and dump() see null once the interface is deleted. Model
 * and host are plain pointers.
 */
#include "comms/PProtocol.h"

#include "comms/IInterface.h"
#include "comms/PProtocolHost.h"

#include <QDebug>

PProtocol::PProtocol(QObject *parent)
    : QObject(parent)
{
}

PProtocol::~PProtocol() = default;

bool PProtocol::sendValue(TTransform *pTransform)
{
    Q_UNUSED(pTransform);
    return false;
}

// Falls back to sendValue(), so a protocol that overrides only sendValue() also serves the
// latest-value and action sends.
bool PProtocol::sendLatestValue(TTransform *pTransform)
{
    return sendValue(pTransform);
}

bool PProtocol::sendAction(TTransform *pTransform)
{
    return sendValue(pTransform);
}

bool PProtocol::requestValue(TTransform *pTransform)
{
    Q_UNUSED(pTransform);
    return false;
}

void PProtocol::noteBoundTransform(TTransform *pTransform)
{
    Q_UNUSED(pTransform);
}

bool PProtocol::readsValueOf(const TTransform *pTransform) const
{
    Q_UNUSED(pTransform);
    return false;
}

bool PProtocol::sendBatch(const QList<TTransform *> &transforms)
{
    Q_UNUSED(transforms);
    return false;
}

bool PProtocol::sendFile(const QString &path)
{
    Q_UNUSED(path);
    return false;
}

bool PProtocol::receiveFile(const QString &path)
{
    Q_UNUSED(path);
    return false;
}

bool PProtocol::onDataReceived(const QByteArray &data, const QString &errorText)
{
    Q_UNUSED(data);
    Q_UNUSED(errorText);
    return false;
}

void PProtocol::onReplyTimeout(const QString &expected)
{
    Q_UNUSED(expected);
}

void PProtocol::onMessageRefused(const QByteArray &message, quint64 tag)
{
    Q_UNUSED(message);
    Q_UNUSED(tag);
}

// The tag is dropped; the line is handed on with an empty error text, meaning no error.
void PProtocol::onReplyLine(const QByteArray &line, quint64 answeredTag)
{
    Q_UNUSED(answeredTag);
    onDataReceived(line, QString());
}

void PProtocol::onMessageUnanswered(const QByteArray &message, quint64 tag)
{
    Q_UNUSED(message);
    Q_UNUSED(tag);
}

bool PProtocol::isReport(const QByteArray &line) const
{
    Q_UNUSED(line);
    return true;
}

QString PProtocol::protocolName() const
{
    return QStringLiteral("----");
}

void PProtocol::setInterface(IInterface *pInterface)
{
    m_pInterface = pInterface;
}

void PProtocol::setModel(MModel *pModel)
{
    m_pModel = pModel;
    // Overwrites any host set earlier through setHost(). To keep a different host, call setHost()
    // after setModel().
    setHost(PProtocolHost::ofModel(pModel));
}

void PProtocol::setHost(PProtocolHost *pHost)
{
    m_pHost = pHost;
}

void PProtocol::resetSubscriptions()
{
}

bool PProtocol::isSubscribed() const
{
    return false;
}

void PProtocol::requestMeterStatus(TTransform *pTransform)
{
    Q_UNUSED(pTransform);
}

QString PProtocol::interfaceAddress() const
{
    // Empty when no transport is set or it has been deleted.
    return m_pInterface ? m_pInterface->address() : QString();
}

IInterface *PProtocol::transport() const
{
    return m_pInterface;
}

bool PProtocol::isOnline() const
{
    return m_pInterface && m_pInterface->isConnected();
}

bool PProtocol::canReachDevice() const
{
    return m_pInterface && m_pInterface->carriesRequests();
}

void PProtocol::dump() const
{
    qDebug() << this << protocolName() << static_cast<QObject *>(m_pInterface.data());
}

bool PProtocol::onOnlineStateChanged(bool online)
{
    Q_UNUSED(online);
    return false;
}

void PProtocol::releaseModelBusy()
{
    // Does nothing without a host.
    if (m_pHost)
        m_pHost->setPollingActive(false);
}
