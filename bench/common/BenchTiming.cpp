/*
 * Timing helpers for benchmarks: the median of repeated runs, waiting on the event loop, latency
 * summaries, and the longest gap between timestamps.
 */
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <utility>
#include <vector>

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper of the two middle values, so {1,2,3,4} gives 3.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(std::move(times));
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before any wait, so one that is already true returns at once. Each
    // wait blocks for events at most 5 ms.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

LatencyFigures latencyFigures(std::vector<qint64> ns, double nsPerUnit)
{
    LatencyFigures f;
    f.count = int(ns.size());
    if (ns.empty())
        return f;
    std::sort(ns.begin(), ns.end());
    double sum = 0;
    for (qint64 value : ns)
        sum += double(value);
    const size_t n = ns.size();
    f.mean = sum / double(n) / nsPerUnit;
    f.median = double(ns[n / 2]) / nsPerUnit;
    // The index is n*0.99 truncated and held below n: for 50 values, 49.5 becomes 49, the largest;
    // for 200 values it is 198.
    f.p99 = double(ns[std::min(n - 1, size_t(double(n) * 0.99))]) / nsPerUnit;
    f.min = double(ns.front()) / nsPerUnit;
    f.max = double(ns.back()) / nsPerUnit;
    return f;
}

qint64 longestGapMs(const std::vector<qint64> &timesMs, qint64 fromMs, qint64 toMs)
{
    qint64 last = fromMs;
    qint64 longest = 0;
    for (qint64 at : timesMs) {
        if (at < fromMs || at > toMs)
            continue;
        // Gaps are taken in the order given, so the times should come sorted ascending. Times
        // outside the range are skipped without moving last.
        longest = qMax(longest, at - last);
        last = at;
    }
    return qMax(longest, toMs - last);
}
