#pragma once

#include "comms/IHostProbe.h"
#include "comms/ITcpLineProbe.h"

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
// slow pace, MaxPacedProbes times, and then once a quiet interval: a device
// that answers nothing may not be there at all.
//
// The quiet interval runs from the device's last answer, whatever its owner
// writes or leaves unwritten, so a device that is asked nothing is checked
// too. A line silent for the quiet interval is checked: the host is asked
// about (the answer changes nothing: a host that answers may run an
// application that hangs) and the line probe (ITcpLineProbe) is written.
// Its answer is awaited for a span that fits a slow but healthy device;
// only a probe that stays unanswered through that span takes the device
// out of the count. The line is then probed at the slow pace until the
// device answers or the connection is renewed, and each probe unanswered
// through its span is a failure toward the renewal, as is each unanswered
// attempt of a queued message. Any answer from the device ends the row of
// failures. Only what is understood is an answer (a whole line, an
// acknowledge or a refusal): a device that sends nonsense is found out as
// a silent one is.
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
        virtual bool writeProbe(const QByteArray &probe) = 0;
        // A queued message is in flight, to be written again, or waiting:
        // its answer or its failure tells, and a probe beside it could be
        // taken for its reply.
        virtual bool isAskingDevice() const = 0;
        // The device's address, for the host check and the debug output.
        virtual QString hostAddress() const = 0;
        // A get the project binds to the device, for a device that leaves
        // "SUB" unanswered; empty when there is none.
        virtual QByteArray boundGet() const { return QByteArray(); }
    };

    static constexpr int QuietIntervalMs = 30000;
    static constexpr int ProbeAnswerSpanMs = 3000;
    static constexpr int ProbePaceMs = 500;
    static constexpr int MaxFailuresInARow = 13;
    static constexpr int MaxPacedProbes = 10;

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

    // Bytes went out: the quiet interval runs unless it does already.
    void noteWrite(const QByteArray &bytes = QByteArray());
    // A queued message is written (again); its failure counts unless the
    // device answers something after this.
    void noteAttempt() { m_heardSinceAttempt = false; }
    // The device answered something understood, and the quiet interval
    // runs anew.
    void noteHeard();
    // Reply lines were framed: they tell what the device answers.
    void noteLines(const QByteArray &lines) { m_lineProbe.noteLines(lines); }
    const ITcpLineProbe &lineProbe() const { return m_lineProbe; }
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
    // The probes written at the pace since the device last answered.
    int pacedProbes() const { return m_pacedProbes; }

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
    ITcpLineProbe m_lineProbe;
    QTimer m_quietTimer;
    QTimer m_paceTimer;
    QTimer m_answerSpanTimer;
    QElapsedTimer m_clock;
    int m_answerSpanMs = ProbeAnswerSpanMs;
    // When each probe still unanswered went out, oldest first.
    QList<qint64> m_probeTimes;
    int m_failures = 0;
    int m_pacedProbes = 0;
    bool m_started = false;
    bool m_answering = false;
    bool m_foundSilent = false;
    bool m_heardSinceAttempt = false;
};
