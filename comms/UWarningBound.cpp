/*
 * Rate-limits warning lines: the first FullWarnings calls always write, later ones only once
 * IntervalMs has passed since the last written line, and a written line carries the count skipped
 * before it.
 */
#include "comms/UWarningBound.h"

#include <QDebug>

UWarningBound::UWarningBound()
{
    m_clock.start();
}

bool UWarningBound::warn(const QString &text)
{
    return warnAt(text, m_clock.elapsed());
}

bool UWarningBound::warnAt(const QString &text, qint64 nowMs)
{
    if (m_fullWritten < FullWarnings) {
        ++m_fullWritten;
    } else if (nowMs - m_lastLineMs < IntervalMs) {
        ++m_leftOut;
        return false;
    }
    m_lastLineMs = nowMs;
    if (m_leftOut == 0) {
        qWarning().noquote() << text;
        return true;
    }
    qWarning().noquote() << text
            + QStringLiteral(" (%1 more warnings left out since the last one written)").arg(m_leftOut);
    m_leftOut = 0;
    return true;
}
