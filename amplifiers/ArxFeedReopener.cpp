/*
 * Decides when an ARX meter feed is reopened, using two single-shot timers: the pause timer fires
 * the next attempt, and the span timer fails an attempt that brings no frame in time. feedLost
 * either retries at once or schedules a retry after a doubling pause. attempt emits reopenDue, and
 * onDelivered ends the attempt. Before start, losses, openNow and an amplifier coming back are all
 * ignored.
 */
#include "amplifiers/ArxFeedReopener.h"

#include <QDebug>

ArxFeedReopener::ArxFeedReopener(QObject *parent)
    : QObject(parent)
{
    m_pauseTimer.setSingleShot(true);
    connect(&m_pauseTimer, &QTimer::timeout, this, &ArxFeedReopener::attempt);
    m_spanTimer.setSingleShot(true);
    m_spanTimer.setInterval(AttemptSpanMs);
    connect(&m_spanTimer, &QTimer::timeout, this, &ArxFeedReopener::attemptFailed);
}

void ArxFeedReopener::setTiming(int firstPauseMs, int maxPauseMs, int attemptSpanMs)
{
    m_firstPauseMs = firstPauseMs;
    m_maxPauseMs = maxPauseMs;
    m_pauseMs = firstPauseMs;
    m_spanTimer.setInterval(attemptSpanMs);
}

void ArxFeedReopener::start()
{
    if (m_running)
        return;
    m_running = true;
    // A restart begins the pace over, so its first loss is met at once if the amplifier answers.
    m_pauseMs = m_firstPauseMs;
    m_quickAgain = true;
}

void ArxFeedReopener::stop()
{
    m_running = false;
    m_attempting = false;
    m_down = false;
    m_pauseTimer.stop();
    m_spanTimer.stop();
}

void ArxFeedReopener::openNow()
{
    if (m_running && !m_attempting)
        attempt();
}

void ArxFeedReopener::feedLost()
{
    if (!m_running || m_reopening)
        return;
    if (m_attempting) {
        // A loss during an attempt is that attempt failing, not a second loss.
        attemptFailed();
        return;
    }
    if (m_down)
        return; // lost already, and an attempt is scheduled
    m_down = true;
    // Example: after three failures the pause has grown to 8000 ms. A feed that then delivered for
    // 6 s against a 5 s span is lost, and the pause is back to 1000 ms.
    if (m_deliveringSince.isValid() && m_deliveringSince.elapsed() >= m_spanTimer.interval()) {
        m_pauseMs = m_firstPauseMs;
        m_quickAgain = true;
    }
    m_deliveringSince.invalidate();
    // A feed that worked broke: while the amplifier answers it is there,
    // and its feed most likely takes a new connection at once.
    if (m_answering && m_quickAgain) {
        m_quickAgain = false;
        attempt();
    } else {
        scheduleNext();
    }
}

void ArxFeedReopener::setAmplifierAnswering(bool answering)
{
    const bool cameBack = answering && !m_answering;
    m_answering = answering;
    if (cameBack && m_running && m_down && !m_attempting)
        attempt();
}

void ArxFeedReopener::attempt()
{
    m_pauseTimer.stop();
    m_attempting = true;
    m_down = true;
    ++m_attempts;
    m_spanTimer.start();
    qDebug() << "Reopening the ARX meter feed, attempt" << m_attempts;
    // If the old socket's end reaches feedLost while the owner reopens, this flag keeps it from
    // failing the attempt that has just begun.
    m_reopening = true;
    emit reopenDue();
    m_reopening = false;
}

void ArxFeedReopener::onDelivered()
{
    m_down = false;
    m_attempting = false;
    m_spanTimer.stop();
    m_pauseTimer.stop();
    m_deliveringSince.start();
}

void ArxFeedReopener::attemptFailed()
{
    m_attempting = false;
    m_spanTimer.stop();
    if (!m_running)
        return;
    // The socket of a failed attempt may still connect and deliver
    // meanwhile, which counts as the feed back.
    scheduleNext();
}

void ArxFeedReopener::scheduleNext()
{
    const int pauseMs = m_pauseMs;
    // The pause used now is the old one. Example with 1000 and 30000: 1000, 2000, 4000, 8000,
    // 16000, then 30000 for every later one.
    m_pauseMs = qMin(2 * m_pauseMs, m_maxPauseMs);
    m_pauseTimer.start(pauseMs);
    emit attemptScheduled(pauseMs);
}
