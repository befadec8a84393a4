#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class TTransform;

// The parameters whose value the operator has set and the device has not
// read back since: each holds the set's tag, the protocol's number of the
// message (they grow in the order the messages are queued, and the queue
// keeps a parameter's messages in that order).
//
// A device answers in order, so what answers a request written before the
// set, and what it reports of its own before it has read the set back, may
// be older than the operator's value; shown, it would undo the press, and
// the next step would start from it. Such lines of a held parameter are
// not shown. The first answer to a request queued after the last set shows
// the device's value since, the operator's or its own later change, and
// ends the hold.
//
// Polled, the next poll is that request. On a subscribed connection,
// where nothing is polled, the parameter is read back once its sets have
// come to rest for ReadBackQuietMs: once after a drag, not once a step.
// The device's reports of the steps may still be on their way then, out
// of order: for SettleMs after the last of them, a report is not shown but
// read back, so that what the control shows is what the device answers
// last. A report may even come in the words of the read-back's answer and
// be taken for it: so a read-back that answers another value than the one
// sent, or than the one read back before, is read once more first.
class PValueHolds : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReadBackQuietMs = 250;
    static constexpr int SettleMs = 2000;

    explicit PValueHolds(QObject *parent = nullptr);

    // A set of the parameter (its table key) of the value went into the
    // queue as the message of the tag; with readBack, it is to be read back.
    void noteSet(const QString &key, quint64 tag, TTransform *pTransform, bool readBack,
                 const QString &sentValue);
    // Whether a line of the parameter with the value, answering the
    // message of the tag (0 when it answers none for certain), may be
    // shown. One that answers a request queued after the last set ends the
    // hold.
    bool admits(const QString &key, quint64 answeredTag, const QString &value);
    // The device refused a request of the parameter: no value will come of
    // it. One queued after the last set ends the hold.
    void onRequestRefused(const QString &key, quint64 tag);
    // The device refused a set of the parameter: it keeps its own value,
    // which the next read-back answers.
    void onSetRefused(const QString &key);
    // The answer to a request of the parameter will not come: the read-back
    // is asked for again.
    void onRequestUnanswered(const QString &key, quint64 tag);
    bool isHeld(const QString &key) const { return m_holds.contains(key); }
    // The connection went: nothing it asked is awaited.
    void clear();

signals:
    // The parameter of the transform is to be read back now.
    void readBackDue(TTransform *pTransform);

private:
    struct Hold
    {
        quint64 setTag = 0;
        QPointer<TTransform> pTransform;
        bool readBack = false;
        // When the parameter is to be read back; -1 while none waits.
        qint64 dueMs = -1;
        // Read back since the last set: reports are read back, not shown,
        // until this time.
        bool settling = false;
        qint64 settleUntilMs = 0;
        // The value a read-back is to answer for it to be shown at once:
        // the one sent, then the one read back last; any, once the device
        // refused the value sent.
        QString expected;
        bool anyExpected = false;
    };

    void onReadBackTimer();
    void armReadBack();

    QHash<QString, Hold> m_holds;
    QTimer m_readBackTimer;
    QElapsedTimer m_clock;
};
