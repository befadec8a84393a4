/*
 * Checks CComposite in three roles: as a panel that polls its controls, as a tree of scenes,
 * panels and controls, and as a layout that scales and centres its children. PollFixture binds
 * slider controls to one block whose RecordingProtocol logs each request, so a sweep can be read
 * back as control names. requestState asks the first control and starts the sweep, and each timer
 * tick asks the next until the list ends. The sweep skips doNotPoll controls and pauses while
 * polling is off or the panel is hidden. placedControl builds controls with one placed widget,
 * from either a rectangle or a spec string, for the scaling and centring tests.
 */
#include "VrTest.h"

#include "FakePanelHost.h"
#include "FakeWidgetFactory.h"
#include "RecordingProtocol.h"
#include "comms/TTransform.h"
#include "controls/CCanvas.h"
#include "controls/CComposite.h"
#include "controls/TTransformFactory.h"
#include "controls/WDelegate.h"
#include "controls/WWidget.h"
#include "devices/HBlock.h"
#include "devices/HRoot.h"

#include <QPointer>
#include <QQuickItem>

namespace {
// A panel of controls bound to one block whose protocol records requests.
struct PollFixture
{
    // Builds one HBlock under the root with the recording protocol, plus one slider per flag,
    // named C0, C1 and so on, whose doNotPoll setting follows the flag.
    explicit PollFixture(const QList<bool> &doNotPoll)
    {
        pBlock = new HBlock;
        root.addChild(pBlock);
        pBlock->setProtocol(&protocol);
        panel.setType("Panel");
        for (int i = 0; i < doNotPoll.size(); ++i) {
            auto *pControl = new CControl;
            pControl->setName(QStringLiteral("C%1").arg(i));
            pControl->setKind("Slider");
            pControl->setNode(pBlock);
            pControl->setAttribute("range", "transform", "grpV");
            pControl->setAttribute("range", "doNotPoll", doNotPoll.at(i) ? "1" : "0");
            panel.addChild(pControl);
        }
        // bind gives each control its transform, which both the divider loop and the request log
        // rely on.
        panel.bind();
        for (int i = 0; i < panel.childCount(); ++i) {
            // Every request passes the divider.
            if (TTransform *pTransform = panel.childAt(i)->transform())
                pTransform->setDivider(1);
        }
        // Requests made while binding are dropped, so asked() starts from the sweep's first
        // request.
        protocol.requests.clear();
    }

    // Names of the controls asked, in order.
    QStringList asked() const
    {
        // Maps each logged transform back to its control's name. A transform that belongs to no
        // child is left out, and a repeated request repeats the name.
        QStringList names;
        for (const auto &pTransform : protocol.requests) {
            for (int i = 0; i < panel.childCount(); ++i) {
                if (panel.childAt(i)->transform() == pTransform)
                    names.append(panel.childAt(i)->name());
            }
        }
        return names;
    }

    // Members are destroyed in reverse order: the panel and its controls go first and the root
    // goes last.
    HRoot root;
    HBlock *pBlock = nullptr;
    RecordingProtocol protocol;
    CComposite panel;
};

// Sets the widget's four coordinates as strings and then ends the widget, so the control's bounds
// become the given rectangle.
CControl *placedControl(const QString &kind, const QRectF &rect, const QString &widgetType = "frame")
{
    auto *pControl = new CControl;
    pControl->setKind(kind);
    pControl->setWidgetAttribute(widgetType, "x", QString::number(rect.x()));
    pControl->setWidgetAttribute(widgetType, "y", QString::number(rect.y()));
    pControl->setWidgetAttribute(widgetType, "width", QString::number(rect.width()));
    pControl->setWidgetAttribute(widgetType, "height", QString::number(rect.height()));
    pControl->endWidget(widgetType);
    return pControl;
}

// "Kind x,y,width,height widget" for placedControl; the widget type
// defaults to a frame.
CControl *placedControl(const QString &spec)
{
    // The spec needs a kind and four comma-separated numbers. For example, "Bounds 0,-20,400,280
    // bounds" gives kind Bounds, a rectangle starting 20 above the top, and a bounds widget.
    const QStringList parts = spec.split(QLatin1Char(' '));
    const QStringList numbers = parts.at(1).split(QLatin1Char(','));
    const QRectF rect(numbers.at(0).toDouble(), numbers.at(1).toDouble(), numbers.at(2).toDouble(),
                      numbers.at(3).toDouble());
    return placedControl(parts.at(0), rect, parts.value(2, QStringLiteral("frame")));
}
} // namespace

class TestCComposite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sweepAsksOneControlPerStep();
    void sweepRunsOnItsTimer();
    void sweepSkipsDoNotPoll();
    void pausedSweepResumesWhereItStopped();
    void hiddenPanelStopsItsSweep();
    void emptyPanelDoesNothing();
    void panelKind_data();
    void panelKind();
    void treeQueries();
    void currentChildNeverIndexesPastTheList();
    void selectPathAndPathOf();
    void removeChild();
    void scaleGuardsZeroExtent_data();
    void scaleGuardsZeroExtent();
    void panelFitsItsExtent_data();
    void panelFitsItsExtent();
    void centerHorizontally();
    void customPanelCentring_data();
    void customPanelCentring();
    void boundsPreferTheBoundsWidget();
};

void TestCComposite::initTestCase()
{
    // One fake widget factory serves every test in the class.
    WDelegate::instance()->setFactory(new FakeWidgetFactory);
}

void TestCComposite::init()
{
    // Runs before each test, so no transform registered by an earlier test is found.
    TTransformFactory::clearRegistry();
}

void TestCComposite::sweepAsksOneControlPerStep()
{
    PollFixture f({false, false, false, false});
    // The first request asks C0 at once and leaves the remaining controls to the sweep.
    QVERIFY(f.panel.requestState());
    QCOMPARE(f.asked(), (QStringList{"C0"}));
    QVERIFY(f.panel.isSweepRunning());
    f.panel.onGetStateTimerTimeout();
    f.panel.onGetStateTimerTimeout();
    QCOMPARE(f.asked(), (QStringList{"C0", "C1", "C2"}));
    f.panel.onGetStateTimerTimeout();
    QCOMPARE(f.asked(), (QStringList{"C0", "C1", "C2", "C3"}));
    // 4 is one past the last control, so the sweep has run out.
    QCOMPARE(f.panel.pollIndex(), 4);
    // The next tick starts at the first control again.
    f.panel.requestState();
    QCOMPARE(f.asked().last(), QString("C0"));
}

void TestCComposite::sweepRunsOnItsTimer()
{
    PollFixture f({false, false, false, false});
    f.panel.requestState();
    // Without manual ticks, the timer finishes the sweep on its own.
    QTRY_COMPARE(f.asked(), (QStringList{"C0", "C1", "C2", "C3"}));
    QTRY_VERIFY(!f.panel.isSweepRunning());
}

void TestCComposite::sweepSkipsDoNotPoll()
{
    PollFixture f({false, true, false});
    f.panel.requestState();
    QTRY_VERIFY(!f.panel.isSweepRunning());
    // C1 is marked doNotPoll and is passed over.
    QCOMPARE(f.asked(), (QStringList{"C0", "C2"}));
}

void TestCComposite::pausedSweepResumesWhereItStopped()
{
    PollFixture f({false, false, false, false});
    f.panel.requestState();
    f.panel.onGetStateTimerTimeout();
    QCOMPARE(f.panel.pollIndex(), 2);
    // While polling is off, a tick asks nothing and requestState asks nothing, though it still
    // returns true.
    f.panel.setPollingActive(0);
    f.panel.onGetStateTimerTimeout();
    QVERIFY(f.panel.requestState());
    QCOMPARE(f.asked(), (QStringList{"C0", "C1"}));
    f.panel.setPollingActive(1);
    // Once resumed, the sweep goes on at C2 rather than starting again at C0.
    f.panel.requestState();
    QCOMPARE(f.asked(), (QStringList{"C0", "C1", "C2"}));
}

void TestCComposite::hiddenPanelStopsItsSweep()
{
    PollFixture f({false, false, false});
    f.panel.requestState();
    QVERIFY(f.panel.isSweepRunning());
    // Hiding the panel stops the sweep at once.
    f.panel.setVisible(false);
    QVERIFY(!f.panel.isSweepRunning());
    // Gives any pending tick time to fire; none of them should ask C1.
    QTest::qWait(30);
    QCOMPARE(f.asked(), (QStringList{"C0"}));
}

void TestCComposite::emptyPanelDoesNothing()
{
    CComposite panel;
    panel.setType("Panel");
    // With no children the request succeeds, no sweep starts and the index stays at 0.
    QVERIFY(panel.requestState());
    QVERIFY(!panel.isSweepRunning());
    panel.onGetStateTimerTimeout();
    QCOMPARE(panel.pollIndex(), 0);
}

void TestCComposite::panelKind_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("children");
    QTest::addColumn<int>("kind");
    QTest::newRow("complete") << "complete" << 2 << int(CComposite::PanelComplete);
    QTest::newRow("template") << "template" << 2 << int(CComposite::PanelTemplate);
    QTest::newRow("custom") << "custom" << 2 << int(CComposite::PanelCustom);
    // An empty type is chosen by child count: one child makes a custom panel and two make a
    // complete one.
    QTest::newRow("empty, one child") << "" << 1 << int(CComposite::PanelCustom);
    QTest::newRow("empty, two children") << "" << 2 << int(CComposite::PanelComplete);
    // Types are matched with case, so "Custom" is no kind at all.
    QTest::newRow("capital letter") << "Custom" << 1 << int(CComposite::PanelNone);
}

void TestCComposite::panelKind()
{
    QFETCH(QString, type);
    QFETCH(int, children);
    QFETCH(int, kind);
    CComposite panel;
    panel.setType("Panel");
    for (int i = 0; i < children; ++i)
        panel.addChild(new CControl);
    panel.setPanelKind(type);
    QCOMPARE(panel.panelKind(), kind);
    CComposite scene;
    scene.setType("Scene");
    // Only a Panel takes a kind; a Scene stays at PanelNone.
    scene.setPanelKind("custom");
    QCOMPARE(scene.panelKind(), int(CComposite::PanelNone));
}

void TestCComposite::treeQueries()
{
    CComposite root;
    root.setKind("Scenes");
    auto *pScene = new CComposite;
    pScene->setType("Scene");
    pScene->setName("Main");
    auto *pPanel = new CComposite;
    pPanel->setType("Panel");
    pPanel->setName("Page");
    auto *pControl = new CControl;
    pControl->setName("Gain");
    pControl->setId(77);
    root.addChild(pScene);
    pScene->addChild(pPanel);
    pPanel->addChild(pControl);
    QVERIFY(root.contains(pScene));
    // contains looks at direct children only.
    QVERIFY(!root.contains(pPanel));
    QCOMPARE(root.currentChild("Scenes"), pScene);
    // currentChild walks down through the current children until it reaches the level named.
    QCOMPARE(root.currentChild("Panels"), pPanel);
    QCOMPARE(root.currentChild("Controls"), pControl);
    QCOMPARE(root.controlByName("Gain"), pControl);
    // Containers are found by path, never by name.
    QCOMPARE(root.controlByName("Main"), nullptr);
    QCOMPARE(root.controlById(77), pControl);
    QCOMPARE(root.controlById(0), nullptr);
    QCOMPARE(pControl->rootControl(), &root);
    // The name counts as taken unless the control holding it is the one excluded.
    QVERIFY(!pPanel->isNameFree("Gain", pScene));
    QVERIFY(pPanel->isNameFree("Gain", pControl));
    QCOMPARE(pPanel->indexOfChild(pControl), 0);
    QCOMPARE(pPanel->indexOfChild(pScene), -1);
}

void TestCComposite::currentChildNeverIndexesPastTheList()
{
    CComposite scene;
    scene.setType("Scene");
    scene.addChild(new CComposite);
    // With one child, indices -1, 1 and 5 all fall outside the list, and both levels give null.
    for (int index : {-1, 1, 5}) {
        scene.setCurrentIndex(index);
        QCOMPARE(scene.currentChild("Panels"), nullptr);
        QCOMPARE(scene.currentChild("Controls"), nullptr);
    }
}

void TestCComposite::selectPathAndPathOf()
{
    CComposite root;
    root.setKind("Scenes");
    for (const char *sceneName : {"Lobby", "Hall"}) {
        auto *pScene = new CComposite;
        pScene->setType("Scene");
        pScene->setName(sceneName);
        root.addChild(pScene);
        for (const char *panelName : {"Page 1", "Page 2"}) {
            auto *pPanel = new CComposite;
            pPanel->setType("Panel");
            pPanel->setName(panelName);
            pScene->addChild(pPanel);
        }
    }
    // The path is backslash-separated from the root: scene Hall at index 1, then panel Page 2 at
    // index 1.
    QString path = "..\\Hall\\Page 2";
    QVERIFY(root.selectPath(path));
    QCOMPARE(root.currentIndex(), 1);
    auto *pHall = qobject_cast<CComposite *>(root.childAt(1));
    QCOMPARE(pHall->currentIndex(), 1);
    QCOMPARE(root.pathOf(pHall->childAt(1)), QString("..\\Hall\\Page 2"));
    QString missing = "..\\Hall\\Page 3";
    // An unknown last step makes the whole path fail.
    QVERIFY(!root.selectPath(missing));
    QVERIFY(root.selectChild("Scenes", "Lobby"));
    QCOMPARE(root.currentIndex(), 0);
    QVERIFY(root.selectChild("Panels", "Page 2"));
    QVERIFY(!root.selectChild("Scenes", "Nowhere"));
}

void TestCComposite::removeChild()
{
    CComposite panel;
    auto *pKept = new CControl;
    QPointer<CControl> pGone = new CControl;
    panel.addChild(pKept);
    panel.addChild(pGone);
    panel.setCurrentIndex(1);
    // true deletes the control later, through a deferred delete, and the current index steps back
    // from 1 to 0.
    panel.removeChild(pGone, true);
    QCOMPARE(panel.currentIndex(), 0);
    // Delivers the deferred delete so the QPointer can be checked as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pGone);
    // false only detaches: the control loses its parent, and the test has to delete it.
    panel.removeChild(pKept, false);
    QCOMPARE(panel.childCount(), 0);
    QCOMPARE(pKept->parentControl(), nullptr);
    delete pKept;
}

void TestCComposite::scaleGuardsZeroExtent_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("background only, zero size") << QRectF(0, 0, 0, 0);
    QTest::newRow("zero height") << QRectF(10, 10, 100, 0);
}

void TestCComposite::scaleGuardsZeroExtent()
{
    QFETCH(QRectF, rect);
    CComposite panel;
    panel.setType("Panel");
    CControl *pControl = placedControl("Image", rect, "image");
    panel.addChild(pControl);
    // A zero-height extent leaves nothing to scale by, so the control must keep its rectangle with
    // no infinite or NaN coordinate.
    panel.scale(1.0f, 600.0f, true);
    const QRectF after = pControl->bounds();
    QVERIFY(qIsFinite(after.x()) && qIsFinite(after.width()) && qIsFinite(after.height()));
    QCOMPARE(after, rect);
}

void TestCComposite::panelFitsItsExtent_data()
{
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<double>("factor");

    // Scaled to an extent of 560: the lowest widget ends at 560 at most.
    QTest::newRow("bounds from the top")
        << QStringList{"Bounds 0,0,400,280 bounds", "Slider 10,10,50,270"} << 2.0;
    // The lowest bottom is 240 + 40 = 280, so 560 / 280 gives a factor of 2.
    QTest::newRow("widgets from the top") << QStringList{"Label 0,0,100,30", "PanelLink 100,240,100,40"}
                                          << 2.0;
    // The extent counts from 0 rather than from 10, so the factor is 560 / 290 and the bottom
    // lands exactly on 560.
    QTest::newRow("widgets from 10 to 290")
        << QStringList{"Label 0,10,100,30", "PanelLink 100,250,100,40"} << 560.0 / 290.0;
    // A bounds widget ending at 280 gives 2, not 560 / 260: the bottom edge decides, not the
    // height.
    QTest::newRow("bounds widget starting below the top")
        << QStringList{"Bounds 0,20,400,260 bounds", "Slider 0,200,50,80"} << 2.0;
    // Cut at the top either way: the height alone decides, as before.
    QTest::newRow("bounds starting above the top")
        << QStringList{"Bounds 0,-20,400,280 bounds", "Slider 0,0,50,260"} << 2.0;
}

// A panel scales so that its lowest widget's bottom edge lands inside the
// control area, wherever its bounds start.
void TestCComposite::panelFitsItsExtent()
{
    QFETCH(QStringList, controls);
    QFETCH(double, factor);
    CComposite panel;
    panel.setType("Panel");
    QList<QRectF> before;
    // before keeps each rectangle as it stood, for the factor check.
    for (const QString &spec : std::as_const(controls)) {
        panel.addChild(placedControl(spec));
        before.append(panel.childAt(panel.childCount() - 1)->bounds());
    }
    panel.scale(1.0f, 560.0f, true);
    double lowest = 0.0;
    for (int i = 0; i < panel.childCount(); ++i) {
        const QRectF after = panel.childAt(i)->bounds();
        // The expected rectangle is the old one with origin and size multiplied by the row's
        // factor, so scaling is about the origin.
        const QRectF expected(before.at(i).topLeft() * factor, before.at(i).size() * factor);
        QVERIFY2(qAbs(after.y() - expected.y()) < 1e-3 && qAbs(after.height() - expected.height()) < 1e-3
                     && qAbs(after.x() - expected.x()) < 1e-3 && qAbs(after.width() - expected.width()) < 1e-3,
                 qPrintable(QStringLiteral("control %1 at %2,%3 %4x%5")
                                .arg(i)
                                .arg(after.x())
                                .arg(after.y())
                                .arg(after.width())
                                .arg(after.height())));
        lowest = qMax(lowest, after.bottom());
    }
    // The lowest bottom edge stays within 560, with the same tolerance.
    QVERIFY2(lowest <= 560.0 + 1e-3, qPrintable(QString::number(lowest)));
}

void TestCComposite::centerHorizontally()
{
    CComposite panel;
    panel.setType("Panel");
    panel.setPanelKind("complete");
    CControl *pControl = placedControl("Slider", QRectF(0, 0, 200, 100));
    panel.addChild(pControl);
    // With no width to centre in, nothing moves and a complete panel reports false.
    QVERIFY(!panel.centerHorizontally("Controls", 0));
    QCOMPARE(pControl->bounds().x(), 0.0);
    QVERIFY(!panel.centerHorizontally("Controls", 800));
    // (800 - 200) / 2 = 300.
    QCOMPARE(pControl->bounds().x(), 300.0);
    // A custom panel only moves when the model's canvas asks for centring,
    // and here there is no model.
    CComposite custom;
    custom.setType("Panel");
    CControl *pOther = placedControl("Slider", QRectF(0, 0, 200, 100));
    custom.addChild(pOther);
    custom.setPanelKind("custom");
    // A custom panel returns true even when it moves nothing.
    QVERIFY(custom.centerHorizontally("Controls", 800));
    QCOMPARE(pOther->bounds().x(), 0.0);
}

void TestCComposite::customPanelCentring_data()
{
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<QString>("horizcenter");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<double>("shift");
    const QStringList slider{"Slider 0,0,200,100"};
    QTest::newRow("no model") << false << "1" << slider << 0.0;
    QTest::newRow("centring off") << true << "0" << slider << 0.0;
    // The union spans 0 to 200, so its left edge goes to (800 - 200) / 2 = 300.
    QTest::newRow("centred") << true << "1" << slider << 300.0;
    // The union from 100 to 300 has to start at 300, which is a shift of 200.
    QTest::newRow("left edge counts") << true << "1" << QStringList{"Slider 100,0,200,100"} << 200.0;
    // A background ("bounds" widget) takes no part in what is centred...
    QTest::newRow("bounds control skipped")
        << true << "1" << QStringList{"Slider 0,0,200,100", "Bounds 0,0,800,300 bounds"} << 300.0;
    // ...but a dialer's own bounds widget does.
    QTest::newRow("dialer with bounds counts")
        << true << "1" << QStringList{"Slider 0,0,200,100", "dialer 0,0,400,100 bounds"} << 200.0;
    // Room selectors only make the rectangle taller, never wider.
    QTest::newRow("room selector widens nothing")
        << true << "1" << QStringList{"Slider 100,0,200,100", "ComboSelector 0,200,800,50"} << 200.0;
    // As with the combo selector above, the 800 wide row adds no width, so only 100 to 300 is
    // centred.
    QTest::newRow("active room combo widens nothing")
        << true << "1" << QStringList{"Slider 100,0,200,100", "activeRoomCombo 0,200,800,50"} << 200.0;
}

// A custom panel centres the union of its controls in the width, as the
// model's canvas asks.
void TestCComposite::customPanelCentring()
{
    QFETCH(bool, withModel);
    QFETCH(QString, horizcenter);
    QFETCH(QStringList, controls);
    QFETCH(double, shift);
    CCanvas canvas;
    // The canvas's horizcenter decides whether a custom panel with this model centres.
    canvas.setAttribute("horizcenter", horizcenter);
    FakePanelHost host;
    host.pCanvas = &canvas;
    CComposite panel;
    panel.setType("Panel");
    for (const QString &spec : std::as_const(controls))
        panel.addChild(placedControl(spec));
    // The kind is named explicitly, so the child count does not choose it.
    panel.setPanelKind("custom");
    if (withModel)
        panel.setModel(&host);
    QList<double> before;
    for (int i = 0; i < panel.childCount(); ++i)
        before.append(panel.childAt(i)->bounds().x());
    // Even when nothing moves, a custom panel returns true.
    QVERIFY(panel.centerHorizontally("Controls", 800));
    // Every control moves by the same amount.
    for (int i = 0; i < panel.childCount(); ++i)
        QCOMPARE(panel.childAt(i)->bounds().x() - before.at(i), shift);
}

void TestCComposite::boundsPreferTheBoundsWidget()
{
    CComposite panel;
    panel.setType("Panel");
    panel.addChild(placedControl("Slider", QRectF(10, 10, 50, 50)));
    // With only the slider, the panel's bounds are the slider's rectangle.
    QCOMPARE(panel.bounds(), QRectF(10, 10, 50, 50));
    panel.addChild(placedControl("Bounds", QRectF(0, 0, 400, 300), "bounds"));
    // A bounds widget replaces the union of the controls as the panel's bounds.
    QCOMPARE(panel.bounds(), QRectF(0, 0, 400, 300));
    // The panel scales to the extent by its bounds' height.
    panel.scale(1.0f, 600.0f, true);
    // 600 / 300 = 2, which doubles the slider's origin and size.
    QCOMPARE(panel.childAt(0)->bounds(), QRectF(20, 20, 100, 100));
}

// Builds the test executable's main for this class.
VR_TEST_MAIN(TestCComposite)
#include "tst_ccomposite.moc"
