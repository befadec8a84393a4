// The GUI thread while an ARX amplifier floods its meter feed: 32 bar
// meters (the shipped QML items and their WMeter) bound to the outputs of an
// ARX amplifier chassis whose WebSocket client is connected to the
// simulated amplifier on 127.0.0.1, and beside them two bar meters of a DXR
// processor, a simulated VDS device on 127.0.0.1, that poll its level list
// 4 times a second each through the program's own protocol and TCP client.
// Each simulated device runs on a thread of its own, so that only the
// program's side of the traffic weighs on the GUI thread.
//
// The stall is the longest turn of the GUI thread's event loop: a queued
// call that queues itself again runs once a turn, and the longest time
// between two runs is the longest the thread kept input and drawing
// waiting. Beside it, the longest gap between the ticks of a 1 ms timer
// (timers wait while the thread is busy), and the processor's meter polls
// a second, counted at the device: they stand for the other devices'
// polls, which must keep their pace through a flood.
//
// Phases of the same length, in this order; in every one the amplifier
// also sends its ordinary feed, frames of 32 inputs and 32 outputs at 20 a
// second:
// - no flood;
// - floods, as fast as the socket takes the frames, of: frames that are no
//   socket.io event ("x"); ordinary meter frames; both by turns; meter
//   frames of no channel (about 100 bytes, the most frames a byte); frames
//   of empty readings, each of an event of its own;
// - no flood, large frames: frames of about 900 kB at 4 a second;
// - flood of large frames: about 900 kB each.
// Each prints the longest stall and the 99th percentile of the turns, the
// longest timer gap, the processor's polls a second and the longest time
// between two of them at the device, the frames sent, the
// frames that reached the meter model and the meter updates. Then, for
// each flood, its longest stall beside the goal of 100 ms and its poll
// rate beside the no-flood phase's (goal: within 20 %; more polls than that
// are repeats of polls answered late). It asserts nothing.

#include "amplifiers/ArxModelRepository.h"
#include "comms/IArxAddress.h"
#include "devices/HChassis.h"

#include "ArxMeterRig.h"
#include "BenchMessages.h"
#include "BenchSandbox.h"
#include "BenchTiming.h"
#include "DeviceThread.h"
#include "ProcessorPanel.h"
#include "SimulatedArxAmplifier.h"
#include "SimulatedVdsDevice.h"
#include "TurnProbe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Meters = 32;
constexpr int ProcessorMeterCount = 2;
constexpr int PhaseMs = 5000;
constexpr qint64 LargeFrameBytes = 900 * 1000;
constexpr double StallGoalMs = 100.0;
// Polls within 20 % of the no-flood rate; more are repeats of polls whose
// answer came late.
constexpr double PollRateGoal = 0.2;

using AmplifierThread = DeviceThread<SimulatedArxAmplifier>;
using ProcessorThread = DeviceThread<SimulatedVdsDevice>;

// Gives every channel a reading the meters show.
void setReadings(SimulatedArxAmplifier &amplifier, int channels)
{
    amplifier.setInputCount(channels);
    amplifier.setOutputCount(channels);
    for (int ch = 0; ch < channels; ++ch) {
        const double swing = 0.5 + 0.45 * std::sin(double(ch));
        amplifier.setOutputRms(ch, 40.0 * std::pow(10.0, (-52.0 + 54.0 * swing) / 16.657));
        amplifier.setInputReading(ch, {0.1 * swing, 0.2 * swing, 0.0, 0.0});
    }
}

struct PhaseFigures
{
    double longestStallMs = 0;
    double p99TurnMs = 0;
    double longestTimerGapMs = 0;
    qint64 framesSent = 0;
    int framesParsed = 0;
    int meterUpdates = 0;
    double pollsPerSecond = 0;
    qint64 longestPollGapMs = 0;
};

// What the amplifier sends in one phase, beside its ordinary feed.
struct Phase
{
    const char *name;
    bool flood;
    SimulatedArxAmplifier::FloodKind kind;
};

} // namespace

int main(int argc, char **argv)
{
    BenchSandbox sandbox;
    preferOffscreenPlatform();
    QGuiApplication app(argc, argv);
    hideAllMessages();

    AmplifierThread amplifier;
    IArxAddress::setPort(amplifier.get<quint16>([](SimulatedArxAmplifier &a) { return a.port(); }));
    amplifier.with([](SimulatedArxAmplifier &a) { setReadings(a, Meters); });
    ProcessorThread processor;
    processor.with([](SimulatedVdsDevice &d) {
        d.setValueStoreEnabled(true);
        d.setSubscriptionAccepted(false);
        d.setLevelList("1", {"-50.0", "-10.0", "-30.0", "-40.0"});
    });

    ArxMeterRig rig(Meters);
    const int bound = rig.boundCount();
    ProcessorPanel processorMeters(processor.get<quint16>([](SimulatedVdsDevice &d) { return d.port(); }),
                                    ProcessorMeterCount, QStringLiteral("4x/s"));

    ArxModelRepository *pRepository = rig.chassis()->arxModelRepository();
    int updates = 0;
    QObject::connect(pRepository, &ArxModelRepository::audioModelUpdate, &app,
                     [&](const ArxWebSocketModel &) { ++updates; });

    std::printf("ARX meter flood: the GUI thread's longest stall and a processor's meter polls, %d bar meters "
                "on an ARX amplifier's feed and %d on a processor polled 4 times a second\n",
                Meters, ProcessorMeterCount);
    std::printf("simulated amplifier and processor on 127.0.0.1, each on a thread of its own; %d ms a phase; "
                "stall: the longest turn of the GUI thread's event loop\n",
                PhaseMs);
    if (bound != Meters || !waitFor([&] { return pRepository->isWebSocketConnected(); }, 5000)
        || !processorMeters.start(5000) || processorMeters.boundCount() != ProcessorMeterCount) {
        std::printf("could not set up %d meters against the local amplifier (%d bound) and %d against the local "
                    "processor (%d bound)\n",
                    Meters, bound, ProcessorMeterCount, processorMeters.boundCount());
        return 0;
    }

    auto polls = [&] { return processor.get<int>([](SimulatedVdsDevice &d) { return d.commandCount("GL "); }); };
    auto deviceMs = [&] { return processor.get<qint64>([](SimulatedVdsDevice &d) { return d.elapsedMs(); }); };
    // The longest time without a poll at the device between the two times.
    auto longestPollGap = [&](qint64 fromMs, qint64 toMs) {
        return longestGapMs(processor.get<std::vector<qint64>>([](SimulatedVdsDevice &d) { return d.commandTimes("GL "); }),
                            fromMs, toMs);
    };
    // The meters' first polls out of the way.
    waitFor([&] { return polls() >= 2 * ProcessorMeterCount; }, 5000);

    auto measure = [&](const std::function<void()> &start, const std::function<void()> &stop) {
        PhaseFigures figures;
        auto framesSent = [&] {
            return amplifier.get<qint64>([](SimulatedArxAmplifier &a) { return a.framesSent(); });
        };
        const qint64 sentBefore = framesSent();
        const int parsedBefore = pRepository->frameCount();
        const int updatesBefore = updates;
        const int pollsBefore = polls();
        const qint64 deviceStartMs = deviceMs();
        std::vector<qint64> gapsNs;
        QElapsedTimer clock;
        qint64 lastNs = -1;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, &app, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (lastNs >= 0)
                gapsNs.push_back(now - lastNs);
            lastNs = now;
        });
        TurnProbe turns;
        start();
        clock.start();
        probe.start();
        turns.start();
        waitFor([&] { return clock.elapsed() >= PhaseMs; }, 2 * PhaseMs);
        const qint64 phaseMs = clock.elapsed();
        const int pollsDuring = polls() - pollsBefore;
        figures.longestPollGapMs = longestPollGap(deviceStartMs, deviceMs());
        turns.stop();
        probe.stop();
        if (lastNs >= 0)
            gapsNs.push_back(clock.nsecsElapsed() - lastNs);
        stop();
        // Let what is on the way arrive before the next phase.
        waitFor([&] { return false; }, 500);
        const LatencyFigures turnFigures = latencyFigures(turns.turnsNs, 1e6);
        figures.longestStallMs = turnFigures.max;
        figures.p99TurnMs = turnFigures.p99;
        figures.longestTimerGapMs = latencyFigures(gapsNs, 1e6).max;
        figures.framesSent = framesSent() - sentBefore;
        figures.framesParsed = pRepository->frameCount() - parsedBefore;
        figures.meterUpdates = updates - updatesBefore;
        figures.pollsPerSecond = phaseMs > 0 ? 1000.0 * pollsDuring / double(phaseMs) : 0.0;
        return figures;
    };
    auto runPhase = [&](const Phase &phase, int feedRate) {
        return measure(
            [&] {
                amplifier.with([&](SimulatedArxAmplifier &a) {
                    a.startFeed(feedRate);
                    if (phase.flood)
                        a.startFlood(0, phase.kind);
                });
            },
            [&] {
                amplifier.with([](SimulatedArxAmplifier &a) {
                    a.stopFlood();
                    a.stopFeed();
                });
            });
    };

    using Kind = SimulatedArxAmplifier::FloodKind;
    const Phase noFlood{"no flood", false, Kind::Meters};
    const Phase floods[] = {
        {"flood: no events (\"x\")", true, Kind::NonEvent},
        {"flood: meter frames", true, Kind::Meters},
        {"flood: \"x\" and meter frames", true, Kind::Mixed},
        {"flood: many events", true, Kind::ManyEvents},
    };
    const Phase smallFrames{"flood: meter frames, no channel", true, Kind::Meters};
    const Phase largeFrames{"flood: large frames", true, Kind::Meters};

    struct Row
    {
        const char *name;
        PhaseFigures figures;
        bool flood;
    };
    std::vector<Row> rows;
    const PhaseFigures normal = runPhase(noFlood, 20);
    rows.push_back({"no flood: 20 frames/s", normal, false});
    for (const Phase &phase : floods)
        rows.push_back({phase.name, runPhase(phase, 20), true});

    amplifier.with([](SimulatedArxAmplifier &a) { setReadings(a, 0); });
    rows.push_back({smallFrames.name, runPhase(smallFrames, 20), true});

    // Enough channels for a frame of the large size.
    amplifier.with([](SimulatedArxAmplifier &a) {
        int channels = 1000;
        setReadings(a, channels);
        const qint64 bytes = a.metersFrame().toUtf8().size();
        channels = int(double(channels) * double(LargeFrameBytes) / double(bytes));
        setReadings(a, channels);
    });
    rows.push_back({"no flood: large frames, 4/s", runPhase(noFlood, 4), false});
    rows.push_back({largeFrames.name, runPhase(largeFrames, 4), true});

    std::printf("\n%-34s %9s %9s %9s %8s %9s %9s %8s %8s\n", "", "stall ms", "p99 turn", "timer gap", "polls/s",
                "poll gap", "sent", "to model", "updates");
    for (const Row &row : rows) {
        const PhaseFigures &f = row.figures;
        std::printf("%-34s %9.1f %9.2f %9.1f %8.2f %9lld %9lld %8d %8d\n", row.name, f.longestStallMs,
                    f.p99TurnMs, f.longestTimerGapMs, f.pollsPerSecond, static_cast<long long>(f.longestPollGapMs),
                    static_cast<long long>(f.framesSent), f.framesParsed, f.meterUpdates);
    }
    std::printf("\nagainst the goals (longest stall under %.0f ms; polls within %.0f %% of no flood's %.2f/s):\n",
                StallGoalMs, 100.0 * PollRateGoal, normal.pollsPerSecond);
    for (const Row &row : rows) {
        if (!row.flood)
            continue;
        const double pollRatio = normal.pollsPerSecond > 0 ? row.figures.pollsPerSecond / normal.pollsPerSecond : 0;
        std::printf("%-34s stall %7.1f ms (%s)   polls %5.2f/s, ratio %.2f (%s)\n", row.name,
                    row.figures.longestStallMs, row.figures.longestStallMs < StallGoalMs ? "met" : "missed",
                    row.figures.pollsPerSecond, pollRatio, qAbs(pollRatio - 1.0) <= PollRateGoal ? "met" : "missed");
    }
    return 0;
}
