/*
 * Default behaviour of the base transport: opening and closing fail, sending writes nothing and
 * returns 0, and the subscription and probe hooks do nothing. The state shared with subclasses is
 * the connected flag announced through interfaceStateChanged, the owner protocol held by a guarded
 * pointer, and the chassis, which decides whether level requests are dropped.
 */
#include "comms/IInterface.h"

#include "comms/IDevice.h"
#include "comms/PProtocol.h"

#include <QDebug>
#include <QHostAddress>

IInterface::IInterface(QObject *parent)
    : QObject(parent)
{
}

IInterface::~IInterface() = default;

bool IInterface::open()
{
    return false;
}

bool IInterface::close()
{
    return false;
}

void IInterface::startConnection()
{
}

void IInterface::stopConnection()
{
}

int IInterface::queueMessage(const Message &message)
{
    // Only the type, data, expected reply and time-out reach send(); the key, once flag, parameter
    // and tag play no part here.
    return send(message.data.constData(), int(message.data.size()), message.type,
                message.expectedReply.constData(), message.timeoutMs);
}

int IInterface::send(const char *data, int length, int messageType, const char *expectedReply,
                     int timeoutMs)
{
    Q_UNUSED(data);
    Q_UNUSED(length);
    Q_UNUSED(messageType);
    Q_UNUSED(expectedReply);
    Q_UNUSED(timeoutMs);
    return 0;
}

bool IInterface::waitForWrite(int ms)
{
    Q_UNUSED(ms);
    return false;
}

void IInterface::notifyState()
{
    // This announces the current state even when it has not changed, unlike setConnected().
    emit interfaceStateChanged(m_isConnected);
}

QString IInterface::stateText() const
{
    return QStringLiteral("?");
}

void IInterface::dump() const
{
    qDebug() << this << typeName();
}

QString IInterface::typeName() const
{
    return QStringLiteral("Null Interface");
}

QString IInterface::address() const
{
    return QString();
}

void IInterface::setAddress(const QHostAddress &address)
{
    Q_UNUSED(address);
}

void IInterface::setPort(int port)
{
    Q_UNUSED(port);
}

int IInterface::connectionState() const
{
    return 0;
}

void IInterface::setOwner(PProtocol *pOwner)
{
    m_pOwner = pOwner;
}

bool IInterface::hasSubscriptionState() const
{
    return false;
}

void IInterface::notifyOwner()
{
}

bool IInterface::isSubscribed() const
{
    return false;
}

void IInterface::setSubscribed(bool subscribed)
{
    Q_UNUSED(subscribed);
}

void IInterface::startHostStatusTimer()
{
}

void IInterface::offerProbe(const QByteArray &command)
{
    Q_UNUSED(command);
}

bool IInterface::hasConnectionState() const
{
    // True here, so the base transport counts as reporting a connection state even though it never
    // connects.
    return true;
}

IInterface *IInterface::deviceLink()
{
    return nullptr;
}

PProtocol *IInterface::owner() const
{
    // Null once the owner protocol has been destroyed, since m_pOwner is a QPointer.
    return m_pOwner;
}

bool IInterface::dropsLevelRequests() const
{
    // False when no chassis has been set.
    return m_pChassis && m_pChassis->deviceFamily() == IDevice::Family::ArxAmplifier;
}

bool IInterface::carriesRequests() const
{
    return m_isConnected;
}

void IInterface::setConnected(bool connected)
{
    // An unchanged value emits nothing, so listeners hear only real transitions.
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    emit interfaceStateChanged(connected);
}
