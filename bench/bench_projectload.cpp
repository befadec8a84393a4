// Figures for loading a large project the way the model does at start:
// unpacking the archive, reading the design into the device tree, reading
// the panel file into the control tree and binding every control. Beside
// the whole load stands its floor: a bare unpack plus one QXmlStreamReader
// pass over both members. The same project is then made with ten times the
// panels (the device tree stays), to show how the load grows with the
// number of controls. Prints medians of several runs; asserts nothing.

#include "BenchMessages.h"
#include "BenchProject.h"
#include "BenchSandbox.h"
#include "BenchTiming.h"
#include "EngineTypes.h"
#include "app/MModel.h"
#include "controls/CComposite.h"
#include "devices/HRoot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <vector>

namespace {

constexpr int SceneCount = 5;
// The larger project has this many times the scenes.
constexpr int Scale = 10;

int countControls(const CControl *pRoot)
{
    int count = 0;
    for (int s = 0; s < pRoot->childCount(); ++s) {
        const CControl *pScene = pRoot->childAt(s);
        for (int p = 0; p < pScene->childCount(); ++p)
            count += pScene->childAt(p)->childCount();
    }
    return count;
}

struct Figures
{
    double unpack = 0;
    double design = 0;
    double panel = 0;
    double whole = 0;
    double floor = 0;
    int panels = 0;
    int controls = 0;
    int bound = 0;
    int tokens = 0;
    double kib = 0;
};

// Loads the project of that many scenes several times, then runs its
// floor as often; the medians.
bool measure(const QString &folder, int sceneCount, int runs, Figures *pFigures)
{
    const QString archive = folder + QStringLiteral("/bench%1.cpz").arg(sceneCount);
    if (!BenchProject::writeArchive(archive, sceneCount))
        return false;

    std::vector<double> unpackMs, designMs, panelMs, wholeMs, floorMs;
    for (int run = 0; run < runs; ++run) {
        MModel model;
        model.initialize();
        QElapsedTimer timer;
        timer.start();
        QString panelPath = archive;
        model.openArchive(panelPath);
        const qint64 t1 = timer.nsecsElapsed();
        model.loadDesignFromArchive();
        const qint64 t2 = timer.nsecsElapsed();
        model.scenes()->loadChildren(panelPath, model.root(), nullptr, &model);
        const qint64 t3 = timer.nsecsElapsed();
        unpackMs.push_back(t1 / 1e6);
        designMs.push_back((t2 - t1) / 1e6);
        panelMs.push_back((t3 - t2) / 1e6);
        wholeMs.push_back(t3 / 1e6);
        pFigures->controls = countControls(model.scenes());
        pFigures->bound = model.scenes()->hasTransform();
    }

    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        pFigures->tokens = BenchProject::unpackAndStream(archive);
        floorMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    pFigures->unpack = median(unpackMs);
    pFigures->design = median(designMs);
    pFigures->panel = median(panelMs);
    pFigures->whole = median(wholeMs);
    pFigures->floor = median(floorMs);
    pFigures->panels = sceneCount * BenchProject::PanelsPerScene;
    pFigures->kib = QFile(archive).size() / 1024.0;
    return pFigures->controls == BenchProject::controlCount(sceneCount) && pFigures->tokens > 0;
}

void print(const Figures &f)
{
    std::printf("project: %d panels, %d controls (%d bound) across %d chassis, %.1f KiB archive\n",
                f.panels, f.controls, f.bound, BenchProject::ChassisCount, f.kib);
    std::printf("unpack                                   %8.1f ms\n", f.unpack);
    std::printf("design parse                             %8.1f ms\n", f.design);
    std::printf("panel parse + binding                    %8.1f ms\n", f.panel);
    std::printf("whole load                               %8.1f ms\n", f.whole);
    std::printf("floor: unpack + QXmlStreamReader pass     %8.1f ms  (%d tokens)\n", f.floor, f.tokens);
    std::printf("whole load / floor                       %8.1fx\n", f.floor > 0 ? f.whole / f.floor : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    BenchSandbox dir;
    if (!dir.isValid())
        return 1;
    preferOffscreenPlatform();
    QApplication app(argc, argv);
    EngineTypes::registerAll();
    dir.unpackArchivesInside();

    // Quiet the readers' progress lines while timing.
    showMessagesFrom(QtInfoMsg);

    Figures small;
    Figures large;
    const bool ok = measure(dir.path(), SceneCount, 7, &small)
                    && measure(dir.path(), SceneCount * Scale, 3, &large);
    print(small);
    print(large);
    std::printf("whole load, %d / %d controls            %8.1fx  (%dx the controls)\n", large.controls,
                small.controls, small.whole > 0 ? large.whole / small.whole : 0.0, Scale);
    return ok ? 0 : 1;
}
