/*
 * Measures event-loop turns by posting a queued call to itself again and again. Each run records
 * the time since the previous run (the first is measured from start()), and stop() records the
 * turn that is in progress.
 */
#include "TurnProbe.h"

void TurnProbe::start()
{
    m_running = true;
    m_clock.start();
    m_lastNs = 0;
    QMetaObject::invokeMethod(this, [this] { onTurn(); }, Qt::QueuedConnection);
}

void TurnProbe::stop()
{
    if (m_running)
        turnsNs.push_back(m_clock.nsecsElapsed() - m_lastNs);
    m_running = false;
}

void TurnProbe::onTurn()
{
    if (!m_running)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    turnsNs.push_back(now - m_lastNs);
    m_lastNs = now;
    QMetaObject::invokeMethod(this, [this] { onTurn(); }, Qt::QueuedConnection);
}
