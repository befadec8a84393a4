// Figures for level buttons on a processor that answers late: a simulated
// VDS device on a thread of its own on 127.0.0.1, answering every command
// at once or 150, 800 or 1500 ms late, in poll mode and in subscribe mode,
// reached through the program's own PVDSProtocol, ITcpClient and the
// shipped QML level buttons with their WLevelButtons (ProcessorPanel),
// polled as the model polls the panel on screen.
//
// For each: once the buttons show the device's value and take input, "+"
// is pressed Presses times, 0.35 s apart, as an operator's hand does (the
// press the mouse area makes: the item's click()). At the device, in the
// order it received them: the presses that reached it as no set (lost),
// and the sets that are not exactly one step of 0.5 dB above the one
// before (out of step: a repeat, or a step the other way), both per 100
// presses, and whether its value ends at the start plus a step a press.
// Beside them, how often the value the buttons showed went down while
// only "+" was pressed, until the device had a set a press (steps back).
// Then the device changes the value itself (and reports it where it is
// subscribed), and the figure is the seconds until the buttons'
// "valueText" shows it, beside its ratio to the prompt device's in the
// same mode, and whether it still does two answer delays and a second
// later (kept). The goals: nothing lost, nothing out of step, the
// last value right, the change shown within ShowGoalSeconds and kept. It
// asserts nothing.

#include "controls/CControl.h"
#include "widgets/WLevelButtons.h"

#include "BenchMessages.h"
#include "BenchSandbox.h"
#include "BenchTiming.h"
#include "DeviceThread.h"
#include "ProcessorPanel.h"
#include "QuickItemSearch.h"
#include "SimulatedVdsDevice.h"
#include "WidgetWindow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

using ProcessorThread = DeviceThread<SimulatedVdsDevice>;

constexpr int Presses = 100;
constexpr int PressIntervalMs = 350;
constexpr int StartMs = 10000;
constexpr int ReadyMs = 20000;
constexpr int DrainMs = 60000;
constexpr int ShowCapMs = 15000;
constexpr int MaxStrays = 3;
constexpr double ShowGoalSeconds = 3.0;

constexpr double StepDb = 0.5;
constexpr double StartDb = -40.0;
// Below the start: no press of "+" reaches it.
constexpr double ChangedDb = -45.0;

const QString kLabel = QStringLiteral("Music Gain");
const QByteArray kKey = "GA\"Music Gain\">1";
const QByteArray kSet = "SA \"Music Gain\">1=";

QByteArray dbText(double db)
{
    return QByteArray::number(db, 'f', 1);
}

bool sameDb(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

int commandsOf(ProcessorThread &device, const QByteArray &prefix)
{
    return device.get<int>([&](SimulatedVdsDevice &d) { return d.commandCount(prefix); });
}

struct Figures
{
    bool started = false;
    bool ready = false;
    bool pressed = false;
    bool drained = false;
    int sets = 0;
    int lost = 0;
    int outOfStep = 0;
    // The first few sets out of step, each with the one before it.
    QList<QByteArray> strays;
    QByteArray finalValue;
    bool finalRight = false;
    int stepsBack = 0;
    bool shown = false;
    double shownSeconds = 0;
    bool kept = false;
};

Figures run(int delayMs, bool subscribe)
{
    Figures f;
    ProcessorThread device;
    device.with([&](SimulatedVdsDevice &d) {
        d.setValueStoreEnabled(true);
        d.setSubscriptionAccepted(subscribe);
        d.setReplyDelay(delayMs);
        d.setValue(kKey, dbText(StartDb));
    });
    WidgetWindow widgets;
    ProcessorPanel panel(device.get<quint16>([](SimulatedVdsDevice &d) { return d.port(); }), 0,
                         QStringLiteral("4x/s"), {}, {kLabel});
    f.started = panel.start(StartMs);
    const CControl *pControl = panel.levelButtons(0);
    auto *pButtons = pControl ? qobject_cast<WLevelButtons *>(pControl->widgets().value(0)) : nullptr;
    QQuickItem *pUp = pButtons ? findQuickItem(pButtons->item(), QStringLiteral("upButton")) : nullptr;
    if (!f.started || !pUp)
        return f;
    auto shownText = [&] { return pButtons->itemProperty("valueText").toString(); };
    auto subscribed = [&] {
        return device.get<bool>([](SimulatedVdsDevice &d) { return d.subscriptions().contains(kKey); });
    };
    f.ready = waitFor(
        [&] {
            return shownText() == QLatin1String(dbText(StartDb)) && !pButtons->isInputBlocked()
                && (!subscribe || subscribed());
        },
        ReadyMs);
    if (!f.ready)
        return f;

    // The shown value, looked at every 10 ms: only "+" is pressed, so any
    // fall is a step back.
    double lastShown = StartDb;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        bool ok = false;
        const double shown = shownText().toDouble(&ok);
        if (!ok)
            return;
        if (shown < lastShown - 1e-6)
            ++f.stepsBack;
        lastShown = shown;
    });
    watch.start();

    const qsizetype before = device.get<qsizetype>([](SimulatedVdsDevice &d) { return d.commands().size(); });
    const int setsBefore = commandsOf(device, kSet);
    int presses = 0;
    QTimer hand;
    hand.setInterval(PressIntervalMs);
    QObject::connect(&hand, &QTimer::timeout, &hand, [&] {
        QMetaObject::invokeMethod(pUp, "click");
        if (++presses == Presses)
            hand.stop();
    });
    hand.start();
    f.pressed = waitFor([&] { return !hand.isActive(); }, Presses * PressIntervalMs + 30000);
    hand.stop();
    // Awaited at the device, not behind a message of the benchmark's own:
    // one more write for the dispatcher to pair could change the figures.
    f.drained = waitFor([&] { return commandsOf(device, kSet) - setsBefore >= presses; }, DrainMs);
    f.finalValue = device.get<QByteArray>([](SimulatedVdsDevice &d) { return d.value(kKey); });
    f.finalRight = sameDb(f.finalValue.toDouble(), StartDb + Presses * StepDb) && presses == Presses;
    watch.stop();
    // The device's own change, reported as a device does where it is
    // subscribed to.
    device.with([](SimulatedVdsDevice &d) {
        d.setValue(kKey, dbText(ChangedDb));
        if (d.subscriptions().contains(kKey))
            d.push(d.replyLine(kKey));
    });
    QElapsedTimer clock;
    clock.start();
    const QString changed = QString::fromLatin1(dbText(ChangedDb));
    f.shown = waitFor([&] { return shownText() == changed; }, ShowCapMs);
    f.shownSeconds = double(clock.elapsed()) / 1000.0;
    // Answers to what was asked before the change may still come.
    f.kept = f.shown && !waitFor([&] { return shownText() != changed; }, 2 * delayMs + 1000);

    // Counted last, so that a set written again late is counted too.
    const QList<SimulatedVdsDevice::Command> commands
        = device.get<QList<SimulatedVdsDevice::Command>>([](SimulatedVdsDevice &d) { return d.commands(); });
    double previous = StartDb;
    qint64 previousMs = -1;
    for (qsizetype i = before; i < commands.size(); ++i) {
        const SimulatedVdsDevice::Command &command = commands.at(i);
        if (!command.text.startsWith(kSet))
            continue;
        ++f.sets;
        const double value = command.text.mid(kSet.size()).toDouble();
        if (!sameDb(value, previous + StepDb) && ++f.outOfStep <= MaxStrays) {
            const char *kind = sameDb(value, previous) ? "a repeat" : value < previous ? "down" : "a leap";
            QByteArray stray = "set " + QByteArray::number(f.sets) + ": " + dbText(value) + " after "
                + dbText(previous) + " (" + kind + ")";
            if (previousMs >= 0)
                stray += ", " + QByteArray::number(command.atMs - previousMs) + " ms later";
            f.strays.append(stray);
        }
        previous = value;
        previousMs = command.atMs;
    }
    f.lost = qMax(0, presses - f.sets);
    return f;
}

QByteArray perHundred(int count)
{
    return QByteArray::number(100.0 * count / Presses, 'f', count * 100 % Presses == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    BenchSandbox sandbox;
    preferOffscreenPlatform();
    QGuiApplication app(argc, argv);
    hideAllMessages();

    const double finalDb = StartDb + Presses * StepDb;
    std::printf("Level buttons on \"%s\" (step %.1f dB), polled every 250 ms as the panel on screen: %d presses of "
                "\"+\", %d ms apart, from %s dB (so to %s dB), counted per 100 presses at the device; then the "
                "value changed at the device to %s dB and the seconds until the buttons show it\n\n",
                qPrintable(kLabel), StepDb, Presses, PressIntervalMs, dbText(StartDb).constData(),
                dbText(finalDb).constData(), dbText(ChangedDb).constData());
    std::printf("%-10s %-12s %6s %9s %12s %13s %11s %10s %6s %5s\n", "mode", "answers", "sets", "lost/100",
                "out of step", "final dB", "steps back", "shown (s)", "ratio", "kept");

    struct Row
    {
        QByteArray name;
        bool met = false;
        QByteArray why;
    };
    QList<Row> rows;
    for (const bool subscribe : {false, true}) {
        Figures prompt;
        for (const int delayMs : {0, 150, 800, 1500}) {
            const Figures f = run(delayMs, subscribe);
            if (delayMs == 0)
                prompt = f;
            const char *mode = subscribe ? "subscribe" : "poll";
            const QByteArray late = delayMs == 0 ? QByteArray("at once") : QByteArray::number(delayMs) + " ms late";
            Row row{QByteArray(mode) + ", " + late, false, {}};
            if (!f.started || !f.ready) {
                std::printf("%-10s %-12s %s\n", mode, late.constData(),
                            !f.started ? "no connection, or no level buttons made"
                                       : "the buttons did not show the device's value, or took no input");
                row.why = "not measured";
                rows.append(row);
                std::fflush(stdout);
                continue;
            }
            const QByteArray finalText = f.finalValue + (f.finalRight ? " (right)" : " (wrong)");
            const QByteArray shown = f.shown ? QByteArray::number(f.shownSeconds, 'f', 2)
                                             : "not shown in " + QByteArray::number(ShowCapMs / 1000) + " s";
            QByteArray ratio = "-";
            if (f.shown && prompt.shown && prompt.shownSeconds >= 0.001)
                ratio = QByteArray::number(f.shownSeconds / prompt.shownSeconds, 'f', 1);
            std::printf("%-10s %-12s %6d %9s %12s %13s %11d %10s %6s %5s%s\n", mode, late.constData(), f.sets,
                        perHundred(f.lost).constData(), perHundred(f.outOfStep).constData(),
                        finalText.constData(), f.stepsBack, shown.constData(), ratio.constData(),
                        f.shown ? (f.kept ? "yes" : "no") : "-",
                        f.pressed && f.drained ? "" : "   (the presses or their sets did not all get through in time)");
            for (const QByteArray &stray : f.strays)
                std::printf("%-23s out of step: %s\n", "", stray.constData());
            std::fflush(stdout);
            QList<QByteArray> missed;
            if (f.lost > 0)
                missed.append(perHundred(f.lost) + " lost");
            if (f.outOfStep > 0)
                missed.append(perHundred(f.outOfStep) + " out of step");
            if (!f.finalRight)
                missed.append("final value " + f.finalValue);
            if (!f.shown)
                missed.append("change " + shown);
            else if (f.shownSeconds >= ShowGoalSeconds)
                missed.append("change shown after " + shown + " s");
            else if (!f.kept)
                missed.append("change not kept");
            row.met = missed.isEmpty();
            row.why = missed.join(", ");
            rows.append(row);
        }
    }

    std::printf("\nagainst the goals (0 lost and 0 out of step per 100 presses, the final value %s dB, the "
                "device's change shown within %.0f s and kept):\n",
                dbText(finalDb).constData(), ShowGoalSeconds);
    for (const Row &row : std::as_const(rows))
        std::printf("%-24s goal %s%s%s\n", row.name.constData(), row.met ? "met" : "missed",
                    row.why.isEmpty() ? "" : ": ", row.why.constData());
    return 0;
}
