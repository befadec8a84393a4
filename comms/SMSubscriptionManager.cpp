#include "comms/SMSubscriptionManager.h"

#include "comms/ITcpClient.h"
#include "comms/RoutingInfo.h"
#include "comms/TTransform.h"

#include <QDebug>
#include <QRegularExpression>

const QString SMSubscriptionManager::RequestClass::Poll = QStringLiteral("POLL");
const QString SMSubscriptionManager::RequestClass::Subscribe = QStringLiteral("SUB");
const QString SMSubscriptionManager::RequestClass::Unsubscribe = QStringLiteral("UNS");

namespace {

constexpr int ReplyTimeoutMs = 200;
constexpr int RoomQueryId = 9;

QStringList whiteSpaceTokens(const QString &line)
{
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    return line.split(kSpace, Qt::SkipEmptyParts);
}

QString withoutCr(const QString &text)
{
    return text.endsWith(QLatin1Char('\r')) ? text.chopped(1) : text;
}

// The subscription text of a table key: a system get "S" is subscribed as
// "GS", a room query as it is sent, without the key's ",".
QString subscriptionOf(const QString &key, bool roomQuery)
{
    QString subscribed = key;
    if (key == QLatin1String("S"))
        subscribed = QStringLiteral("GS");
    else if (roomQuery && subscribed.endsWith(QLatin1Char(',')))
        subscribed.chop(1);
    return QStringLiteral("SUB \"") + subscribed + QLatin1Char('"');
}

// The get a subscription text (without carriage return) subscribes; empty
// for any other text.
QString subscribedGet(const QString &command)
{
    static const QString kStart = QStringLiteral("SUB \"");
    if (!command.startsWith(kStart) || !command.endsWith(QLatin1Char('"')) || command.size() <= kStart.size() + 1)
        return QString();
    return command.mid(kStart.size(), command.size() - kStart.size() - 1);
}

} // namespace

SMSubscriptionManager::SMSubscriptionManager(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
}

SMSubscriptionManager::~SMSubscriptionManager()
{
    unsubscribeAll(false);
}

int SMSubscriptionManager::recordCount() const
{
    int count = 0;
    for (const QList<RoutingInfo *> &records : m_table)
        count += int(records.size());
    return count;
}

QStringList SMSubscriptionManager::keys() const
{
    return m_table.keys();
}

void SMSubscriptionManager::storeRecord(const QString &key, int id, TTransform *pTarget,
                                        const QString &requestText)
{
    m_table[key].append(new RoutingInfo(id, pTarget, requestText));
}

QString SMSubscriptionManager::subscriptionKey(const QString &command, const QString &key,
                                               int id) const
{
    if (command.startsWith(QLatin1String("SUB")))
        return QString();
    return subscriptionOf(key, id == RoomQueryId);
}

QString SMSubscriptionManager::addRequest(const QString &command, int id, TTransform *pTarget,
                                          const QString &requestText)
{
    const QString key = keyOf(command, id);

    // The first request after the table was emptied restarts the
    // connection subscription.
    if (m_table.isEmpty() && command != RequestClass::Subscribe) {
        storeRecord(RequestClass::Subscribe, RoutingInfo::SubscriptionPlaceholderId, nullptr,
                    QString());
        onConnectionActive();
    }

    const bool polled = !m_subscribed || m_polledInstead.contains(key) || waitsForRetry(key);
    auto it = m_table.find(key);
    if (it == m_table.end()) {
        storeRecord(key, id, pTarget, requestText);
        return polled ? pollClass(key, m_table.value(key).constLast(), Asker::Only)
                      : RequestClass::Subscribe;
    }

    QList<RoutingInfo *> &records = it.value();
    // Records of transforms that have gone are dropped here, so a later
    // asker takes over polling the key.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        if (records.at(i)->isOrphaned())
            delete records.takeAt(i);
    }
    if (records.isEmpty()) {
        records.append(new RoutingInfo(id, pTarget, requestText));
        return polled ? pollClass(key, records.constLast(), Asker::Only) : RequestClass::Subscribe;
    }
    RoutingInfo *pFound = nullptr;
    for (RoutingInfo *pInfo : std::as_const(records)) {
        if (pInfo->id() == id && pInfo->target() == pTarget
            && pInfo->requestText() == requestText) {
            pFound = pInfo;
            break;
        }
    }
    if (!pFound) {
        records.append(new RoutingInfo(id, pTarget, requestText));
        return polled ? pollClass(key, records.constLast(), Asker::Newcomer)
                      : RequestClass::Subscribe;
    }
    if (polled)
        return pollClass(key, pFound, Asker::Known);
    const QString subKey = subscriptionKey(command, key, id);
    if (subKey.isEmpty() || m_table.contains(subKey))
        return QString();
    return RequestClass::Subscribe;
}

QString SMSubscriptionManager::pollClass(const QString &key, RoutingInfo *pRecord, Asker asker)
{
    // Refused outright: asking again each cycle would only be refused again.
    if (m_subscribed && m_refusedKeys.contains(key))
        return QString();
    PollState &state = m_pollStates[key];
    // Another control asked first this cycle: the reply on its way, or in
    // already, reaches this transform too. A newcomer shares only an answer
    // still to come, since one already in has passed it by. A known asker
    // shares when exactly one poll went out since it last asked: that is
    // this cycle's. None means a new cycle; more mean it was not asked
    // meanwhile (its page was away), so what it shares would be old.
    bool shares = false;
    if (asker == Asker::Newcomer)
        shares = state.awaitingReply;
    else if (asker == Asker::Known)
        shares = state.polls - pRecord->seenPolls() == 1;
    if (!shares) {
        ++state.polls;
        state.awaitingReply = true;
    }
    pRecord->setSeenPolls(state.polls);
    return shares ? QString() : RequestClass::Poll;
}

QString SMSubscriptionManager::keyOf(const QString &command, int id)
{
    QString key = withoutCr(command);
    // Room queries are answered as "GRC g,..."; their subscription text is
    // keyed as it is sent.
    if (id == RoomQueryId && !key.startsWith(RequestClass::Subscribe))
        key.append(QLatin1Char(','));
    return key;
}

bool SMSubscriptionManager::waitsForRetry(const QString &key)
{
    const auto it = m_unconfirmed.find(key);
    if (it == m_unconfirmed.end())
        return false;
    if (m_clock.elapsed() - it.value() < m_retryMs)
        return true;
    m_unconfirmed.erase(it);
    return false;
}

QString SMSubscriptionManager::subscribedKey(const QString &subscription) const
{
    const QString get = subscribedGet(withoutCr(subscription));
    return get.isEmpty() ? QString() : registeredKey(get);
}

void SMSubscriptionManager::noteSubscriptionSent(const QString &subscription)
{
    const QString command = withoutCr(subscription);
    m_subscriptionSent.insert(command, m_routedLines);
}

void SMSubscriptionManager::onSubscriptionUnanswered(const QString &subscription)
{
    if (!m_subscribed)
        return;
    const QString command = withoutCr(subscription);
    const QString key = subscribedKey(command);
    if (key.isEmpty() || m_polledInstead.contains(key) || m_unconfirmed.contains(key))
        return;
    // A value of the key since it went out: the device holds it, and only
    // the confirmation was lost.
    const auto sent = m_subscriptionSent.constFind(command);
    if (sent != m_subscriptionSent.cend() && m_lastRouted.value(key) > sent.value())
        return;
    // Not held: nothing to unsubscribe later, and asked again in time.
    if (m_table.contains(command))
        qDeleteAll(m_table.take(command));
    m_subscriptionSent.remove(command);
    m_unconfirmed.insert(key, m_clock.elapsed());
    qDebug().noquote() << "Subscription unanswered, polling instead:" << key;
}

void SMSubscriptionManager::onSubscriptionConfirmed(const QString &subscription)
{
    const QString command = withoutCr(subscription);
    const QString key = subscribedKey(command);
    if (key.isEmpty() || !m_unconfirmed.remove(key) || m_table.contains(command))
        return;
    // Its reports reach the transforms of the key, as a subscription
    // registered when it went out does.
    const QList<RoutingInfo *> records = m_table.value(key);
    for (const RoutingInfo *pInfo : records)
        storeRecord(command, pInfo->id(), pInfo->target(), pInfo->requestText());
    qDebug().noquote() << "Subscription confirmed late, polled no more:" << key;
}

bool SMSubscriptionManager::isReport(const QString &line) const
{
    if (!m_subscribed)
        return false;
    const QString key = keyOfLine(line);
    // Only a room query's key ends with ",".
    return !key.isEmpty() && m_table.contains(subscriptionOf(key, key.endsWith(QLatin1Char(','))));
}

QString SMSubscriptionManager::registeredKey(const QString &command) const
{
    // A system get "GS " is registered as "S", a room query with a ","
    // after it.
    const QString trimmed = command.trimmed();
    if (trimmed == QLatin1String("GS") && m_table.contains(QStringLiteral("S")))
        return QStringLiteral("S");
    if (m_table.contains(command))
        return command;
    const QString roomQuery = command + QLatin1Char(',');
    if (m_table.contains(roomQuery))
        return roomQuery;
    return QString();
}

void SMSubscriptionManager::onRequestRefused(const QString &refused)
{
    // Polled, a refused get is asked again with the next cycle, as any.
    if (!m_subscribed)
        return;
    const QString command = withoutCr(refused);
    const QString subscribed = subscribedGet(command);
    if (!subscribed.isEmpty()) {
        const QString key = registeredKey(subscribed);
        if (key.isEmpty() || m_polledInstead.contains(key))
            return;
        m_unconfirmed.remove(key);
        m_subscriptionSent.remove(command);
        // The device never held it: nothing to unsubscribe later.
        if (m_table.contains(command))
            qDeleteAll(m_table.take(command));
        m_polledInstead.insert(key);
        qDebug().noquote() << "Subscription refused, polling instead:" << key;
        return;
    }
    const QString key = registeredKey(command);
    if (key.isEmpty() || !m_polledInstead.contains(key) || m_refusedKeys.contains(key))
        return;
    m_refusedKeys.insert(key);
    qDebug().noquote() << "Get refused as well, asked no more:" << key;
}

QList<TTransform *> SMSubscriptionManager::askersOf(const QString &command) const
{
    const QString get = withoutCr(command);
    if (get.startsWith(RequestClass::Subscribe) || get.startsWith(RequestClass::Unsubscribe))
        return {};
    const QString key = registeredKey(get);
    if (key.isEmpty())
        return {};
    QList<TTransform *> askers;
    for (const RoutingInfo *pInfo : m_table.value(key)) {
        if (pInfo->target() && !askers.contains(pInfo->target()))
            askers.append(pInfo->target());
    }
    return askers;
}

QString SMSubscriptionManager::keyOfLine(const QString &input) const
{
    const QString line = withoutCr(input);
    if (line.contains(QLatin1Char('='))) {
        const QStringList parts = line.split(QLatin1Char('='));
        return parts.size() == 2 ? parts.at(0) : QString();
    }
    if (line.startsWith(QLatin1String("GRC ")))
        return line.section(QLatin1Char(','), 0, 0) + QLatin1Char(',');
    if (line.startsWith(QLatin1String("GL"))) {
        const QStringList tokens = whiteSpaceTokens(line);
        if (tokens.size() < 2)
            return QString();
        const QString key = tokens.at(0) + QLatin1Char(' ') + tokens.at(1);
        return m_table.contains(key) ? key : key.toUpper();
    }
    const QStringList parts = line.split(QLatin1Char(','));
    if (parts.size() == 2)
        return parts.at(0);
    if (parts.size() == 1) {
        const QStringList tokens = whiteSpaceTokens(line);
        return tokens.size() < 2 ? QString() : tokens.at(0);
    }
    return QString();
}

QList<RoutingInfo *> SMSubscriptionManager::routeReply(const QString &input)
{
    const QString key = keyOfLine(input);
    if (key.isEmpty())
        return {};
    const auto it = m_table.constFind(key);
    if (it == m_table.cend())
        return {};
    m_lastRouted.insert(key, ++m_routedLines);
    // The poll's answer is in: a transform that registers from now on
    // would wait for it in vain.
    const auto state = m_pollStates.find(key);
    if (state != m_pollStates.end())
        state->awaitingReply = false;
    return it.value();
}

void SMSubscriptionManager::unsubscribeAll(bool sendUns)
{
    while (!m_table.isEmpty()) {
        auto it = m_table.begin();
        const QList<RoutingInfo *> records = it.value();
        if (m_pClient && sendUns) {
            QString text = records.isEmpty() ? QString() : records.first()->requestText();
            if (text.isEmpty())
                text = it.key();
            if (text.startsWith(QLatin1String("SUB"))) {
                const QString rest = text.mid(5);
                if (!rest.isEmpty()) {
                    const QString command = QStringLiteral("UNS \"") + rest;
                    const QByteArray bytes = (command + QLatin1Char('\r')).toUtf8();
                    const QByteArray expected = (command + QStringLiteral(",yes")).toUtf8();
                    m_pClient->send(bytes.constData(), int(bytes.size()),
                                    IInterface::SendWaitReply, expected.constData(),
                                    ReplyTimeoutMs);
                }
            }
        }
        qDeleteAll(records);
        m_table.erase(it);
    }
    // A new table tries every subscription again.
    m_pollStates.clear();
    m_polledInstead.clear();
    m_refusedKeys.clear();
    m_unconfirmed.clear();
    m_lastRouted.clear();
    m_subscriptionSent.clear();
}

void SMSubscriptionManager::setInterface(IInterface *pInterface)
{
    if (m_pClient)
        disconnect(m_pClient, nullptr, this, nullptr);
    m_pClient = qobject_cast<ITcpClient *>(pInterface);
    if (!m_pClient)
        return;
    addRequest(RequestClass::Subscribe, RoutingInfo::SubscriptionPlaceholderId, nullptr,
               QString());
    if (m_pClient->connectionState() == ITcpClient::Running)
        onConnectionActive();
    connect(m_pClient, &ITcpClient::connectionActive, this,
            &SMSubscriptionManager::onConnectionActive);
}

void SMSubscriptionManager::onConnectionActive()
{
    if (!m_pClient || m_pClient->hasSubscriptionState())
        return;
    static const QByteArray kSub("SUB\r");
    m_pClient->send(kSub.constData(), int(kSub.size()), IInterface::SendWaitReply, "SUB",
                    ReplyTimeoutMs);
}

void SMSubscriptionManager::onSelectedZoneChanged()
{
    unsubscribeAll(true);
}
