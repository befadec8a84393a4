#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <functional>

// Waits until done() holds, for as long as progress() keeps growing. A
// flood drains at the pace the program allows it, which a loaded machine
// slows down: the fault is a drain that stands still for stallMs, not one
// that takes long. The floods are bounded, and so is the wait, at 20
// stalls' worth. False when done() does not hold by then.
inline bool waitWhileProgressing(const std::function<bool()> &done,
                                 const std::function<qint64()> &progress, int stallMs)
{
    qint64 last = progress();
    QDeadlineTimer stall(stallMs);
    bool stalled = false;
    const bool finished = QTest::qWaitFor(
        [&] {
            if (done())
                return true;
            const qint64 now = progress();
            if (now != last) {
                last = now;
                stall.setRemainingTime(stallMs);
            }
            stalled = stall.hasExpired();
            return stalled;
        },
        20 * stallMs);
    return finished && !stalled;
}
