// Start-up as a user sees it: the time from starting the program's process
// to its first drawn frame, and to the first command that reaches its
// processor, beside a bare QQuickView program (bareview) started the same
// way. The program opens the built-in demo project, moved to a simulated
// VDS device on 127.0.0.1 (the demo's archive with the processor's port
// replaced, stored as the received project in the program's working
// folder). Both processes run on the same platform (offscreen unless
// QT_QPA_PLATFORM says otherwise, e.g. xcb under xvfb-run) and report their
// frames through Qt's own render-loop log, which the benchmark reads from
// their standard error. The two take turns. Prints medians; asserts
// nothing.
//
//     bench_startup [--runs N] [--exe PROGRAM] [--bare BAREVIEW]

#include "ArchiveWriter.h"
#include "BenchMessages.h"
#include "BenchSandbox.h"
#include "BenchTiming.h"
#include "SimulatedVdsDevice.h"
#include "project/UArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include <cstdio>
#include <vector>

namespace {

// Qt's render loops name every frame they draw in this category.
constexpr char FrameLogRule[] = "qt.scenegraph.time.renderloop.debug=true";
constexpr char FrameLogText[] = "Frame rendered";
constexpr int StartTimeoutMs = 30000;

// The text in the encoding of the file content it goes into: the design
// software writes panel files in UTF-16 with a byte-order mark.
QByteArray encodedLike(const QByteArray &content, const QString &text)
{
    if (content.startsWith("\xFE\xFF"))
        return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    if (content.startsWith("\xFF\xFE"))
        return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    return text.toUtf8();
}

// The built-in demo with its processor (and the proxy through which it
// reaches its amplifier) at the port given.
bool writeDemoAt(quint16 port, const QString &target)
{
    const QString demo = QStringLiteral(":/data/Varolin/Demo.cpz");
    QStringList members;
    UArchive &archive = UArchive::instance();
    if (!UArchive::checkArchive(demo, nullptr, &members) || !archive.open(demo))
        return false;
    ArchiveWriter writer;
    for (const QString &member : std::as_const(members)) {
        QFile file(archive.extractedPath(member));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray content = file.readAll();
        if (member.endsWith(QLatin1String(".cpf")) || member.endsWith(QLatin1String(".vpj")))
            content.replace(encodedLike(content, QStringLiteral("10055")),
                            encodedLike(content, QString::number(port)));
        writer.addFile(member, content);
    }
    return writer.writeTo(target);
}

struct Start
{
    double frameMs = -1;
    double commandMs = -1;
};

// Starts the program, waits for its first frame and, with a device, for
// the first command the device receives; then ends it.
bool startOnce(const QString &exe, const QString &folder, SimulatedVdsDevice *pDevice, Start *pStart)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(FrameLogRule));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(folder);
    child.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    QByteArray pending;
    *pStart = Start();
    QObject::connect(&child, &QProcess::readyReadStandardError, [&] {
        pending += child.readAllStandardError();
        if (pStart->frameMs < 0 && pending.contains(FrameLogText))
            pStart->frameMs = clock.nsecsElapsed() / 1e6;
        // Only the tail can still hold the start of the text.
        pending = pending.right(int(sizeof(FrameLogText)));
    });
    QMetaObject::Connection commands;
    if (pDevice) {
        commands = QObject::connect(pDevice, &SimulatedVdsDevice::commandReceived, [&] {
            if (pStart->commandMs < 0)
                pStart->commandMs = clock.nsecsElapsed() / 1e6;
        });
    }
    clock.start();
    child.start(exe, {});
    const bool done = waitFor([&] { return pStart->frameMs >= 0 && (!pDevice || pStart->commandMs >= 0); },
                              StartTimeoutMs);
    QObject::disconnect(commands);
    child.kill();
    child.waitForFinished(5000);
    if (pDevice)
        pDevice->dropClients();
    return done;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    BenchSandbox dir;
    if (!dir.isValid())
        return 1;
    preferOffscreenPlatform();
    QCoreApplication app(argc, argv);
    hideAllMessages();

    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const QString exe = option(QStringLiteral("--exe"),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/../varolinremote"));
    const QString bare = option(QStringLiteral("--bare"),
                                QCoreApplication::applicationDirPath() + QStringLiteral("/bareview"));
    const int runs = qMax(1, option(QStringLiteral("--runs"), QStringLiteral("7")).toInt());
    dir.unpackArchivesInside();

    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    if (!device.listen())
        return 1;
    // The program's first choice at start: a received project in its
    // designs folder, which is its working folder when none is set.
    const QString work = dir.path() + QStringLiteral("/work");
    QDir().mkpath(work);
    if (!writeDemoAt(device.port(), work + QStringLiteral("/download.cpn"))) {
        std::fprintf(stderr, "cannot write the demo project\n");
        return 1;
    }

    std::vector<double> programFrame, programCommand, bareFrame;
    for (int run = 0; run < runs; ++run) {
        Start start;
        if (!startOnce(exe, work, &device, &start)) {
            std::fprintf(stderr, "%s drew no frame or sent no command within %d s (frame %.0f ms, command %.0f ms)\n",
                         qPrintable(exe), StartTimeoutMs / 1000, start.frameMs, start.commandMs);
            return 1;
        }
        programFrame.push_back(start.frameMs);
        programCommand.push_back(start.commandMs);
        if (!startOnce(bare, dir.path(), nullptr, &start)) {
            std::fprintf(stderr, "%s drew no frame within %d s\n", qPrintable(bare), StartTimeoutMs / 1000);
            return 1;
        }
        bareFrame.push_back(start.frameMs);
    }

    const double frame = median(programFrame);
    const double command = median(programCommand);
    const double bareTime = median(bareFrame);
    std::printf("from process start, on the %s platform, medians of %d runs in turns\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")), runs);
    std::printf("program on the demo, first frame         %8.1f ms\n", frame);
    std::printf("program, first command at the processor  %8.1f ms\n", command);
    std::printf("bare QQuickView, first frame             %8.1f ms\n", bareTime);
    std::printf("first frame, program / bare view         %8.2f x\n", ratio(frame, bareTime));
    return 0;
}
