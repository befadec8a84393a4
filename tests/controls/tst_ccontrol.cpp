/*
 * Qt Test cases for CControl: how bound controls get transforms from TTransformFactory and share
 * them by node, name and kind, how widgets are built through WDelegate's factory from panel-file
 * attributes and linked by id, and how path selection, centring, link cycles, use counts and
 * minimum size behave. initTestCase installs a FakeWidgetFactory once for every case, and init
 * clears the factory's registry before each case so registeredControls() starts empty. Controls
 * come from makeControl; those added to a CComposite belong to it, while the others are held by
 * unique_ptr or deleted by hand. flushDeletes runs deferred deletions so QPointer checks see freed
 * objects as gone.
 */
#include "VrTest.h"

#include "FakeWidgetFactory.h"
#include "RecordingProtocol.h"
#include "comms/TTransform.h"
#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "controls/TTransformFactory.h"
#include "controls/WDelegate.h"
#include "controls/WWidget.h"
#include "devices/HBlock.h"
#include "devices/HRoot.h"

#include <QPointer>
#include <QQuickItem>

namespace {
// Delivers every pending DeferredDelete event, so objects released with deleteLater are destroyed
// before a QPointer is checked.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns a heap CControl of type "Control" that the caller owns until a panel takes it. An empty
// transform name sets no "list/transform" attribute, and binding then leaves the control without a
// transform.
CControl *makeControl(HNode *pNode, const QString &name, const QString &kind,
                      const QString &transform)
{
    auto *pControl = new CControl;
    pControl->setType(QStringLiteral("Control"));
    pControl->setName(name);
    pControl->setKind(kind);
    pControl->setNode(pNode);
    if (!transform.isEmpty())
        pControl->setAttribute(QStringLiteral("list"), QStringLiteral("transform"), transform);
    return pControl;
}

// One widget element of the panel file.
void addWidget(CControl *pControl, const QString &type, const QList<QPair<QString, QString>> &leaves)
{
    // Each leaf goes through setWidgetAttribute in the given order, as the panel reader hands them
    // over; the widget only joins the control's widgets() once endWidget closes the element.
    for (const auto &leaf : leaves)
        pControl->setWidgetAttribute(type, leaf.first, leaf.second);
    pControl->endWidget(type);
}
} // namespace

class TestCControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void setTypeSetsKindAndName_data();
    void setTypeSetsKindAndName();
    void sharesTransformByNodeNameAndKind();
    void destroyingSharersDropsTheTransformLast();
    void sharedTransformNeverPointsAtAGoneControl();
    void detachLeavesTheRegistry();
    void unknownTransformLeavesControlUnbound();
    void requestState_data();
    void requestState();
    void widgetsFromFactory();
    void unendedWidgetGoesWithItsControl();
    void widgetLinks();
    void widgetLinkBoundary_data();
    void widgetLinkBoundary();
    void selectPath_data();
    void selectPath();
    void centerNeedsMatchingKind();
    void linkCyclesAreRefused_data();
    void linkCyclesAreRefused();
    void retainAndReleaseCountUses();
    void minimumSizeOnlyGrows();
};

void TestCControl::initTestCase()
{
    // Installed once for all cases; unendedWidgetGoesWithItsControl casts it back to
    // FakeWidgetFactory to look at the roots it made.
    WDelegate::instance()->setFactory(new FakeWidgetFactory);
}

void TestCControl::init()
{
    // The registry is global, so it is cleared per case to keep registeredControls() from listing
    // controls of earlier cases.
    TTransformFactory::clearRegistry();
}

void TestCControl::setTypeSetsKindAndName_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("scene") << "Scene" << "Panels" << "Scene";
    QTest::newRow("panel") << "Panel" << "Controls" << "Panel";
    QTest::newRow("control") << "Control" << "Slider" << "Fader";
    // Only the exact type names rewrite kind and name: "Scene" gives kind "Panels" and name
    // "Scene", "Panel" gives "Controls" and "Panel", while "Control" and lowercase "panel" keep
    // the "Slider" and "Fader" set beforehand.
    QTest::newRow("case matters") << "panel" << "Slider" << "Fader";
}

void TestCControl::setTypeSetsKindAndName()
{
    QFETCH(QString, type);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    CControl control;
    control.setName("Fader");
    control.setKind("Slider");
    control.setType(type);
    QCOMPARE(control.type(), type);
    QCOMPARE(control.kind(), kind);
    QCOMPARE(control.name(), name);
}

// A and B match in node, name and kind, so they share one transform; C differs only in kind and
// gets its own.
void TestCControl::sharesTransformByNodeNameAndKind()
{
    HRoot root;
    auto *pBlock = new HBlock;
    root.addChild(pBlock);
    CComposite panel;
    panel.setType("Panel");
    CControl *pA = makeControl(pBlock, "Gain", "Slider", "grpV");
    CControl *pB = makeControl(pBlock, "Gain", "Slider", "grpV");
    CControl *pC = makeControl(pBlock, "Gain", "Button", "grpV");
    panel.addChild(pA);
    panel.addChild(pB);
    panel.addChild(pC);
    panel.bind();
    QVERIFY(pA->transform());
    QCOMPARE(pB->transform(), pA->transform());
    QVERIFY(pC->transform() != pA->transform());
    // Each sharer counts one use: A and B give 2, C alone gives 1.
    QCOMPARE(pA->transform()->useCount(), 2);
    QCOMPARE(pC->transform()->useCount(), 1);
    // With three bound children, the panel's hasTransform() gives 3.
    QCOMPARE(panel.hasTransform(), 3);
    // The shared transform speaks for the control that bound it last.
    QCOMPARE(pA->transform()->owner(), &pB->attributes());
    QCOMPARE(pA->transform()->ownerNode(), pBlock);
    // Only controls that made their transform are registered.
    QCOMPARE(TTransformFactory::registeredControls(), (QList<CControl *>{pA, pC}));
    // Binding again keeps the transform.
    TTransform *pShared = pA->transform();
    panel.bind();
    QCOMPARE(pA->transform(), pShared);
    // Rebinding neither makes a new transform nor adds uses; the count stays 2.
    QCOMPARE(pShared->useCount(), 2);
}

// Three sharers bound one by one give a use count of 3; each deletion drops one use, and the
// transform survives until the last sharer is gone.
void TestCControl::destroyingSharersDropsTheTransformLast()
{
    HRoot root;
    auto *pBlock = new HBlock;
    root.addChild(pBlock);
    QList<CControl *> controls;
    for (int i = 0; i < 3; ++i) {
        controls.append(makeControl(pBlock, "Gain", "Slider", "grpV"));
        controls.last()->bind();
    }
    QPointer<TTransform> pTransform = controls.first()->transform();
    QCOMPARE(pTransform->useCount(), 3);
    // The transform may be freed by deferred deletion, so pending deletes are flushed before the
    // QPointer is checked.
    delete controls.takeLast();
    flushDeletes();
    QVERIFY(pTransform);
    QCOMPARE(pTransform->useCount(), 2);
    delete controls.takeLast();
    flushDeletes();
    QVERIFY(pTransform);
    delete controls.takeLast();
    flushDeletes();
    QVERIFY(!pTransform);
}

void TestCControl::sharedTransformNeverPointsAtAGoneControl()
{
    HRoot root;
    auto *pBlock = new HBlock;
    root.addChild(pBlock);
    CControl *pFirst = makeControl(pBlock, "Gain", "Slider", "grpV");
    CControl *pLast = makeControl(pBlock, "Gain", "Slider", "grpV");
    pFirst->bind();
    pLast->bind();
    TTransform *pTransform = pFirst->transform();
    QCOMPARE(pTransform->owner(), &pLast->attributes());
    delete pLast;
    // With the control that bound last gone, ownership falls back to the one still holding the
    // transform.
    QCOMPARE(pTransform->owner(), &pFirst->attributes());
    // The maker goes while another control still holds the transform.
    CControl *pThird = makeControl(pBlock, "Gain", "Slider", "grpV");
    pThird->bind();
    QCOMPARE(pThird->transform(), pTransform);
    // pFirst made the transform and is the registered control; deleting it must drop it from the
    // registry and hand ownership to pThird.
    delete pFirst;
    QVERIFY(!TTransformFactory::registeredControls().contains(pFirst));
    QCOMPARE(pTransform->owner(), &pThird->attributes());
    // pThird is the last holder; flushing lets the transform's deferred deletion run inside this
    // case.
    delete pThird;
    flushDeletes();
}

void TestCControl::detachLeavesTheRegistry()
{
    HRoot root;
    auto *pBlock = new HBlock;
    root.addChild(pBlock);
    std::unique_ptr<CControl> control(makeControl(pBlock, "Mute", "Button", "bin8"));
    control->bind();
    QCOMPARE(TTransformFactory::registeredControls().size(), 1);
    // Unlike releaseTransform, detach is the only step here between binding and the empty
    // registry, while the control itself stays alive.
    control->detach();
    QVERIFY(TTransformFactory::registeredControls().isEmpty());
}

void TestCControl::unknownTransformLeavesControlUnbound()
{
    // No node is needed for these checks; an empty name and a name the factory does not know both
    // bind to no transform and register nothing.
    std::unique_ptr<CControl> empty(makeControl(nullptr, "A", "Label", QString()));
    std::unique_ptr<CControl> unknown(makeControl(nullptr, "B", "Slider", "noSuchTransform"));
    empty->bind();
    unknown->bind();
    QVERIFY(!empty->transform());
    QVERIFY(!unknown->transform());
    QVERIFY(TTransformFactory::registeredControls().isEmpty());
}

void TestCControl::requestState_data()
{
    QTest::addColumn<bool>("withTransform");
    QTest::addColumn<bool>("withProtocol");
    QTest::addColumn<bool>("doNotPoll");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("requests");
    // Each row but "asks" blocks requests by one condition; "asks" lets one request through per
    // four tries.
    QTest::newRow("asks") << true << true << false << false << 1;
    QTest::newRow("doNotPoll") << true << true << true << false << 0;
    QTest::newRow("busy") << true << true << false << true << 0;
    QTest::newRow("no transform") << false << true << false << false << 0;
    QTest::newRow("no protocol") << true << false << false << false << 0;
}

void TestCControl::requestState()
{
    QFETCH(bool, withTransform);
    QFETCH(bool, withProtocol);
    QFETCH(bool, doNotPoll);
    QFETCH(bool, busy);
    QFETCH(int, requests);
    HRoot root;
    auto *pBlock = new HBlock;
    root.addChild(pBlock);
    RecordingProtocol protocol;
    if (withProtocol)
        pBlock->setProtocol(&protocol);
    std::unique_ptr<CControl> control(
        makeControl(pBlock, "Gain", "Slider", withTransform ? "grpV" : QString()));
    control->setAttribute("list", "doNotPoll", doNotPoll ? "1" : "0");
    control->bind(); // a bound control asks at once
    if (control->transform())
        control->transform()->setBusy(busy);
    // busy is set only after bind, so the bind-time request already went out; the "busy" row
    // therefore sees 1 here while its later count is 0.
    QCOMPARE(protocol.requests.size(), busy ? 1 : requests);
    protocol.requests.clear();
    // Then only every 4th request gets through the divider.
    for (int i = 0; i < 8; ++i)
        QVERIFY(control->requestState());
    // requestState returns true even when nothing is sent; 8 tries through the divider give 2
    // requests in the "asks" row and 0 elsewhere.
    QCOMPARE(protocol.requests.size(), 2 * requests);
    // Only the doNotPoll row, which has a transform, reaches this branch.
    if (doNotPoll && control->transform()) {
        // The divider was never touched: the first allowed request passes.
        control->attributes().setDoNotPoll(false);
        control->requestState();
        QCOMPARE(protocol.requests.size(), 1);
    }
}

void TestCControl::widgetsFromFactory()
{
    HRoot root;
    auto *pBlock = new HBlock;
    root.addChild(pBlock);
    std::unique_ptr<CControl> control(makeControl(pBlock, "Gain", "Slider", "grpV"));
    addWidget(control.get(), "slider", {{"x", "10"}, {"y", "20"}, {"width", "30"}, {"height", "40"}});
    // "dropsite" is refused, and its endWidget then adds no widget, so only slider and label
    // count.
    QVERIFY(!control->setWidgetAttribute("dropsite", "x", "5"));
    control->endWidget("dropsite");
    addWidget(control.get(), "label", {{"x", "50"}, {"y", "20"}, {"width", "10"}, {"height", "10"}});
    QCOMPARE(control->widgets().size(), 2);
    WWidget *pSlider = control->widgetByType("slider");
    QVERIFY(pSlider);
    QCOMPARE(pSlider->control(), control.get());
    QCOMPARE(pSlider->node(), pBlock);
    QCOMPARE(pSlider->geometry(), QRectF(10, 20, 30, 40));
    // Bounds unite the slider (10,20,30,40) and the label (50,20,10,10): x runs 10 to 60 and y 20
    // to 60, giving (10,20,50,40).
    QCOMPARE(control->bounds(), QRectF(10, 20, 50, 40));
    control->bind();
    QCOMPARE(pSlider->transform(), control->transform());
    control->setVisible(false);
    QVERIFY(!pSlider->item()->isVisible());
    QPointer<QQuickItem> pItem = pSlider->item();
    // unbind empties widgets() and releases the items by deferred deletion, which flushDeletes
    // then runs.
    control->unbind();
    QVERIFY(control->widgets().isEmpty());
    flushDeletes();
    QVERIFY(!pItem);
}

// A widget whose element the file broke off in (never ended) goes with its
// control, root item and all, as the ended ones do.
void TestCControl::unendedWidgetGoesWithItsControl()
{
    auto *pFactory = static_cast<FakeWidgetFactory *>(WDelegate::instance()->factory());
    auto control = std::make_unique<CControl>();
    // The first attribute already makes the widget and its root item in the factory, yet widgets()
    // stays empty because endWidget is never called.
    QVERIFY(control->setWidgetAttribute("label", "x", "10"));
    QVERIFY(control->widgets().isEmpty());
    QVERIFY(!pFactory->roots.isEmpty());
    const QPointer<QQuickItem> pRoot = pFactory->roots.last();
    // The widget object is found as the child named "widget" of the root item the factory
    // recorded.
    const QPointer<WWidget> pWidget = pRoot ? pRoot->findChild<WWidget *>("widget") : nullptr;
    QVERIFY(pRoot && pWidget);
    // Destroying the control without endWidget must still take the root item and the widget with
    // it.
    control.reset();
    flushDeletes();
    QVERIFY(!pWidget);
    QVERIFY(!pRoot);
}

void TestCControl::widgetLinks()
{
    CComposite panel;
    panel.setType("Panel");
    auto *pA = makeControl(nullptr, "A", "Button", QString());
    addWidget(pA, "button", {{"id", "3"}});              // no link: links to id 0
    addWidget(pA, "label", {{"id", "0"}});
    addWidget(pA, "image", {{"id", "4"}, {"link", "4"}}); // itself: nothing
    addWidget(pA, "frame", {{"id", "5"}, {"link", "32768"}});
    addWidget(pA, "button", {{"id", "6"}, {"link", "32769"}});
    auto *pB = makeControl(nullptr, "B", "Label", QString());
    addWidget(pB, "label", {{"id", "32769"}});
    panel.addChild(pA);
    panel.addChild(pB);
    // Traced: widget 0 (id 3, no link) reaches the id-0 label; that label's default link 0 is its
    // own id and, like the image linking to 4, gives nothing; 32768 matches no widget; 32769 finds
    // B's label beside A on the panel.
    panel.bind();
    const QList<WWidget *> widgets = pA->widgets();
    QCOMPARE(widgets.size(), 5);
    QCOMPARE(widgets.at(0)->linkedWidget(), widgets.at(1));
    QCOMPARE(widgets.at(1)->linkedWidget(), nullptr);
    QCOMPARE(widgets.at(2)->linkedWidget(), nullptr);
    QCOMPARE(widgets.at(3)->linkedWidget(), nullptr);
    QCOMPARE(widgets.at(4)->linkedWidget(), pB->widgets().first());
}

void TestCControl::widgetLinkBoundary_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("linked"); // the control of the linked widget, empty for none
    QTest::newRow("0x7fff: this control") << "32767" << "A";
    // Both controls hold a widget of id 0x8000; the link reaches neither.
    QTest::newRow("0x8000: nothing") << "32768" << "";
    // 32769 exists only in B, so the link crosses to the other control of the panel.
    QTest::newRow("0x8001: the panel") << "32769" << "B";
}

// Control A holds the linking widget and widgets of ids 0x7fff and 0x8000;
// control B, beside it on the panel, holds widgets of ids 0x8000 and 0x8001.
void TestCControl::widgetLinkBoundary()
{
    QFETCH(QString, link);
    QFETCH(QString, linked);
    CComposite panel;
    panel.setType("Panel");
    auto *pA = makeControl(nullptr, "A", "Button", QString());
    addWidget(pA, "button", {{"id", "1"}, {"link", link}});
    addWidget(pA, "label", {{"id", "32767"}});
    addWidget(pA, "frame", {{"id", "32768"}});
    auto *pB = makeControl(nullptr, "B", "Label", QString());
    addWidget(pB, "label", {{"id", "32768"}});
    addWidget(pB, "frame", {{"id", "32769"}});
    panel.addChild(pA);
    panel.addChild(pB);
    panel.bind();
    QCOMPARE(pA->widgets().size(), 3);
    const WWidget *pLinked = pA->widgets().first()->linkedWidget();
    QCOMPARE(pLinked ? pLinked->control()->name() : QString(), linked);
    // The widget reached carries the link's number as its own id.
    if (pLinked)
        QCOMPARE(pLinked->widgetId(), link.toUInt());
}

void TestCControl::selectPath_data()
{
    QTest::addColumn<bool>("hasParent");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("rest");
    // A matching head segment is cut off along with its backslash; a full match leaves an empty
    // path; any mismatch leaves the path untouched and returns false.
    QTest::newRow("head consumed") << true << "Scene 1\\Panel 2" << true << "Panel 2";
    QTest::newRow("whole path") << true << "Scene 1" << true << "";
    QTest::newRow("other name") << true << "Scene 2\\Panel 2" << false << "Scene 2\\Panel 2";
    QTest::newRow("case matters") << true << "scene 1" << false << "scene 1";
    // Without a parent control the head must be "..", and the control's own name is not matched.
    QTest::newRow("root is ..") << false << "..\\Scene 1" << true << "Scene 1";
    QTest::newRow("root by name") << false << "Scene 1" << false << "Scene 1";
}

void TestCControl::selectPath()
{
    QFETCH(bool, hasParent);
    QFETCH(QString, path);
    QFETCH(bool, found);
    QFETCH(QString, rest);
    CComposite parent;
    CControl control;
    control.setName("Scene 1");
    if (hasParent)
        control.setParentControl(&parent);
    // selectPath takes the path by reference and strips what it matched.
    QCOMPARE(control.selectPath(path), found);
    QCOMPARE(path, rest);
}

void TestCControl::centerNeedsMatchingKind()
{
    std::unique_ptr<CControl> control(makeControl(nullptr, "A", "Slider", QString()));
    addWidget(control.get(), "slider", {{"x", "100"}, {"y", "0"}, {"width", "200"}, {"height", "50"}});
    QVERIFY(!control->centerHorizontally("Controls", 800));
    QCOMPARE(control->bounds().x(), 100.0);
    // Only a matching kind centres: the 200-wide slider in width 800 moves to (800 - 200) / 2 =
    // 300, while "Controls" refuses and x stays 100.
    QVERIFY(control->centerHorizontally("Slider", 800));
    QCOMPARE(control->bounds().x(), 300.0);
}

void TestCControl::linkCyclesAreRefused_data()
{
    QTest::addColumn<bool>("pair");
    QTest::newRow("linked to itself") << false;
    QTest::newRow("two linked to each other") << true;
}

void TestCControl::linkCyclesAreRefused()
{
    QFETCH(bool, pair);
    CComposite panel;
    panel.setType("Panel");
    auto *pA = makeControl(nullptr, "A", "Slider", "grpV");
    auto *pB = makeControl(nullptr, "B", "Slider", "grpV");
    pA->setId(11);
    pB->setId(12);
    // The "range/link" attribute names another control by id: in the single row A links to itself
    // (11); in the pair row A links to B (12) and B back to A, closing a loop.
    pA->setAttribute("range", "link", pair ? "12" : "11");
    pB->setAttribute("range", "link", "11");
    panel.addChild(pA);
    panel.addChild(pB);
    panel.bind();
    QCOMPARE(pB->attributes().linkedTransform(), pA->transform());
    // Links are made for 0 and then 1, and this order decides which link survives.
    panel.linkTransform(0);
    panel.linkTransform(1);
    // Following the chain from either end comes to an end.
    for (CControl *pControl : {pA, pB}) {
        int steps = 0;
        // The walk is capped at 10 steps so a loop fails the test instead of hanging it.
        for (TTransform *p = pControl->transform(); p && steps < 10; p = p->next())
            ++steps;
        QVERIFY(steps < 10);
    }
    if (pair) {
        // The first link is made, the one closing the loop refused.
        QCOMPARE(pA->transform()->next(), pB->transform());
        QCOMPARE(pB->transform()->next(), nullptr);
    } else {
        QCOMPARE(pA->transform()->next(), nullptr);
        QCOMPARE(pB->transform()->next(), pA->transform());
    }
}

void TestCControl::retainAndReleaseCountUses()
{
    std::unique_ptr<CControl> control(makeControl(nullptr, "A", "Slider", "grpV"));
    control->bind();
    TTransform *pTransform = control->transform();
    QCOMPARE(pTransform->useCount(), 1);
    CComposite panel;
    panel.addChild(control.get());
    // Joining a panel adds one use and attaches the transform.
    QCOMPARE(pTransform->useCount(), 2);
    QVERIFY(pTransform->isAttached());
    // With false the panel gives the control up without destroying it, since the unique_ptr still
    // owns it; the panel's use is dropped while the control keeps its transform and registry
    // entry.
    panel.removeChild(control.get(), false);
    QCOMPARE(pTransform->useCount(), 1);
    QCOMPARE(control->transform(), pTransform);
    QVERIFY(TTransformFactory::registeredControls().contains(control.get()));
    // Releasing the transform removes the control from the registry and detaches the transform.
    control->releaseTransform();
    QVERIFY(!TTransformFactory::registeredControls().contains(control.get()));
    QVERIFY(!pTransform->isAttached());
}

void TestCControl::minimumSizeOnlyGrows()
{
    CControl control;
    QCOMPARE(control.minimumWidth(), 15);
    // Each dimension keeps the larger value: after (15,40) then (10,20) width stays 15 and height
    // 40; the default width is already 15.
    control.expandMinimumSize(15, 40);
    control.expandMinimumSize(10, 20);
    QCOMPARE(control.minimumWidth(), 15);
    QCOMPARE(control.minimumHeight(), 40);
}

VR_TEST_MAIN(TestCControl)
#include "tst_ccontrol.moc"
