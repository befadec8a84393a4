#pragma once

#include "comms/IInterface.h"
#include "comms/PProtocol.h"
#include "comms/PVDSCommands.h"
#include "comms/PValueHolds.h"
#include "comms/SMSubscriptionManager.h"
#include "comms/TTransform.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>


// The VDS text protocol of the DXR processors and the AV and AR amplifiers:
// one ASCII command line ending in a carriage return per set or get, built
// from the addressing kind of the control's binding record, and reply lines
// routed back to the transforms that asked through the subscription
// manager.
class PVDSProtocol : public PProtocol
{
    Q_OBJECT

public:
    static constexpr int ReplyTimeoutMs = 200;
    static constexpr int SubscriptionId = 999;

    using Command = PVDSCommands::Command;

    explicit PVDSProtocol(QObject *parent = nullptr);
    ~PVDSProtocol() override;

    bool sendValue(TTransform *pTransform) override;
    bool sendLatestValue(TTransform *pTransform) override;
    bool sendAction(TTransform *pTransform) override;
    bool requestValue(TTransform *pTransform) override;
    bool onDataReceived(const QByteArray &data, const QString &errorText) override;
    void onReplyLine(const QByteArray &line, quint64 answeredTag) override;
    void onMessageUnanswered(const QByteArray &message, quint64 tag) override;
    bool isReport(const QByteArray &line) const override;
    void noteBoundTransform(TTransform *pTransform) override;
    bool readsValueOf(const TTransform *pTransform) const override;
    void onReplyTimeout(const QString &expected) override;
    void onMessageRefused(const QByteArray &message, quint64 tag) override;
    QString protocolName() const override { return QStringLiteral("VDS"); }
    void setInterface(IInterface *pInterface) override;
    void setHost(PProtocolHost *pHost) override;
    void resetSubscriptions() override;
    bool isSubscribed() const override { return m_subscribed; }
    void requestMeterStatus(TTransform *pTransform) override;

    // Runs the parser of the id on one reply line for the transform.
    void dispatchReply(const QByteArray &data, int id, TTransform *pTransform);

    // A value subscription's answer that refuses it.
    static bool isSubscriptionRefusal(const QString &line);
    // The value a set command or an answer line carries.
    static QString valueOfLine(QString line);

    // How long a meter's unanswered level request keeps it from asking
    // again, at most.
    static constexpr int LevelAnswerWaitMs = 10000;
    // The meters whose level request is unanswered.
    int levelRequestsAwaited() const { return int(m_levelAsked.size()); }

    SMSubscriptionManager *subscriptionManager() { return &m_manager; }
    TTransform *lastRequested() const { return m_pLastRequested; }

public slots:
    bool onOnlineStateChanged(bool online) override;

private:
    // How a set is queued: as it is, giving way to a newer one of the same
    // parameter while unsent, or once and never again.
    enum class SetMode { Plain, Latest, Once };

    void onTransportStateChanged(bool connected);
    bool sendSet(TTransform *pTransform, SetMode mode);
    // Queues a message with the protocol's next tag, which it answers.
    quint64 queue(IInterface::Message message);
    // Queues a command whose answer is awaited; a newer one of the same
    // text replaces it while it is unsent.
    quint64 queueRequest(const QByteArray &bytes, const QByteArray &expected);
    void offerProbe(const Command &command);
    bool sendCommand(const Command &command, int kind, TTransform *pTransform);
    bool sendLevelRequest(TTransform *pTransform);
    void setSubscribedEverywhere(bool subscribed);
    void attachTransport();
    void rememberSet(const QByteArray &bytes, TTransform *pTransform);
    bool readBack(TTransform *pTransform, const char *why);

    // Sets sent on a subscribed connection, whose answer comes later: a
    // refusal names the set by its bytes. The newest few are kept.
    static constexpr int MaxUnconfirmedSets = 64;
    QList<QPair<QByteArray, QPointer<TTransform>>> m_unconfirmedSets;

    struct LevelAsk
    {
        quint64 tag = 0;
        qint64 askedMs = 0;
    };
    void settleLevelRequest(quint64 tag);
    QHash<TTransform *, LevelAsk> m_levelAsked;
    QElapsedTimer m_levelClock;
    quint64 m_nextTag = 1;
    // A get of the project's for the line probe.
    QByteArray m_probeGet;

    // The parameters the operator set, held against older answers.
    PValueHolds m_holds;
    // The tag of the message the line being received answers.
    quint64 m_answeredTag = 0;
    // The table key of the transform's parameter; empty when it has none.
    QString holdKeyOf(TTransform *pTransform) const;
    void forgetConnection();

    QPointer<TTransform> m_pLastRequested;
    SMSubscriptionManager m_manager;
    bool m_subscribed = false;
    bool m_transportAttached = false;
};
