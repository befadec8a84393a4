// Opening a large project the way the program does at start: the main
// window with its QML desktop, the model, the widget factory and the
// delegate, the project read from the designs folder, one panel shown.
// The project is bench_projectload's, 2,000 faders on 100 panels and
// 20,000 on 1,000, with each panel's bounds as the design software writes
// them (the invisible rectangle of its extent). Each figure is taken in a process of its own, started
// afresh for every run, so that its memory is its own:
// - the program's time from making its main window to the first frame,
//   and its resident and anonymous memory right after that frame;
// - the same count of plain QML items (one Rectangle per fader) in one
//   document, on panels of 20 of which one is shown, from making a
//   QQuickView to its first frame, and its memory after it;
// - a bare QQuickView showing one rectangle, the memory below both;
// - the parse floor of bench_projectload: the archive unpacked and read
//   once by QXmlStreamReader.
// The three kinds of process take turns. Prints medians; asserts nothing.
//
//     bench_largeproject [--runs N]      (default 5)

#include "BenchMessages.h"
#include "BenchProject.h"
#include "BenchSandbox.h"
#include "BenchTiming.h"
#include "ProcessMemory.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int SmallScenes = 5;
constexpr int LargeScenes = 50;
constexpr int ViewWidth = 800;
constexpr int ViewHeight = 450;

// One child's figures, as it prints them on its standard output.
struct Sample
{
    double frameMs = 0;
    double rssMiB = 0;
    double anonMiB = 0;
};

void printSample(double frameMs)
{
    ProcessSample self;
    readProcessSample(QCoreApplication::applicationPid(), &self);
    std::printf("%.3f %.3f %.3f\n", frameMs, self.rssMiB, self.anonMiB);
    std::fflush(stdout);
}

// Runs the event loop until the window has swapped its first frame; the
// time from the clock's start, or a negative figure after 120 s.
double firstFrameMs(QQuickWindow *pWindow, const QElapsedTimer &clock, const std::function<void()> &show)
{
    double frameMs = -1;
    QEventLoop loop;
    QObject::connect(pWindow, &QQuickWindow::frameSwapped, &loop, [&] {
        frameMs = clock.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    show();
    loop.exec();
    return frameMs;
}

// The program on the project in its working folder.
int runProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    hideAllMessages();
    QElapsedTimer clock;
    clock.start();
    MainWindow window;
    window.setApplication(&app);
    QQuickWindow *pView = nullptr;
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *pWindow : windows) {
        if (auto *pQuick = qobject_cast<QQuickWindow *>(pWindow))
            pView = pQuick;
    }
    if (!pView)
        return 1;
    const double frameMs = firstFrameMs(pView, clock, [&window] { window.show(); });
    if (frameMs < 0)
        return 1;
    printSample(frameMs);
    // Tearing down thousands of widgets would only cost the benchmark time.
    std::_Exit(0);
}

// A QQuickView on a QML file: the plain items, or the bare rectangle.
int runView(int argc, char **argv, const QString &document)
{
    QApplication app(argc, argv);
    hideAllMessages();
    QElapsedTimer clock;
    clock.start();
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(document));
    view.resize(ViewWidth, ViewHeight);
    const double frameMs = firstFrameMs(&view, clock, [&view] { view.show(); });
    if (frameMs < 0 || view.status() != QQuickView::Ready)
        return 1;
    printSample(frameMs);
    std::_Exit(0);
}

// One Rectangle per fader, at the fader's place, on panels of 20 of which
// only the first is shown.
QByteArray plainDocument(int sceneCount)
{
    QByteArray qml = "import QtQuick\nItem {\n";
    const int panels = sceneCount * BenchProject::PanelsPerScene;
    for (int p = 0; p < panels; ++p) {
        qml += p == 0 ? "Item {\n" : "Item { visible: false\n";
        for (int i = 0; i < BenchProject::ControlsPerPanel; ++i) {
            qml += "Rectangle { x: " + QByteArray::number(40 * i)
                   + "; y: 20; width: 30; height: 200; color: \"#336699\" }\n";
        }
        qml += "}\n";
    }
    return qml + "}\n";
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Starts this benchmark again in one of its child roles; false when the
// child failed or printed no figures.
bool runChild(const QStringList &arguments, const QString &folder, Sample *pSample)
{
    QProcess child;
    child.setWorkingDirectory(folder);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 3)
        return false;
    pSample->frameMs = fields.at(0).toDouble();
    pSample->rssMiB = fields.at(1).toDouble();
    pSample->anonMiB = fields.at(2).toDouble();
    return true;
}

struct Series
{
    std::vector<double> frameMs, rssMiB, anonMiB;

    void add(const Sample &s)
    {
        frameMs.push_back(s.frameMs);
        rssMiB.push_back(s.rssMiB);
        anonMiB.push_back(s.anonMiB);
    }
};

struct Figures
{
    int controls = 0;
    double programMs = 0, programRss = 0, programAnon = 0;
    double plainMs = 0, plainRss = 0, plainAnon = 0;
    double bareRss = 0, bareAnon = 0;
    double floorMs = 0;
};

bool measure(const QString &root, int sceneCount, int runs, Figures *pFigures)
{
    const QString work = root + QStringLiteral("/project%1").arg(sceneCount);
    QDir().mkpath(work);
    // The program's first choice at start: a received project in its
    // designs folder, which is its working folder when none is set.
    const QString archive = work + QStringLiteral("/download.cpn");
    const QString plain = root + QStringLiteral("/Plain%1.qml").arg(sceneCount);
    const QString bare = root + QStringLiteral("/Bare.qml");
    if (!BenchProject::writeArchive(archive, sceneCount, true) || !writeFile(plain, plainDocument(sceneCount))
        || !writeFile(bare, "import QtQuick\nRectangle { color: \"#336699\" }\n"))
        return false;

    Series program, plainItems, bareView;
    std::vector<double> floorMs;
    for (int run = 0; run < runs; ++run) {
        Sample s;
        if (!runChild({QStringLiteral("--program")}, work, &s))
            return false;
        program.add(s);
        if (!runChild({QStringLiteral("--view"), plain}, root, &s))
            return false;
        plainItems.add(s);
        if (!runChild({QStringLiteral("--view"), bare}, root, &s))
            return false;
        bareView.add(s);
        QElapsedTimer timer;
        timer.start();
        if (BenchProject::unpackAndStream(archive) <= 0)
            return false;
        floorMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    pFigures->controls = BenchProject::controlCount(sceneCount);
    pFigures->programMs = median(program.frameMs);
    pFigures->programRss = median(program.rssMiB);
    pFigures->programAnon = median(program.anonMiB);
    pFigures->plainMs = median(plainItems.frameMs);
    pFigures->plainRss = median(plainItems.rssMiB);
    pFigures->plainAnon = median(plainItems.anonMiB);
    pFigures->bareRss = median(bareView.rssMiB);
    pFigures->bareAnon = median(bareView.anonMiB);
    pFigures->floorMs = median(floorMs);
    return true;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

void print(const Figures &f, int runs)
{
    const int panels = f.controls / BenchProject::ControlsPerPanel;
    std::printf("\n%d faders on %d panels (each with its bounds), one shown; medians of %d runs in turns\n",
                f.controls, panels, runs);
    std::printf("                                   first frame     resident (above bare)    anonymous (above bare)\n");
    std::printf("program                          %9.1f ms  %8.1f MiB (%+8.1f)  %8.1f MiB (%+8.1f)\n", f.programMs,
                f.programRss, f.programRss - f.bareRss, f.programAnon, f.programAnon - f.bareAnon);
    std::printf("plain QML, one Rectangle a fader %9.1f ms  %8.1f MiB (%+8.1f)  %8.1f MiB (%+8.1f)\n", f.plainMs,
                f.plainRss, f.plainRss - f.bareRss, f.plainAnon, f.plainAnon - f.bareAnon);
    std::printf("bare QQuickView, one rectangle                  %8.1f MiB             %8.1f MiB\n", f.bareRss,
                f.bareAnon);
    std::printf("parse floor (unpack + stream pass) %7.1f ms\n", f.floorMs);
    std::printf("first frame / (plain + floor)    %9.2f x\n", ratio(f.programMs, f.plainMs + f.floorMs));
    std::printf("resident above bare, program / plain %5.2f x\n",
                ratio(f.programRss - f.bareRss, f.plainRss - f.bareRss));
    std::printf("anonymous above bare, program / plain %4.2f x\n",
                ratio(f.programAnon - f.bareAnon, f.plainAnon - f.bareAnon));
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--program") == 0)
            return runProgram(argc, argv);
        if (qstrcmp(argv[i], "--view") == 0 && i + 1 < argc)
            return runView(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }

    BenchSandbox dir;
    if (!dir.isValid())
        return 1;
    preferOffscreenPlatform();
    QCoreApplication app(argc, argv);
    hideAllMessages();
    int runs = 5;
    const QStringList args = app.arguments();
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    if (runsAt > 0 && runsAt + 1 < args.size())
        runs = qMax(1, args.at(runsAt + 1).toInt());
    dir.unpackArchivesInside();

    Figures small, large;
    if (!measure(dir.path(), SmallScenes, runs, &small) || !measure(dir.path(), LargeScenes, runs, &large)) {
        std::fprintf(stderr, "a child process failed\n");
        return 1;
    }
    std::printf("on the %s platform\n", qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")));
    print(small, runs);
    print(large, runs);
    std::printf("\n%d / %d faders: program's first frame %.1f x, its resident memory above bare %.1f x\n",
                large.controls, small.controls, ratio(large.programMs, small.programMs),
                ratio(large.programRss - large.bareRss, small.programRss - small.bareRss));
    return 0;
}
