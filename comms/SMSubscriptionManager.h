#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QObject>
#include <QPointer>
#include <QString>

class IInterface;
class ITcpClient;
class RoutingInfo;
class TTransform;

// The table of outstanding requests of one VDS device. It decides for each
// request whether it goes out as a poll, as a subscription or not at all,
// routes each reply line back to every transform that asked for it, starts
// the device's connection subscription and unsubscribes everything when
// told to.
//
// Polled, a key goes out once a cycle, for whichever control asks first;
// the reply reaches every transform registered under it. A key whose
// subscription the device refuses is polled in the same way.
class SMSubscriptionManager : public QObject
{
    Q_OBJECT

public:
    // The request classes: "POLL", "SUB", "UNS", or empty for nothing to send.
    struct RequestClass
    {
        static const QString Poll;
        static const QString Subscribe;
        static const QString Unsubscribe;
    };

    explicit SMSubscriptionManager(QObject *parent = nullptr);
    ~SMSubscriptionManager() override;

    // Registers a request under the command's key and answers its class.
    QString addRequest(const QString &command, int id, TTransform *pTarget,
                       const QString &requestText);
    // The records whose key the reply line carries, in table order.
    QList<RoutingInfo *> routeReply(const QString &line);
    // The device refused a request sent while subscribed (the command,
    // with or without its carriage return): a refused subscription is
    // polled instead; a polled key whose get is refused too is asked no
    // more until the table is emptied.
    void onRequestRefused(const QString &command);
    // A subscription (its text, with or without its carriage return) went
    // out: a line of its key from now on shows the device holds it.
    void noteSubscriptionSent(const QString &subscription);
    // A subscription got neither its confirmation nor a value in time. Its
    // key is polled instead, and subscribed again once the retry interval
    // has passed, with the next request of the key.
    void onSubscriptionUnanswered(const QString &subscription);
    // The device confirmed a subscription after it was taken as
    // unanswered: it holds it after all, and its key is polled no more.
    void onSubscriptionConfirmed(const QString &subscription);
    // Whether a line is the device's own report of a subscription it holds.
    bool isReport(const QString &line) const;
    // The key a reply line carries; empty when it carries none.
    QString keyOfLine(const QString &line) const;
    // The table key under which a command (without carriage return) was
    // registered; empty when none.
    QString registeredKey(const QString &command) const;
    // The table key a request of the command and id is registered under.
    static QString keyOf(const QString &command, int id);
    // The transforms registered under a get command (with or without its
    // carriage return); none for a set or a subscription.
    QList<TTransform *> askersOf(const QString &command) const;
    // Empties the table; with sendUns it first unsubscribes every
    // subscription on the device.
    void unsubscribeAll(bool sendUns);
    void setInterface(IInterface *pInterface);
    void setSubscribed(bool subscribed) { m_subscribed = subscribed; }
    bool isSubscribed() const { return m_subscribed; }

    // Inspection.
    bool isEmpty() const { return m_table.isEmpty(); }
    int recordCount() const;
    QStringList keys() const;
    bool isPolledInstead(const QString &key) const { return m_polledInstead.contains(key); }
    bool isAskedNoMore(const QString &key) const { return m_refusedKeys.contains(key); }
    bool isAwaitingRetry(const QString &key) const { return m_unconfirmed.contains(key); }

    static constexpr int SubscriptionRetryMs = 30000;
    // How long an unanswered subscription's key is polled before it is
    // subscribed again.
    void setRetryInterval(int ms) { m_retryMs = ms; }

public slots:
    void onConnectionActive();
    void onSelectedZoneChanged();

private:
    // The polls of one key: how many went out, and whether the answer to
    // the last one is still to come.
    struct PollState
    {
        int polls = 0;
        bool awaitingReply = false;
    };

    // Who asks for a polled key: its only transform, a transform new to
    // it, or one that asked before.
    enum class Asker { Only, Newcomer, Known };

    QString subscriptionKey(const QString &command, const QString &key, int id) const;
    void storeRecord(const QString &key, int id, TTransform *pTarget, const QString &requestText);
    // The class of a request of a polled key by the record's transform.
    QString pollClass(const QString &key, RoutingInfo *pRecord, Asker asker);
    // The get key a subscription text subscribes; empty when it is none.
    QString subscribedKey(const QString &subscription) const;
    // Whether a key waits out its time before it is subscribed again;
    // forgets the wait once it is over.
    bool waitsForRetry(const QString &key);

    // Records per key, in the order they were registered; owned.
    QMap<QString, QList<RoutingInfo *>> m_table;
    QHash<QString, PollState> m_pollStates;
    // Keys whose subscription the device refused, polled instead; and of
    // those, the keys whose gets it refused too.
    QSet<QString> m_polledInstead;
    QSet<QString> m_refusedKeys;
    // Keys whose subscription went unanswered, with when: polled until it
    // is tried again.
    QHash<QString, qint64> m_unconfirmed;
    // Lines routed so far, the count at each key's last one, and at each
    // subscription's sending.
    quint64 m_routedLines = 0;
    QHash<QString, quint64> m_lastRouted;
    QHash<QString, quint64> m_subscriptionSent;
    QElapsedTimer m_clock;
    int m_retryMs = SubscriptionRetryMs;
    QPointer<ITcpClient> m_pClient;
    bool m_subscribed = false;
};
