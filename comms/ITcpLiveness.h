#pragma once

#include "comms/IHostProbe.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// Judges the device behind one TCP connection by its answers. A socket that
// connects, or stays open, tells nothing of the application behind it.
//
// A new connection is in use at once, but the device counts as answering
// only once something comes from it: a reply, an acknowledge or a refusal.
// Until then, whenever its owner asks it nothing, the line is probed at a
// slow pace.
//
// A line silent for the quiet interval is checked: the host is asked about
// (the answer changes nothing: a host that answers may run an application
// that hangs) and the line probe is written. Its answer is awaited for a
// span that fits a slow but healthy device; only a probe that stays
// unanswered through that span takes the device out of the count. The line
// is then probed at the slow pace, and each probe unanswered through its
// span is a failure toward the renewal, as is each unanswered attempt of a
// queued message. Any bytes from the device end the row of failures.
class ITcpLiveness : public QObject
{
    Q_OBJECT

public:
    // What the liveness needs of its connection.
    class Line
    {
    public:
        virtual ~Line() = default;
        // Writes the line probe; false when it did not go out.
        virtual bool writeProbe() = 0;
        // A queued message is in flight, to be written again, or waiting:
        // its answer or its failure tells, and a probe beside it could be
        // taken for its reply.
        virtual bool isAskingDevice() const = 0;
        // The device's address, for the host check and the debug output.
        virtual QString hostAddress() const = 0;
    };

    static constexpr int QuietIntervalMs = 30000;
    static constexpr int ProbeAnswerSpanMs = 3000;
    static constexpr int ProbePaceMs = 500;
    static constexpr int MaxFailuresInARow = 13;

    explicit ITcpLiveness(Line *pLine, QObject *parent = nullptr);
    ~ITcpLiveness() override;

    // Takes ownership of the probe that asks about the host.
    void setHostProbe(IHostProbe *pProbe);
    IHostProbe *hostProbe() const { return m_pHostProbe; }
    // How long the line may be silent before it is checked.
    void setQuietInterval(int ms) { m_quietTimer.setInterval(ms); }
    // How long a probe's answer is awaited.
    void setProbeAnswerSpan(int ms) { m_answerSpanMs = ms; }
    int probeAnswerSpan() const { return m_answerSpanMs; }

    // A connection is up: its device has not answered yet. With probeNow,
    // the line is probed at once unless something asks the device already.
    void start(bool probeNow = false);
    // The connection is gone; everything stops until the next start.
    void stop();
    bool isStarted() const { return m_started; }

    // Bytes went out: the quiet interval runs from the first write after a
    // reply.
    void noteWrite();
    // A queued message is written (again); its failure counts unless the
    // device answers something after this.
    void noteAttempt() { m_heardSinceAttempt = false; }
    // Replies were framed: the line is not quiet.
    void noteReplies() { m_quietTimer.stop(); }
    // Any bytes came from the device.
    void noteHeard();
    // One attempt of a queued message went unanswered.
    void noteFailedAttempt();
    // Starts the quiet interval unless it runs.
    void startQuietInterval();

    // The device has answered on this connection and has not since left a
    // probe unanswered through its span.
    bool isAnswering() const { return m_answering; }
    bool isAwaitingAnswer() const { return m_started && !m_answering; }
    // The device answered on this connection but then left a probe
    // unanswered through its span.
    bool isFoundSilent() const { return m_foundSilent; }
    int failures() const { return m_failures; }
    int outstandingProbes() const { return int(m_probeTimes.size()); }

    // The timers, for a look at their settings.
    const QTimer *quietTimer() const { return &m_quietTimer; }
    const QTimer *paceTimer() const { return &m_paceTimer; }
    const QTimer *answerSpanTimer() const { return &m_answerSpanTimer; }

signals:
    // The device answered: it counts from now on.
    void answered();
    // A probe stayed unanswered through its span: the device no longer
    // counts.
    void wentSilent();
    // MaxFailuresInARow failures in a row: the connection is to be renewed.
    void renewalDue();

private:
    void onQuietTimeout();
    void onHostProbeFinished(IHostProbe::HostState state);
    void onPaceTimeout();
    void onAnswerSpanTimeout();
    void probe();
    void armAnswerSpan();
    void countFailure();

    Line *m_pLine;
    IHostProbe *m_pHostProbe = nullptr;
    QTimer m_quietTimer;
    QTimer m_paceTimer;
    QTimer m_answerSpanTimer;
    QElapsedTimer m_clock;
    int m_answerSpanMs = ProbeAnswerSpanMs;
    // When each probe still unanswered went out, oldest first.
    QList<qint64> m_probeTimes;
    int m_failures = 0;
    bool m_started = false;
    bool m_answering = false;
    bool m_foundSilent = false;
    bool m_heardSinceAttempt = false;
};
