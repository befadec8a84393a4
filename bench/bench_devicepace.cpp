// Figures for VDS devices that do not keep a healthy device's pace, each a
// simulated VDS device on a thread of its own on 127.0.0.1, reached through
// the program's own PVDSProtocol, ITcpClient and controls (the shipped QML
// faders and bar meters, ProcessorPanel).
//
// Late devices: two faders on the gains of a processor that answers every
// command at once, or 300, 600 or 1000 ms late (simdevice --delay), in poll
// mode and in subscribe mode, the faders polled as the model polls the
// panel on screen. For each: the commands the device receives a second,
// counted over MeasureMs once the faders were given SettleMs to show the
// device's values; and the seconds from a change of both values at the
// device (reported by the device itself where subscribed) to both faders'
// transforms holding them, waited for at most ShowCapMs ("not shown within
// N s"). Beside each, its ratio to the prompt device's in the same mode.
//
// Devices that lose or delay answers: a processor with two faders and two
// bar meters (4 polls a second each) in poll mode, prompt, losing one
// answer in ten, answering every other command, or answering every command
// 600 ms late. Each runs RunMs; then a fader is moved (its set sent as the
// fader sends it) and the other value changed at the device. It prints the
// commands the device received a second, the messages queued at the end
// and the most queued at any poll, the seconds from the move to the value
// at the device and from the change at the device to the fader's
// transform, each against the goals: a flat queue, the move at the device
// within 2 s, the change shown within 3 s.
//
// A flooding device: a processor with two faders and two bar meters (4
// polls a second each), in subscribe mode, and beside it a second
// processor with two bar meters. Phases of PhaseMs: no flood; the first
// processor flooding its connection, as fast as the socket takes the bytes,
// with value lines (the get replies of its values) and then with random
// bytes (simdevice --flood). Each prints the GUI thread's longest turn of
// its event loop and the 99th percentile, the second processor's meter
// polls a second at the device and the longest time between two, the first
// processor's own polls a second, the megabytes flooded and the program's
// resident memory at the phase's end. Then each flood against the goals:
// the longest turn under 100 ms and the second processor's polls within
// 20 % of the no-flood phase's. It asserts nothing.

#include "comms/TTransform.h"
#include "controls/CControl.h"

#include "BenchMessages.h"
#include "BenchSandbox.h"
#include "BenchTiming.h"
#include "DeviceThread.h"
#include "ProcessMemory.h"
#include "ProcessorPanel.h"
#include "SimulatedVdsDevice.h"
#include "TurnProbe.h"
#include "WidgetWindow.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using ProcessorThread = DeviceThread<SimulatedVdsDevice>;

constexpr int StartMs = 5000;
constexpr int SettleMs = 5000;
constexpr int MeasureMs = 5000;
constexpr int ShowCapMs = 10000;
constexpr int PhaseMs = 5000;
constexpr double TurnGoalMs = 100.0;
constexpr double PollRateGoal = 0.2;

const QStringList kLabels = {QStringLiteral("Music Gain"), QStringLiteral("Mic Gain")};
const QList<QByteArray> kKeys = {"GA\"Music Gain\">1", "GA\"Mic Gain\">1"};
const QList<QByteArray> kFirstValues = {"-10.0", "-20.0"};
const QList<QByteArray> kChangedValues = {"-30.0", "-40.0"};
const QList<QByteArray> kLevels = {"-50.0", "-10.0", "-30.0", "-40.0"};

quint16 portOf(ProcessorThread &device)
{
    return device.get<quint16>([](SimulatedVdsDevice &d) { return d.port(); });
}

// Changes the values at the device, which reports each one it has a
// subscription for, as a device does.
void changeAtDevice(ProcessorThread &device, const QList<QByteArray> &values)
{
    device.with([&](SimulatedVdsDevice &d) {
        for (int i = 0; i < kKeys.size(); ++i) {
            d.setValue(kKeys.at(i), values.at(i));
            if (d.subscriptions().contains(kKeys.at(i)))
                d.push(d.replyLine(kKeys.at(i)));
        }
    });
}

// Whether each fader's transform holds its value.
bool showing(const ProcessorPanel &panel, const QList<QByteArray> &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const CControl *pFader = panel.fader(i);
        if (!pFader || !pFader->transform()
            || pFader->transform()->replyText() != QString::fromLatin1(values.at(i)))
            return false;
    }
    return true;
}

struct LateFigures
{
    bool started = false;
    bool settled = false;
    double commandsPerSecond = 0;
    bool shown = false;
    double shownSeconds = 0;
};

LateFigures runLate(int delayMs, bool subscribe)
{
    LateFigures f;
    ProcessorThread device;
    device.with([&](SimulatedVdsDevice &d) {
        d.setValueStoreEnabled(true);
        d.setSubscriptionAccepted(subscribe);
        d.setReplyDelay(delayMs);
        for (int i = 0; i < kKeys.size(); ++i)
            d.setValue(kKeys.at(i), kFirstValues.at(i));
    });
    WidgetWindow widgets;
    ProcessorPanel panel(portOf(device), 0, QStringLiteral("4x/s"), kLabels);
    f.started = panel.start(StartMs, false);
    if (!f.started)
        return f;
    f.settled = waitFor([&] { return showing(panel, kFirstValues); }, SettleMs);

    auto commands = [&] { return device.get<int>([](SimulatedVdsDevice &d) { return d.commandCount(); }); };
    QElapsedTimer clock;
    const int before = commands();
    clock.start();
    waitFor([] { return false; }, MeasureMs);
    f.commandsPerSecond = 1000.0 * (commands() - before) / double(clock.elapsed());

    changeAtDevice(device, kChangedValues);
    clock.start();
    f.shown = waitFor([&] { return showing(panel, kChangedValues); }, ShowCapMs);
    f.shownSeconds = double(clock.elapsed()) / 1000.0;
    return f;
}

void printLateRows()
{
    const int delays[] = {0, 300, 600, 1000};
    std::printf("Late devices: two faders polled every 250 ms as the panel on screen; commands at the device over "
                "%d s, then both values changed at the device (shown: both faders' transforms hold them)\n\n",
                MeasureMs / 1000);
    std::printf("%-10s %-12s %12s %7s %22s %7s\n", "mode", "answers", "commands/s", "ratio", "shown after", "ratio");
    for (const bool subscribe : {false, true}) {
        LateFigures prompt;
        for (const int delayMs : delays) {
            const LateFigures f = runLate(delayMs, subscribe);
            if (delayMs == 0)
                prompt = f;
            const char *mode = subscribe ? "subscribe" : "poll";
            const QByteArray late = delayMs == 0 ? QByteArray("at once") : QByteArray::number(delayMs) + " ms late";
            if (!f.started) {
                std::printf("%-10s %-12s no connection: the device did not answer within %d s\n", mode,
                            late.constData(), StartMs / 1000);
                continue;
            }
            QByteArray commandRatio = "-";
            if (prompt.commandsPerSecond > 0)
                commandRatio = QByteArray::number(f.commandsPerSecond / prompt.commandsPerSecond, 'f', 2);
            QByteArray shown = f.shown ? QByteArray::number(f.shownSeconds, 'f', 3) + " s"
                                       : "not shown within " + QByteArray::number(ShowCapMs / 1000) + " s";
            QByteArray shownRatio = "-";
            if (f.shown && prompt.shown && prompt.shownSeconds >= 0.001)
                shownRatio = QByteArray::number(f.shownSeconds / prompt.shownSeconds, 'f', 1);
            std::printf("%-10s %-12s %12.2f %7s %22s %7s%s\n", mode, late.constData(), f.commandsPerSecond,
                        commandRatio.constData(), shown.constData(), shownRatio.constData(),
                        f.settled ? "" : "   (the first values were not shown either)");
            std::fflush(stdout);
        }
    }
}

constexpr int RunMs = 60000;
constexpr int MoveCapMs = 30000;
constexpr double MoveGoalSeconds = 2.0;
constexpr double ShowGoalSeconds = 3.0;

struct LossyFigures
{
    bool started = false;
    double commandsPerSecond = 0;
    int queuedAtEnd = 0;
    int mostQueued = 0;
    int queuedAtHalf = 0;
    bool moved = false;
    double moveSeconds = 0;
    bool shown = false;
    double shownSeconds = 0;
};

enum class Answers { Prompt, LosingOneInTen, EveryOther, Late600 };

LossyFigures runLossy(Answers answers)
{
    LossyFigures f;
    ProcessorThread device;
    device.with([&](SimulatedVdsDevice &d) {
        d.setValueStoreEnabled(true);
        d.setSubscriptionAccepted(false);
        d.setLevelList("1", kLevels);
        d.setLevelList("2", kLevels);
        for (int i = 0; i < kKeys.size(); ++i)
            d.setValue(kKeys.at(i), kFirstValues.at(i));
        if (answers == Answers::Late600)
            d.setReplyDelay(600);
        else if (answers == Answers::LosingOneInTen)
            d.setAnswerLoss([](int number, const QByteArray &) { return number % 10 == 0; });
        else if (answers == Answers::EveryOther)
            d.setAnswerLoss([](int number, const QByteArray &) { return number % 2 == 0; });
    });
    WidgetWindow widgets;
    ProcessorPanel panel(portOf(device), 2, QStringLiteral("4x/s"), kLabels);
    f.started = panel.start(StartMs, false);
    if (!f.started)
        return f;
    QTimer sampling;
    QObject::connect(&sampling, &QTimer::timeout, &sampling,
                     [&] { f.mostQueued = qMax(f.mostQueued, panel.client().queuedMessages()); });
    sampling.start(250);
    auto commands = [&] { return device.get<int>([](SimulatedVdsDevice &d) { return d.commandCount(); }); };
    QElapsedTimer clock;
    const int before = commands();
    clock.start();
    waitFor([&] { return clock.elapsed() >= RunMs / 2; }, RunMs);
    f.queuedAtHalf = panel.client().queuedMessages();
    waitFor([&] { return clock.elapsed() >= RunMs; }, RunMs);
    f.commandsPerSecond = 1000.0 * (commands() - before) / double(clock.elapsed());
    f.queuedAtEnd = panel.client().queuedMessages();
    sampling.stop();

    // The fader moved, as it sends a value; the other value changed at the
    // device.
    CControl *pMoved = panel.fader(0);
    pMoved->transform()->setText(QStringLiteral("-3.0"));
    pMoved->node()->protocol()->sendLatestValue(pMoved->transform());
    clock.start();
    f.moved = waitFor(
        [&] { return device.get<QByteArray>([](SimulatedVdsDevice &d) { return d.value(kKeys.at(0)); }) == "-3.0"; },
        MoveCapMs);
    f.moveSeconds = double(clock.elapsed()) / 1000.0;
    device.with([](SimulatedVdsDevice &d) { d.setValue(kKeys.at(1), "-7.5"); });
    clock.start();
    f.shown = waitFor([&] { return panel.fader(1)->transform()->replyText() == QLatin1String("-7.5"); },
                      MoveCapMs);
    f.shownSeconds = double(clock.elapsed()) / 1000.0;
    return f;
}

void printLossyRows()
{
    std::printf("\nDevices that lose or delay answers, poll mode: two faders polled every 250 ms and two bar "
                "meters 4 times a second, %d s each; then a fader moved and the other value changed at the "
                "device\n\n",
                RunMs / 1000);
    std::printf("%-24s %11s %7s %8s %8s %8s %11s %11s\n", "answers", "commands/s", "ratio", "queued",
                "at half", "most", "move (s)", "shown (s)");
    struct Row
    {
        const char *name;
        Answers answers;
    };
    const Row rows[] = {{"prompt", Answers::Prompt},
                        {"losing 1 in 10", Answers::LosingOneInTen},
                        {"every other command", Answers::EveryOther},
                        {"600 ms late", Answers::Late600}};
    double promptRate = 0;
    for (const Row &row : rows) {
        const LossyFigures f = runLossy(row.answers);
        if (!f.started) {
            std::printf("%-24s no connection: the device did not answer within %d s\n", row.name,
                        StartMs / 1000);
            continue;
        }
        if (row.answers == Answers::Prompt)
            promptRate = f.commandsPerSecond;
        const QByteArray ratio = promptRate > 0 ? QByteArray::number(f.commandsPerSecond / promptRate, 'f', 2)
                                                : QByteArray("-");
        const QByteArray move = f.moved ? QByteArray::number(f.moveSeconds, 'f', 2) : QByteArray("never");
        const QByteArray shown = f.shown ? QByteArray::number(f.shownSeconds, 'f', 2) : QByteArray("never");
        std::printf("%-24s %11.2f %7s %8d %8d %8d %11s %11s   (queue %s, move %s, change %s)\n", row.name,
                    f.commandsPerSecond, ratio.constData(), f.queuedAtEnd, f.queuedAtHalf, f.mostQueued,
                    move.constData(), shown.constData(),
                    f.queuedAtEnd <= qMax(f.queuedAtHalf, 4) ? "flat" : "growing",
                    f.moved && f.moveSeconds < MoveGoalSeconds ? "met" : "missed",
                    f.shown && f.shownSeconds < ShowGoalSeconds ? "met" : "missed");
        std::fflush(stdout);
    }
}

struct PhaseFigures
{
    double longestTurnMs = 0;
    double p99TurnMs = 0;
    double pollsPerSecond = 0;
    qint64 longestPollGapMs = 0;
    double ownPollsPerSecond = 0;
    double floodedMiB = 0;
    double rssMiB = 0;
};

void printFloodRows()
{
    ProcessorThread neighbour;
    neighbour.with([](SimulatedVdsDevice &d) {
        d.setValueStoreEnabled(true);
        d.setLevelList("1", kLevels);
    });
    WidgetWindow widgets;
    ProcessorPanel polled(portOf(neighbour), 2, QStringLiteral("4x/s"));
    std::printf("\nA flooding device: a processor in subscribe mode with two faders and two bar meters, beside a "
                "second processor with two bar meters, each meter polled 4 times a second; %d ms a phase, each "
                "with the first processor and its connection made anew\n",
                PhaseMs);
    if (!polled.start(StartMs) || polled.boundCount() != 2) {
        std::printf("could not set the second processor up\n");
        return;
    }

    auto pollTimes = [](ProcessorThread &device) {
        return device.get<std::vector<qint64>>([](SimulatedVdsDevice &d) { return d.commandTimes("GL "); });
    };
    auto deviceMs = [](ProcessorThread &device) {
        return device.get<qint64>([](SimulatedVdsDevice &d) { return d.elapsedMs(); });
    };

    // Phases that did not come about print as 0.
    auto runPhase = [&](bool flood, SimulatedVdsDevice::FloodKind kind) {
        PhaseFigures f;
        ProcessorThread flooder;
        flooder.with([](SimulatedVdsDevice &d) {
            d.setValueStoreEnabled(true);
            for (int i = 0; i < kKeys.size(); ++i)
                d.setValue(kKeys.at(i), kFirstValues.at(i));
            d.setLevelList("1", kLevels);
        });
        ProcessorPanel flooded(portOf(flooder), 2, QStringLiteral("4x/s"), kLabels);
        if (!flooded.start(StartMs) || flooded.boundCount() != 2
            || !waitFor([&] { return showing(flooded, kFirstValues); }, SettleMs))
            return f;
        const size_t pollsBefore = pollTimes(neighbour).size();
        const size_t ownBefore = pollTimes(flooder).size();
        const qint64 fromMs = deviceMs(neighbour);
        if (flood)
            flooder.with([kind](SimulatedVdsDevice &d) { d.startFlood(kind); });
        TurnProbe turns;
        QElapsedTimer clock;
        clock.start();
        turns.start();
        waitFor([&] { return clock.elapsed() >= PhaseMs; }, 2 * PhaseMs);
        turns.stop();
        const double seconds = double(clock.elapsed()) / 1000.0;
        const std::vector<qint64> polls = pollTimes(neighbour);
        f.pollsPerSecond = double(polls.size() - pollsBefore) / seconds;
        f.longestPollGapMs = longestGapMs(polls, fromMs, deviceMs(neighbour));
        f.ownPollsPerSecond = double(pollTimes(flooder).size() - ownBefore) / seconds;
        f.floodedMiB = double(flooder.get<qint64>([](SimulatedVdsDevice &d) { return d.floodBytesSent(); }))
            / (1024.0 * 1024.0);
        flooder.with([](SimulatedVdsDevice &d) { d.stopFlood(); });
        const LatencyFigures turnFigures = latencyFigures(turns.turnsNs, 1e6);
        f.longestTurnMs = turnFigures.max;
        f.p99TurnMs = turnFigures.p99;
        ProcessSample sample;
        if (readProcessSample(QCoreApplication::applicationPid(), &sample))
            f.rssMiB = sample.rssMiB;
        return f;
    };

    using Kind = SimulatedVdsDevice::FloodKind;
    struct Row
    {
        const char *name;
        PhaseFigures figures;
    };
    const PhaseFigures calm = runPhase(false, Kind::Values);
    const Row rows[] = {{"no flood", calm},
                        {"flood: value lines", runPhase(true, Kind::Values)},
                        {"flood: random bytes", runPhase(true, Kind::Random)}};

    std::printf("\n%-22s %9s %9s %9s %9s %9s %10s %8s\n", "", "turn ms", "p99 turn", "polls/s", "poll gap",
                "own polls", "flooded MiB", "RSS MiB");
    for (const Row &row : rows) {
        const PhaseFigures &f = row.figures;
        std::printf("%-22s %9.1f %9.2f %9.2f %9lld %9.2f %10.1f %8.1f\n", row.name, f.longestTurnMs, f.p99TurnMs,
                    f.pollsPerSecond, static_cast<long long>(f.longestPollGapMs), f.ownPollsPerSecond, f.floodedMiB,
                    f.rssMiB);
    }
    std::printf("\nagainst the goals (longest turn under %.0f ms; the second processor's polls within %.0f %% of no "
                "flood's %.2f/s):\n",
                TurnGoalMs, 100.0 * PollRateGoal, calm.pollsPerSecond);
    for (const Row &row : rows) {
        if (&row == &rows[0])
            continue;
        const double ratio = calm.pollsPerSecond > 0 ? row.figures.pollsPerSecond / calm.pollsPerSecond : 0.0;
        std::printf("%-22s turn %7.1f ms (%s)   polls %5.2f/s, ratio %.2f (%s)\n", row.name,
                    row.figures.longestTurnMs, row.figures.longestTurnMs < TurnGoalMs ? "met" : "missed",
                    row.figures.pollsPerSecond, ratio, qAbs(ratio - 1.0) <= PollRateGoal ? "met" : "missed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    BenchSandbox sandbox;
    preferOffscreenPlatform();
    QGuiApplication app(argc, argv);
    hideAllMessages();
    printLateRows();
    printLossyRows();
    printFloodRows();
    return 0;
}
