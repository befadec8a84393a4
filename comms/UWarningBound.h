#pragma once

#include <QElapsedTimer>
#include <QString>

// Bounds the warnings that one peer's input causes. A broken or hostile
// peer sends malformed input as fast as the network carries it, and each
// warning is a line of the program's output: unbounded, a flood of bad
// frames writes gigabytes a day. The first FullWarnings are written in
// full; after them at most one line an IntervalMs, the warning of the
// moment with the count of those left out since the last line. A peer
// whose warnings come less often than that is heard in full.
class UWarningBound
{
public:
    static constexpr int FullWarnings = 5;
    static constexpr qint64 IntervalMs = 60 * 1000;

    UWarningBound();

    // Writes the warning, or counts it as left out; whether it was written.
    bool warn(const QString &text);
    // The same at a time of the bound's own clock, in ms since it was made
    // (test seam: warn() reads the clock).
    bool warnAt(const QString &text, qint64 nowMs);

    // Warnings left out since the last line written.
    qint64 leftOut() const { return m_leftOut; }

private:
    QElapsedTimer m_clock;
    int m_fullWritten = 0;
    qint64 m_lastLineMs = 0;
    qint64 m_leftOut = 0;
};
