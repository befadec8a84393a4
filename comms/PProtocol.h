#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class IInterface;
class MModel;
class PProtocolHost;
class TTransform;

// The base of the device protocols. A protocol owns no socket: it turns a
// control's transform into command bytes for its transport and takes the
// transport's replies back through onDataReceived() and onReplyTimeout().
// The base class sends nothing and accepts nothing.
//
// What a protocol needs of the application (the polling pause, receive
// mode's box) goes through its host. setModel() hands it the model, whose
// host the application resolves (see PProtocolHost); setHost() gives a host
// directly, as receive mode and the tests do.
class PProtocol : public QObject
{
    Q_OBJECT

public:
    explicit PProtocol(QObject *parent = nullptr);
    ~PProtocol() override;

    // Set command for the transform's value; false when nothing was sent.
    virtual bool sendValue(TTransform *pTransform);
    // The same for a value that follows the operator's hand (a fader, a
    // level step): only the latest one counts, so one that has not gone out
    // yet gives way to the next. By default as sendValue.
    virtual bool sendLatestValue(TTransform *pTransform);
    // The same for an action that is not safe to repeat (a key press, a
    // pulse, a toggle): it goes out once, never again. By default as
    // sendValue.
    virtual bool sendAction(TTransform *pTransform);
    // Get command for the transform's value; false when nothing was sent.
    virtual bool requestValue(TTransform *pTransform);
    // A control of the project is bound to the transform: what the protocol
    // may ask its device, whether or not the control is ever shown.
    virtual void noteBoundTransform(TTransform *pTransform);
    // Whether the device's value of the transform's parameter comes back
    // through the transform when asked for. No by default.
    virtual bool readsValueOf(const TTransform *pTransform) const;
    // Several transforms' requests in one message.
    virtual bool sendBatch(const QList<TTransform *> &transforms);
    virtual bool sendFile(const QString &path);
    virtual bool receiveFile(const QString &path);
    // One reply line (or block of data) from the transport. errorText is
    // empty when there is no error.
    virtual bool onDataReceived(const QByteArray &data, const QString &errorText);
    // The transport gave up waiting for the reply that was to begin with
    // expected.
    virtual void onReplyTimeout(const QString &expected);
    // The device refused a message on a subscribed connection, where
    // answers are paired with messages after the fact (a set, a
    // subscription, a get).
    virtual void onMessageRefused(const QByteArray &message, quint64 tag);
    // One reply line, with the tag of the queued message it answers (0
    // when it answers none for certain: a report, a late answer). By
    // default handed on to onDataReceived.
    virtual void onReplyLine(const QByteArray &line, quint64 answeredTag);
    // The answer to a written message can no longer be expected: a later
    // write was answered first, its time is up, or a refusal that may be
    // its own came and could not be paired for certain.
    virtual void onMessageUnanswered(const QByteArray &message, quint64 tag);
    // Whether a line that answers no write is one the device sends by
    // itself; any other such line leaves the transport unsure which write
    // the next acknowledge or refusal answers. Yes by default.
    virtual bool isReport(const QByteArray &line) const;
    virtual QString protocolName() const;
    virtual void setInterface(IInterface *pInterface);
    // Stores the model and takes the model's host as the protocol's host.
    virtual void setModel(MModel *pModel);
    virtual void setHost(PProtocolHost *pHost);
    // Forget the device's subscriptions after the connection was renewed.
    virtual void resetSubscriptions();
    virtual bool isSubscribed() const;
    virtual void requestMeterStatus(TTransform *pTransform);
    virtual QString interfaceAddress() const;

    IInterface *transport() const;
    MModel *model() const { return m_pModel; }
    PProtocolHost *host() const { return m_pHost; }

    // True while the transport is connected: its device has answered.
    bool isOnline() const;
    // True while the transport takes messages for its device, which may
    // not have answered yet.
    bool canReachDevice() const;
    // Pauses the host's polling for one full period; called before a set.
    void releaseModelBusy();
    void dump() const;

public slots:
    virtual bool onOnlineStateChanged(bool online);

signals:
    void onlineStateChanged(bool online);

private:
    // Borrowed: the chassis owns the transport and may hand it to deferred
    // deletion before or after the protocol.
    QPointer<IInterface> m_pInterface;
    MModel *m_pModel = nullptr;
    PProtocolHost *m_pHost = nullptr;
};
