#include "comms/PVDSProtocol.h"

#include "comms/ITcpClient.h"
#include "comms/PVDSCommands.h"
#include "comms/PVDSReplyParser.h"
#include "comms/RoutingInfo.h"
#include "comms/TBinding.h"
#include "comms/TBoundNode.h"
#include "comms/TTransform.h"

#include <QDebug>
#include <QTime>

namespace {

const QChar kCr(QLatin1Char('\r'));
const QChar kQuote(QLatin1Char('"'));

QString quoted(const QString &name)
{
    return kQuote + name + kQuote;
}

// The line up to its first NUL byte.
QByteArray upToNul(const QByteArray &data)
{
    const qsizetype nul = data.indexOf('\0');
    return nul < 0 ? data : data.left(nul);
}

} // namespace

PVDSProtocol::PVDSProtocol(QObject *parent)
    : PProtocol(parent)
{
    m_levelClock.start();
    connect(&m_holds, &PValueHolds::readBackDue, this, [this](TTransform *pTransform) {
        if (canReachDevice())
            readBack(pTransform, "set at rest");
    });
}

PVDSProtocol::~PVDSProtocol() = default;

void PVDSProtocol::setInterface(IInterface *pInterface)
{
    IInterface *pOld = transport();
    if (pOld && pOld != pInterface)
        disconnect(pOld, nullptr, this, nullptr);
    PProtocol::setInterface(pInterface);
    m_transportAttached = false;
    attachTransport();
}

void PVDSProtocol::setHost(PProtocolHost *pHost)
{
    PProtocol::setHost(pHost);
    attachTransport();
}

void PVDSProtocol::attachTransport()
{
    IInterface *pInterface = transport();
    if (m_transportAttached || !pInterface || !host())
        return;
    m_transportAttached = true;
    if (!m_probeGet.isEmpty())
        pInterface->offerProbe(m_probeGet);
    m_manager.setInterface(pInterface);
    // A reconnect starts without the device's subscriptions, and the client
    // announces only its first connection: forget the table when the line
    // drops, so the next request starts the connection subscription anew.
    connect(pInterface, &IInterface::interfaceStateChanged, this,
            &PVDSProtocol::onTransportStateChanged, Qt::UniqueConnection);
}

void PVDSProtocol::onTransportStateChanged(bool connected)
{
    // A connection waiting for its device's first answer has lost nothing.
    if (connected || canReachDevice())
        return;
    forgetConnection();
    // The client has already cleared its own subscription state.
    m_manager.unsubscribeAll(false);
    m_manager.setSubscribed(false);
    m_subscribed = false;
}

bool PVDSProtocol::sendValue(TTransform *pTransform)
{
    return sendSet(pTransform, SetMode::Plain);
}

bool PVDSProtocol::sendLatestValue(TTransform *pTransform)
{
    return sendSet(pTransform, SetMode::Latest);
}

bool PVDSProtocol::sendAction(TTransform *pTransform)
{
    return sendSet(pTransform, SetMode::Once);
}

bool PVDSProtocol::sendSet(TTransform *pTransform, SetMode mode)
{
    if (!pTransform || !canReachDevice() || !pTransform->owner())
        return false;
    const quint32 kind = pTransform->owner()->addressStruct();
    if (kind == TBinding::StructLevelList)
        return sendLevelRequest(pTransform);
    releaseModelBusy();
    QStringList commands;
    if (!PVDSCommands::buildSetCommands(pTransform, &commands))
        return false;
    IInterface *pInterface = transport();
    const bool subscribed = pInterface->isSubscribed();
    const QByteArray parameter = PVDSCommands::parameterKey(pTransform);
    quint64 tag = 0;
    for (const QString &command : std::as_const(commands)) {
        IInterface::Message message;
        message.type = subscribed ? IInterface::SendNoReply : IInterface::SendWaitAck;
        message.data = command.toUtf8();
        message.timeoutMs = ReplyTimeoutMs;
        message.parameter = parameter;
        // The multi-assign commands are the telephone's keys and actions.
        message.once = mode == SetMode::Once || kind == TBinding::StructMultiAssign;
        if (mode == SetMode::Latest && kind != TBinding::StructRawCommand && !message.once)
            message.key = PVDSCommands::parameterOf(message.data, kind);
        if (subscribed)
            rememberSet(message.data, pTransform);
        tag = queue(message);
    }
    // A value the operator set holds against older answers; an action
    // (a key, a pulse) sets none.
    if (mode != SetMode::Once && kind != TBinding::StructMultiAssign)
        m_holds.noteSet(holdKeyOf(pTransform), tag, pTransform, subscribed, valueOfLine(commands.constLast()));
    return true;
}

QString PVDSProtocol::holdKeyOf(TTransform *pTransform) const
{
    const QByteArray parameter = PVDSCommands::parameterKey(pTransform);
    if (parameter.isEmpty())
        return QString();
    return SMSubscriptionManager::keyOf(QString::fromUtf8(parameter),
                                        int(pTransform->owner()->addressStruct()));
}

quint64 PVDSProtocol::queue(IInterface::Message message)
{
    message.tag = m_nextTag++;
    transport()->queueMessage(message);
    return message.tag;
}

quint64 PVDSProtocol::queueRequest(const QByteArray &bytes, const QByteArray &expected)
{
    IInterface::Message message;
    message.type = IInterface::SendWaitReply;
    message.data = bytes;
    message.expectedReply = expected;
    message.timeoutMs = ReplyTimeoutMs;
    // The same question unsent twice asks nothing more.
    message.key = bytes;
    message.parameter = bytes;
    return queue(message);
}

void PVDSProtocol::rememberSet(const QByteArray &bytes, TTransform *pTransform)
{
    if (m_unconfirmedSets.size() >= MaxUnconfirmedSets)
        m_unconfirmedSets.removeFirst();
    m_unconfirmedSets.append({bytes, pTransform});
}

void PVDSProtocol::onMessageRefused(const QByteArray &message, quint64 tag)
{
    // A refused read: no value of the parameter comes of it.
    m_holds.onRequestRefused(m_manager.registeredKey(QString::fromUtf8(message).trimmed()), tag);
    // A refused subscription is polled instead.
    m_manager.onRequestRefused(QString::fromUtf8(message));
    // A refused get: the controls of that parameter have no device value.
    const QList<TTransform *> askers = m_manager.askersOf(QString::fromUtf8(message));
    for (TTransform *pAsker : askers)
        pAsker->markDeviceValueRefused();
    // The newest matching set: the same bytes sent twice ask the same.
    for (qsizetype i = m_unconfirmedSets.size() - 1; i >= 0; --i) {
        if (m_unconfirmedSets.at(i).first != message)
            continue;
        const QPointer<TTransform> pTransform = m_unconfirmedSets.takeAt(i).second;
        if (pTransform) {
            m_holds.onSetRefused(holdKeyOf(pTransform));
            emit pTransform->valueRefused();
            readBack(pTransform, "set refused");
        }
        return;
    }
}

bool PVDSProtocol::readBack(TTransform *pTransform, const char *why)
{
    // The device kept its own value and reports no change, or reported
    // steps that may have overtaken each other: ask once.
    if (!canReachDevice() || !pTransform->owner())
        return false;
    const quint32 kind = pTransform->owner()->addressStruct();
    Command command;
    if (kind == TBinding::StructLevelList || !PVDSCommands::buildGetCommand(pTransform, &command))
        return false;
    qDebug().noquote() << "PVDSProtocol:" << why << "- reading back" << command.text.trimmed();
    // Registered so that the answer finds the transform.
    m_manager.addRequest(command.key, int(kind), pTransform, QString());
    queueRequest(command.text.toUtf8(), command.expected.toUtf8());
    return true;
}

bool PVDSProtocol::requestValue(TTransform *pTransform)
{
    if (!pTransform || !canReachDevice() || !pTransform->owner())
        return false;
    m_pLastRequested = pTransform;
    const quint32 kind = pTransform->owner()->addressStruct();
    if (kind == TBinding::StructLevelList)
        return sendLevelRequest(pTransform);
    Command command;
    if (!PVDSCommands::buildGetCommand(pTransform, &command))
        return false;
    offerProbe(command);
    return sendCommand(command, int(kind), pTransform);
}

bool PVDSProtocol::readsValueOf(const TTransform *pTransform) const
{
    return pTransform && pTransform->owner()
        && pTransform->owner()->addressStruct() != TBinding::StructLevelList;
}

void PVDSProtocol::noteBoundTransform(TTransform *pTransform)
{
    Command command;
    if (pTransform && pTransform->owner()
        && pTransform->owner()->addressStruct() != TBinding::StructLevelList
        && PVDSCommands::buildGetCommand(pTransform, &command))
        offerProbe(command);
}

void PVDSProtocol::offerProbe(const Command &command)
{
    // A value get of the project, which any device of the family answers,
    // if only with a refusal: the line probe of a device that leaves "SUB"
    // unanswered.
    if (!m_probeGet.isEmpty() || !command.text.startsWith(QLatin1String("GA")))
        return;
    m_probeGet = command.text.toUtf8();
    if (transport())
        transport()->offerProbe(m_probeGet);
}

void PVDSProtocol::requestMeterStatus(TTransform *pTransform)
{
    if (!pTransform) {
        qDebug() << "TTransform is not provided for Meter Status";
        return;
    }
    if (!pTransform->owner()) {
        qDebug() << "No attributes available.";
        return;
    }
    sendLevelRequest(pTransform);
}

bool PVDSProtocol::sendLevelRequest(TTransform *pTransform)
{
    const QString stamp = QTime::currentTime().toString(QStringLiteral("H:mm:ss.zzz"));
    if (!pTransform) {
        qWarning().noquote() << stamp + QStringLiteral(" sendStruct10, pTransorm not defined.");
        return false;
    }
    if (!canReachDevice()) {
        qDebug().noquote() << stamp + QStringLiteral(" sendStruct10, Interfaces are not defined.");
        return false;
    }
    if (!pTransform->owner())
        return false;
    Command command;
    if (!PVDSCommands::buildLevelCommand(pTransform, &command))
        return false;
    // Level lists are always polled: the device pushes no meter values.
    m_manager.addRequest(command.text, TBinding::StructLevelList, pTransform, QString());
    // Each meter asks for itself, as ever: two meters of one card are two
    // requests. But while its last request is unanswered it asks nothing
    // more: a device that answers late gets fewer requests, not a longer
    // queue.
    if (m_levelAsked.contains(pTransform)
        && m_levelClock.elapsed() - m_levelAsked.value(pTransform).askedMs < LevelAnswerWaitMs)
        return true;
    IInterface *pInterface = transport();
    if (pInterface->dropsLevelRequests())
        return true;
    IInterface::Message message;
    message.type = IInterface::SendWaitReply;
    message.data = command.text.toUtf8();
    message.expectedReply = command.expected.toUtf8();
    message.timeoutMs = ReplyTimeoutMs;
    const qint64 askedMs = m_levelClock.elapsed();
    m_levelAsked.insert(pTransform, {queue(message), askedMs});
    return true;
}

bool PVDSProtocol::sendCommand(const Command &command, int kind, TTransform *pTransform)
{
    QString requestClass = m_manager.addRequest(command.key, kind, pTransform, QString());
    QString subscription;
    if (m_subscribed && requestClass == SMSubscriptionManager::RequestClass::Subscribe) {
        const QString subscribed = kind == TBinding::StructSystem
            ? QStringLiteral("GS")
            : command.text.chopped(1);
        subscription = QStringLiteral("SUB ") + quoted(subscribed);
        requestClass = m_manager.addRequest(subscription, kind, pTransform, QString());
    }
    IInterface *pInterface = transport();
    if (requestClass == SMSubscriptionManager::RequestClass::Poll) {
        queueRequest(command.text.toUtf8(), command.expected.toUtf8());
        return true;
    }
    if (requestClass == SMSubscriptionManager::RequestClass::Subscribe) {
        if (subscription.isEmpty())
            return true;
        // Answered by any text that begins with it: ",yes" confirms,
        // anything else refuses.
        m_manager.noteSubscriptionSent(subscription);
        queueRequest((subscription + kCr).toUtf8(), subscription.toUtf8());
        return true;
    }
    // The key is already asked for, or the device reports it by itself.
    if (m_subscribed)
        pInterface->startHostStatusTimer();
    return true;
}

bool PVDSProtocol::onDataReceived(const QByteArray &data, const QString &errorText)
{
    Q_UNUSED(errorText);
    if (data.isEmpty())
        return false;
    const QString line = QString::fromUtf8(data);
    if (isSubscriptionRefusal(line))
        m_manager.onRequestRefused(line.left(line.lastIndexOf(QLatin1Char('"')) + 1));
    else if (line.startsWith(QLatin1String("SUB \"")))
        m_manager.onSubscriptionConfirmed(line.left(line.lastIndexOf(QLatin1Char('"')) + 1));
    // Delivering can make widgets request again, which may change the
    // table: take what is needed first.
    QList<QPair<int, QPointer<TTransform>>> targets;
    // A line older than the operator's last set of its parameter is not
    // shown.
    const bool admitted = m_holds.admits(m_manager.keyOfLine(line), m_answeredTag, valueOfLine(line));
    const QList<RoutingInfo *> records = m_manager.routeReply(line);
    for (const RoutingInfo *pInfo : records)
        targets.append({pInfo->id(), pInfo->target()});
    for (const auto &target : std::as_const(targets)) {
        if (target.first != SubscriptionId && !target.second)
            continue; // the transform has gone
        if (target.first != SubscriptionId && !admitted)
            continue;
        dispatchReply(data, target.first, target.second);
    }
    return !targets.isEmpty();
}

QString PVDSProtocol::valueOfLine(QString line)
{
    // What a set or a get's answer says of the value: the text after the
    // address's "=" (a quoted name may hold one), or the whole line.
    if (line.endsWith(kCr))
        line.chop(1);
    const qsizetype equals = line.indexOf(QLatin1Char('='), line.lastIndexOf(kQuote) + 1);
    return equals < 0 ? line : line.mid(equals + 1);
}

bool PVDSProtocol::isSubscriptionRefusal(const QString &line)
{
    // A value subscription answered by anything but ",yes" after its own
    // text: "SUB \"GA\"Gain\">1\",no".
    if (!line.startsWith(QLatin1String("SUB \"")))
        return false;
    const qsizetype close = line.lastIndexOf(QLatin1Char('"'));
    if (close <= 5)
        return false;
    QString rest = line.mid(close + 1);
    if (rest.endsWith(QLatin1Char('\r')))
        rest.chop(1);
    return rest != QLatin1String(",yes");
}

void PVDSProtocol::onReplyLine(const QByteArray &line, quint64 answeredTag)
{
    settleLevelRequest(answeredTag);
    const quint64 outer = m_answeredTag;
    m_answeredTag = answeredTag;
    PProtocol::onReplyLine(line, answeredTag);
    m_answeredTag = outer;
}

void PVDSProtocol::onMessageUnanswered(const QByteArray &message, quint64 tag)
{
    const QString command = QString::fromUtf8(message).trimmed();
    if (command.startsWith(QLatin1String("SUB \""))) {
        m_manager.onSubscriptionUnanswered(command);
        return;
    }
    settleLevelRequest(tag);
    m_holds.onRequestUnanswered(m_manager.registeredKey(command), tag);
}

void PVDSProtocol::settleLevelRequest(quint64 tag)
{
    // The meter whose request it was may ask again: an answer that reached
    // every meter of the card answers only the one that asked.
    if (tag == 0)
        return;
    for (auto it = m_levelAsked.begin(); it != m_levelAsked.end(); ++it) {
        if (it.value().tag == tag) {
            m_levelAsked.erase(it);
            return;
        }
    }
}

bool PVDSProtocol::isReport(const QByteArray &line) const
{
    return m_manager.isReport(QString::fromUtf8(line));
}

void PVDSProtocol::dispatchReply(const QByteArray &data, int id, TTransform *pTransform)
{
    const QByteArray line = upToNul(data);
    switch (id) {
    case TBinding::StructNamedIndex:
    case TBinding::StructNamedIndexAlt:
    case TBinding::StructNamedPair:
    case TBinding::StructNamedSub:
    case TBinding::StructNamedIndexCompact:
    case TBinding::StructMultiAssign:
        PVDSReplyParser::address(line, id, pTransform);
        break;
    case TBinding::StructSystem:
        PVDSReplyParser::system(line, pTransform);
        break;
    case TBinding::StructGain:
    case TBinding::StructNumber:
        PVDSReplyParser::hexAddress(line, pTransform);
        break;
    case TBinding::StructRawCommand:
        PVDSReplyParser::raw(line, pTransform);
        break;
    case TBinding::StructLevelList:
        PVDSReplyParser::levelList(line, pTransform);
        break;
    case SubscriptionId:
        setSubscribedEverywhere(PVDSReplyParser::trimmed(line).endsWith("yes"));
        break;
    default:
        break;
    }
}

void PVDSProtocol::setSubscribedEverywhere(bool subscribed)
{
    m_subscribed = subscribed;
    m_manager.setSubscribed(subscribed);
    if (transport())
        transport()->setSubscribed(subscribed);
}

void PVDSProtocol::forgetConnection()
{
    // Nothing asked on the connection that went is awaited any more.
    m_unconfirmedSets.clear();
    m_levelAsked.clear();
    m_holds.clear();
}

void PVDSProtocol::resetSubscriptions()
{
    m_holds.clear();
    m_manager.unsubscribeAll(true);
    m_manager.setSubscribed(false);
    m_subscribed = false;
}

bool PVDSProtocol::onOnlineStateChanged(bool online)
{
    if (!online) {
        forgetConnection();
        m_manager.unsubscribeAll(false);
        m_manager.setSubscribed(false);
        m_subscribed = false;
    }
    emit onlineStateChanged(online);
    return true;
}

void PVDSProtocol::onReplyTimeout(const QString &expected)
{
    IInterface *pInterface = transport();
    if (expected == QLatin1String("SUB") && pInterface
        && pInterface->connectionState() != ITcpClient::Running)
        pInterface->setSubscribed(false);
}
