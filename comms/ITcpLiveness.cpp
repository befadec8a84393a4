#include "comms/ITcpLiveness.h"

#include "comms/IPingProbe.h"

#include <QDebug>

ITcpLiveness::ITcpLiveness(Line *pLine, QObject *parent)
    : QObject(parent)
    , m_pLine(pLine)
{
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(QuietIntervalMs);
    connect(&m_quietTimer, &QTimer::timeout, this, &ITcpLiveness::onQuietTimeout);
    m_paceTimer.setInterval(ProbePaceMs);
    connect(&m_paceTimer, &QTimer::timeout, this, &ITcpLiveness::onPaceTimeout);
    m_answerSpanTimer.setSingleShot(true);
    connect(&m_answerSpanTimer, &QTimer::timeout, this, &ITcpLiveness::onAnswerSpanTimeout);
    m_clock.start();
    setHostProbe(new IPingProbe);
}

ITcpLiveness::~ITcpLiveness() = default;

void ITcpLiveness::setHostProbe(IHostProbe *pProbe)
{
    if (!pProbe || pProbe == m_pHostProbe)
        return;
    delete m_pHostProbe;
    m_pHostProbe = pProbe;
    m_pHostProbe->setParent(this);
    connect(m_pHostProbe, &IHostProbe::finished, this, &ITcpLiveness::onHostProbeFinished);
}

void ITcpLiveness::start(bool probeNow)
{
    stop();
    m_started = true;
    startQuietInterval();
    // The line is probed only while nothing else asks the device.
    m_paceTimer.start();
    if (probeNow)
        onPaceTimeout();
}

void ITcpLiveness::stop()
{
    m_started = false;
    m_answering = false;
    m_foundSilent = false;
    m_heardSinceAttempt = false;
    m_failures = 0;
    m_pacedProbes = 0;
    m_probeTimes.clear();
    m_quietTimer.stop();
    m_paceTimer.stop();
    m_answerSpanTimer.stop();
}

void ITcpLiveness::noteWrite(const QByteArray &bytes)
{
    m_lineProbe.noteWritten(bytes);
    startQuietInterval();
}

void ITcpLiveness::startQuietInterval()
{
    if (m_started && !m_quietTimer.isActive())
        m_quietTimer.start();
}

void ITcpLiveness::noteHeard()
{
    m_failures = 0;
    m_heardSinceAttempt = true;
    m_probeTimes.clear();
    m_answerSpanTimer.stop();
    if (!m_started)
        return;
    // Silence counts from the device's last bytes: a page that asks the
    // device nothing writes nothing to start it.
    m_quietTimer.start();
    if (m_answering)
        return;
    qDebug().noquote() << m_pLine->hostAddress() << "answers on the connection";
    m_answering = true;
    m_foundSilent = false;
    m_pacedProbes = 0;
    m_paceTimer.stop();
    emit answered();
}

void ITcpLiveness::noteFailedAttempt()
{
    if (!m_started)
        return;
    // An attempt the device answered, if only with a refusal or late,
    // shows the line alive and ends the row.
    if (m_heardSinceAttempt) {
        m_failures = 0;
        return;
    }
    countFailure();
}

void ITcpLiveness::countFailure()
{
    ++m_failures;
    if (m_failures >= MaxFailuresInARow)
        emit renewalDue();
}

void ITcpLiveness::onQuietTimeout()
{
    if (!m_started)
        return;
    if (!m_answering) {
        // Probed at the pace while that lasts; past it, once a quiet
        // interval. The host's word would change nothing.
        if (!m_paceTimer.isActive() && !m_pLine->isAskingDevice())
            probe();
        m_quietTimer.start();
        return;
    }
    if (!m_pHostProbe->isRunning())
        m_pHostProbe->start(m_pLine->hostAddress());
}

void ITcpLiveness::onHostProbeFinished(IHostProbe::HostState state)
{
    if (!m_started || !m_answering)
        return;
    // Whatever the host says, the line is probed: a host that answers may
    // run an application that hangs, and a write to a dead connection
    // fails, which the socket reports.
    if (state != IHostProbe::Reachable)
        qDebug().noquote() << "Host check failed for" << m_pLine->hostAddress() << state
                           << ", probing the connection";
    if (m_probeTimes.isEmpty()) {
        if (m_pLine->isAskingDevice()) {
            // The message in flight is the question; its answer is awaited
            // as the probe's would be.
            m_probeTimes.append(m_clock.elapsed());
            armAnswerSpan();
        } else {
            probe();
        }
    }
    m_quietTimer.start();
}

void ITcpLiveness::onPaceTimeout()
{
    if (!m_started || m_answering) {
        m_paceTimer.stop();
        return;
    }
    if (m_pLine->isAskingDevice())
        return;
    probe();
    // A device found silent is probed on until the connection is renewed;
    // one that has not answered on this connection is not renewed for its
    // probes, so they are bounded.
    if (!m_foundSilent && ++m_pacedProbes >= MaxPacedProbes)
        m_paceTimer.stop();
}

void ITcpLiveness::probe()
{
    m_heardSinceAttempt = false;
    if (!m_pLine->writeProbe(m_lineProbe.text(m_pLine->boundGet())))
        return;
    m_probeTimes.append(m_clock.elapsed());
    armAnswerSpan();
}

void ITcpLiveness::armAnswerSpan()
{
    if (m_probeTimes.isEmpty()) {
        m_answerSpanTimer.stop();
        return;
    }
    const qint64 left = m_probeTimes.first() + m_answerSpanMs - m_clock.elapsed();
    m_answerSpanTimer.start(int(qMax<qint64>(0, left)));
}

void ITcpLiveness::onAnswerSpanTimeout()
{
    const qint64 now = m_clock.elapsed();
    while (m_started && !m_probeTimes.isEmpty() && m_probeTimes.first() + m_answerSpanMs <= now) {
        m_probeTimes.removeFirst();
        if (m_answering) {
            qWarning().noquote() << "No answer to the line probe from" << m_pLine->hostAddress()
                                 << "within" << m_answerSpanMs
                                 << "ms, not counted as connected until it answers";
            m_answering = false;
            m_foundSilent = true;
            m_paceTimer.start();
            // Announced at once; a listener may close the connection.
            emit wentSilent();
            if (m_started)
                countFailure();
        } else if (m_foundSilent) {
            countFailure();
        }
        // A connection whose device has never answered is not renewed for
        // its probes: a device may know nothing of the probe and still
        // answer what it is asked.
    }
    if (m_started)
        armAnswerSpan();
}
