/*
 * Loads the desktop QML in offscreen views and checks what it shows and what it sends back to the
 * program. RecordingInterface, registered under the type name that the interface QML uses, stands
 * in for the interface object and keeps every posted command instead of acting on it. Desktop
 * builds a view with that object and the scene list as context properties, sizes it, loads
 * QmlDesktop.qml and takes the QML down before the interface object. The helpers click, turn a
 * wheel, find items in the visual tree and measure contrast for the tests of layout, menus,
 * dialogs, skins and accents. Any warning fails a test unless it is ignored first.
 */
#include "VrTest.h"

#include "SkinNames.h"
#include "app/DQmlMessageDialog.h"
#include "app/MQmlInterface.h"
#include "controls/VModeManager.h"
#include "project/SkinLoader.h"

#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>
#include <memory>

// The interface object as QML sees it, but recording what QML posts to the
// program instead of acting on it, and with fixed information texts. QML
// resolves these names on the most derived class first.
class RecordingInterface : public MQmlInterface
{
    Q_OBJECT

public:
    // Each post is kept as a command and message pair, and true is returned as if the program had
    // taken it.
    Q_INVOKABLE bool postCommand(QString cmd, QString msg)
    {
        posts.append(QStringList{cmd, msg});
        return true;
    }
    // Fixed texts, so that the information boxes show known strings whatever state the program is
    // in.
    Q_INVOKABLE QString getProjectInfoString() { return QStringLiteral("project information text"); }
    Q_INVOKABLE QString getNetworkStatusString() { return QStringLiteral("network status text"); }
    // As a model with status devices answers when told so.
    Q_INVOKABLE bool shouldDisplayDeviceStatusDashboardIcon() { return hasStatusDevices; }

    // Every post in the order the QML made it; tests compare this list whole, so an extra post
    // fails them.
    QList<QStringList> posts;
    // False unless a test sets it; the start-up test expects the dashboard button hidden with it
    // false.
    bool hasStatusDevices = false;
};

// Each test builds its own Desktop or engine; init makes any warning a failure, and cleanup clears
// the stored proxy settings, the message box runner and the mode manager singleton so that no test
// sees another's state.
class TestDesktopQml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void interfaceDefaults_data();
    void interfaceDefaults();
    void imagePathsResolve_data();
    void imagePathsResolve();
    void startUpRegistration();
    void rowLayout_data();
    void rowLayout();
    void dashboardButtonFollowsSkin_data();
    void dashboardButtonFollowsSkin();
    void accentMarksShow_data();
    void accentMarksShow();
    void missingRowIsReported();
    void sceneMenuNeedsTwoScenes_data();
    void sceneMenuNeedsTwoScenes();
    void sceneMenuReachesEveryScene_data();
    void sceneMenuReachesEveryScene();
    void menuChoicePosted_data();
    void menuChoicePosted();
    void aboutEntryShowsVersion();
    void cancelHidesMenu();
    void proxyDialog_data();
    void proxyDialog();
    void receiveBox();
    void rightClickMenu_data();
    void rightClickMenu();
    void messageBoxesQuit_data();
    void messageBoxesQuit();
};

namespace {

// The setup menu's entries in the order that menuEntry0 to menuEntry3 take: entry 0 opens the
// about box in the QML, entries 1 to 3 are posted to the program.
const QString kSetupMenuText =
    QStringLiteral("About Varolin Remote...,Project Information...,Network Status...,Receive...");
// The row QML files that tests write into the root's topRow and bottomRow before reloading the
// canvas.
const QString kToolBar = QStringLiteral("qrc:/qml/objects/QmlToolBarObject.qml");
const QString kMinToolBar = QStringLiteral("qrc:/qml/objects/QmlMinToolBarObject.qml");
const QString kStatusBar = QStringLiteral("qrc:/qml/objects/QmlStatusBarObject.qml");
// The canvas used unless a test gives its own; rowLayout's expected heights are fractions of
// kCanvasHeight.
constexpr int kCanvasWidth = 282;
constexpr int kCanvasHeight = 502;

// The interface QML's root must be the registered RecordingInterface: the cast gives null when
// creation fails or the root is of another type. The printed error is itself a warning, which init
// turns into a failure. The caller owns the object.
std::unique_ptr<RecordingInterface> createInterface(QQmlEngine *pEngine)
{
    QQmlComponent component(pEngine, QUrl(QStringLiteral("qrc:/qml/QmlInterface.qml")));
    QObject *pObject = component.create();
    if (!pObject)
        qWarning() << component.errorString();
    return std::unique_ptr<RecordingInterface>(qobject_cast<RecordingInterface *>(pObject));
}

// Searches the visual tree: items made by a Repeater have no QObject parent.
QQuickItem *findItem(QQuickItem *pRoot, const QString &name)
{
    // Depth first: a child's whole subtree is searched before its next sibling, and the first
    // match in that order is returned.
    const QList<QQuickItem *> children = pRoot->childItems();
    for (QQuickItem *pChild : children) {
        if (pChild->objectName() == name)
            return pChild;
        if (QQuickItem *pFound = findItem(pChild, name))
            return pFound;
    }
    return nullptr;
}

// Clicks the middle of the item; false when there is no item.
bool click(QQuickView &view, QQuickItem *pItem, Qt::MouseButton button = Qt::LeftButton)
{
    // A null item returns false, so the caller's QVERIFY fails instead of the click crashing.
    if (!pItem)
        return false;
    // Offscreen, the view draws no new frames by itself, and positioners lay
    // out only for a frame: draw one, so that the click hits what a user
    // would see.
    view.grabWindow();
    // The centre in scene coordinates, which for a QQuickView are the window's, rounded to whole
    // pixels by toPoint.
    const QPointF centre = pItem->mapToScene(QPointF(pItem->width() / 2, pItem->height() / 2));
    QTest::mouseClick(&view, button, Qt::NoModifier, centre.toPoint());
    return true;
}

// The item's rectangle in the view.
QRectF sceneRect(const QQuickItem *pItem)
{
    return pItem->mapRectToScene(QRectF(0, 0, pItem->width(), pItem->height()));
}

// One notch of a mouse wheel over the middle of the item, down for a
// negative step. Given to the item itself: offscreen, a wheel event sent
// to the window is not passed on to the items.
void turnWheel(QQuickView &view, QQuickItem *pItem, int step)
{
    // Shared by every call in the run so that timestamps only rise, 500 ms apart.
    static quint64 s_timestamp = 0;
    const QPointF local(pItem->width() / 2, pItem->height() / 2);
    // 120 is one notch of angle delta; a step of -1 gives -120, which scrolls the list down. The
    // position is the item's middle, and the global one is mapped through the scene.
    QWheelEvent wheel(local, view.mapToGlobal(pItem->mapToScene(local)), QPoint(), QPoint(0, 120 * step),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Notches a moment apart, as a hand turns a wheel.
    s_timestamp += 500;
    wheel.setTimestamp(s_timestamp);
    QCoreApplication::sendEvent(pItem, &wheel);
}

// Buttons of a Qt Quick Controls item and its children, visible ones only.
QStringList visibleButtonTexts(QObject *pRoot)
{
    QStringList texts;
    // findChildren follows QObject parents rather than the visual tree, which reaches a dialog's
    // own buttons; sorting the texts lets tests compare them whatever the layout order.
    const QList<QQuickItem *> items = pRoot->findChildren<QQuickItem *>();
    for (QQuickItem *pItem : items) {
        if (pItem->inherits("QQuickAbstractButton") && pItem->isVisible())
            texts.append(pItem->property("text").toString());
    }
    texts.sort();
    return texts;
}

// The first visible button whose text is exactly this one, by the same search as
// visibleButtonTexts; null when there is none.
QQuickItem *visibleButton(QObject *pRoot, const QString &text)
{
    const QList<QQuickItem *> items = pRoot->findChildren<QQuickItem *>();
    for (QQuickItem *pItem : items) {
        if (pItem->inherits("QQuickAbstractButton") && pItem->isVisible()
            && pItem->property("text").toString() == text)
            return pItem;
    }
    return nullptr;
}

// The desktop QML in a view of its own, with the interface object and the
// context properties that the program publishes.
class Desktop
{
public:
    // The default two scenes are the least that lets the scene menu open.
    explicit Desktop(const QStringList &scenes = {QStringLiteral("Main"), QStringLiteral("Lobby")},
                     const QSize &canvas = QSize(kCanvasWidth, kCanvasHeight))
        : m_pView(std::make_unique<QQuickView>())
    {
        // Created on the view's own engine, so that the desktop QML and the interface share one
        // engine; on failure the view stays empty and isReady is false.
        m_pInterface = createInterface(m_pView->engine());
        if (!m_pInterface)
            return;
        QQmlContext *pContext = m_pView->rootContext();
        // Both context properties are set before setSource, since a name the QML reads and cannot
        // find while loading would raise a warning, and init turns that into a failure.
        pContext->setContextProperty(QStringLiteral("intrf"), m_pInterface.get());
        m_pInterface->setContext(pContext);
        m_pInterface->setupMenuData(kSetupMenuText);
        pContext->setContextProperty(QStringLiteral("sceneMenuData"), scenes);
        // The root item follows the view's size, so the canvas given here becomes the root's size.
        m_pView->setResizeMode(QQuickView::SizeRootObjectToView);
        m_pView->resize(canvas);
        m_pView->setSource(QUrl(QStringLiteral("qrc:/qml/QmlDesktop.qml")));
        m_pView->show();
    }

    ~Desktop()
    {
        // The QML reads the interface object: take it down first.
        m_pView->setSource(QUrl());
        m_pInterface.reset();
    }

    // Ready only when the interface exists, the QML gave a root item and the window was exposed
    // within the wait; each test checks this first.
    bool isReady() const
    {
        return m_pInterface && m_pView->rootObject() && QTest::qWaitForWindowExposed(m_pView.get());
    }

    QQuickView &view() { return *m_pView; }
    RecordingInterface *intrf() const { return m_pInterface.get(); }
    QQuickItem *root() const { return m_pView->rootObject(); }
    // item and object search the root's QObject children by name, so items made by a Repeater need
    // findItem instead.
    QQuickItem *item(const char *name) const { return root()->findChild<QQuickItem *>(QLatin1String(name)); }
    QObject *object(const char *name) const { return root()->findChild<QObject *>(QLatin1String(name)); }

    // Clicks the menu button and returns the menu only if it then shows; null when either item is
    // missing or the menu stayed hidden.
    QQuickItem *openSetupMenu()
    {
        QQuickItem *pMenu = item("setupMenu");
        QQuickItem *pButton = item("menuButton");
        if (!pMenu || !pButton)
            return nullptr;
        click(*m_pView, pButton);
        return pMenu->isVisible() ? pMenu : nullptr;
    }

    // Entries are named menuEntry followed by their index, counted from 0.
    QQuickItem *entry(QQuickItem *pMenu, int index) const
    {
        return findItem(pMenu, QStringLiteral("menuEntry%1").arg(index));
    }

private:
    std::unique_ptr<QQuickView> m_pView;
    std::unique_ptr<RecordingInterface> m_pInterface;
};

// Contrast as the accessibility guidelines count it, from the relative
// luminances of the two colours.
double contrast(const QColor &a, const QColor &b)
{
    auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    auto luminance = [&](const QColor &c) {
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // White against black gives luminances 1 and 0, so (1 + 0.05) / (0 + 0.05) = 21, the top of
    // the scale; two equal colours give 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The strongest contrast that a picture's pixels, each laid over the
// background, make with the background: how well its lines show there.
double strongestContrast(const QImage &picture, const QColor &background)
{
    // Starts at 1, the ratio of a colour with itself, so a fully transparent picture scores 1.
    double best = 1.0;
    // ARGB32 is not premultiplied, so each pixel is blended here by its alpha: a pixel at alpha
    // 0.5 lands half way between its colour and the background.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            const double a = p.alphaF();
            const QColor over = QColor::fromRgbF(float(p.redF() * a + background.redF() * (1 - a)),
                                                 float(p.greenF() * a + background.greenF() * (1 - a)),
                                                 float(p.blueF() * a + background.blueF() * (1 - a)));
            // Only the best pixel counts: one strong line is enough, however faint the rest of the
            // picture.
            best = qMax(best, contrast(over, background));
        }
    }
    return best;
}

// The settings store that the proxy dialog reads and writes; proxyDialog fills it before the
// desktop loads and cleanup clears it after each test.
std::unique_ptr<QSettings> proxyStore()
{
    return std::make_unique<QSettings>(QStringLiteral("com.HalvernProfessional"),
                                       QStringLiteral("VarolinRemote"));
}

} // namespace

void TestDesktopQml::initTestCase()
{
    // Registered before any QML loads, so that the interface QML builds a RecordingInterface;
    // createInterface's cast gives null without it.
    qmlRegisterType<RecordingInterface>("mqmlinterface", 1, 0, "MQmlInterface");
}

void TestDesktopQml::init()
{
    // Binding loops, unknown names and failed loads all end up here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestDesktopQml::cleanup()
{
    // The proxy values, the message box runner and the mode manager singleton outlive a Desktop,
    // so each is reset here for the next test.
    proxyStore()->clear();
    DQmlMessageDialog::setMessageBoxRunner(nullptr);
    VModeManager::destroyInstance();
}

void TestDesktopQml::interfaceDefaults_data()
{
    // Each row names a property of the bare interface QML, with no skin loaded, and the value it
    // must have.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("rightClickEnable") << QByteArray("rightClickEnable") << QVariant(true);
    QTest::newRow("editModeEnable") << QByteArray("editModeEnable") << QVariant(false);
    QTest::newRow("maxControlHeight") << QByteArray("maxControlHeight") << QVariant(340);
    QTest::newRow("pageCount") << QByteArray("pageCount") << QVariant(1);
    QTest::newRow("toolBarHeightRatio") << QByteArray("toolBarHeightRatio") << QVariant(0.085);
    QTest::newRow("statusBarHeightRatio") << QByteArray("statusBarHeightRatio") << QVariant(0.08);
    QTest::newRow("menuTextSize") << QByteArray("menuTextSize") << QVariant(12.0);
    QTest::newRow("nullRegionColor")
        << QByteArray("nullRegionColor") << QVariant(QColor::fromRgba(0x50231F20));
    QTest::newRow("accentColor") << QByteArray("accentColor") << QVariant(QColor(0x1D, 0x98, 0xD5));
    QTest::newRow("headerTitle") << QByteArray("headerTitle") << QVariant(QString());
    QTest::newRow("connectInd")
        << QByteArray("connectInd") << QVariant(QStringLiteral("../../images/skins/Light/indicator_red.png"));
    QTest::newRow("muteOn")
        << QByteArray("muteOn") << QVariant(QStringLiteral("../../images/skins/Accent/Blue/mute_on.png"));
    QTest::newRow("dialerMuteOff")
        << QByteArray("dialerMuteOff") << QVariant(QStringLiteral("../../images/mute_off.png"));
    QTest::newRow("topRow") << QByteArray("topRow") << QVariant(kToolBar);
    QTest::newRow("bottomRow") << QByteArray("bottomRow") << QVariant(kStatusBar);
    QTest::newRow("errMsgPath")
        << QByteArray("errMsgPath") << QVariant(QStringLiteral("qrc:/qml/objects/QmlErrMsg.qml"));
}

void TestDesktopQml::interfaceDefaults()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, expected);

    QQmlEngine engine;
    const std::unique_ptr<RecordingInterface> intrf = createInterface(&engine);
    QVERIFY(intrf);
    // property() gives the QVariant of the declared type, so a value of 340 declared as a real
    // would fail the type check even though it compares equal.
    const QVariant value = intrf->property(name.constData());
    // The type matters too: the model and the skins write these by name.
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value, expected);
}

void TestDesktopQml::imagePathsResolve_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("property");

    // The image paths are relative to the QML under qml/objects/.
    const QString objects = QStringLiteral("qrc:/qml/objects/ImageProbe.qml");
    for (const char *name : {"rightArrow", "leftArrow", "setupButton", "connectInd", "muteOff",
                             "downArrow", "muteOn", "halvernLogo", "vrmLogo",
                             "deviceStatusDashboardIcon", "collections", "flash", "hold", "phone",
                             "backspace", "dialerMuteOff", "dialerMuteOn"}) {
        QTest::newRow(name) << objects << QString::fromLatin1(name);
    }
    // One level higher the surplus ".." stops at the resource root.
    QTest::newRow("from qml/") << QStringLiteral("qrc:/qml/ImageProbe.qml") << QStringLiteral("connectInd");
}

void TestDesktopQml::imagePathsResolve()
{
    QFETCH(QString, baseUrl);
    QFETCH(QString, property);

    QQmlEngine engine;
    const std::unique_ptr<RecordingInterface> intrf = createInterface(&engine);
    QVERIFY(intrf);
    engine.rootContext()->setContextProperty(QStringLiteral("intrf"), intrf.get());

    QQmlComponent component(&engine);
    // The component's text is given here; the URL serves only to resolve the image's relative
    // source, as the real QML file at that place would.
    component.setData(QStringLiteral("import QtQuick\nImage { source: intrf.%1 }").arg(property).toUtf8(),
                      QUrl(baseUrl));
    const std::unique_ptr<QObject> image(component.create());
    QVERIFY2(image, qPrintable(component.errorString()));
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    // A positive width shows that the file was found and decoded, not just that the URL was
    // accepted.
    QVERIFY(image->property("sourceSize").toSize().width() > 0);
}

void TestDesktopQml::startUpRegistration()
{
    Desktop desktop;
    QVERIFY(desktop.isReady());

    // Loading the desktop makes its root the mode manager's canvas item and the control area the
    // interface's view item; no modal item is set until a menu opens.
    QCOMPARE(VModeManager::instance()->canvasItem(), desktop.root());
    QQuickItem *pControl = desktop.item("controlObject");
    QVERIFY(pControl);
    QCOMPARE(desktop.intrf()->viewItem(), pControl);
    QVERIFY(!VModeManager::instance()->modalItem());

    // The control area's height gives the menu and dialog text sizes.
    QVERIFY(pControl->height() > 0);
    // A control area 400 pixels high gives 15 for menu text and 12.5 for dialog text.
    QCOMPARE(desktop.intrf()->property("menuTextSize").toReal(), pControl->height() * 0.0375);
    QCOMPARE(desktop.intrf()->property("dialogTextSize").toReal(), pControl->height() * 0.03125);

    QQuickItem *pIndicator = desktop.item("connectionIndicator");
    QVERIFY(pIndicator);
    QCOMPARE(pIndicator->property("status").toInt(), 1); // Image.Ready
    // Without a model the dashboard has nothing to show.
    QVERIFY(!desktop.item("dashboardButton")->isVisible());
}

void TestDesktopQml::rowLayout_data()
{
    QTest::addColumn<QString>("topRow");
    QTest::addColumn<QString>("bottomRow");
    QTest::addColumn<QString>("topName");
    QTest::addColumn<QString>("bottomName");
    QTest::addColumn<qreal>("topRatio");
    QTest::addColumn<qreal>("bottomRatio");

    // Ratios are of the canvas height: at 502 pixels the tool row is 42.67 high and the status row
    // 40.16.
    QTest::newRow("tool and status rows")
        << kToolBar << kStatusBar << "toolBar" << "statusBar" << 0.085 << 0.08;
    // The small tool row takes 0.625 of the tool row's share: 502 × 0.053125 ≈ 26.67 pixels.
    QTest::newRow("small tool row")
        << kMinToolBar << kStatusBar << "minToolBar" << "statusBar" << 0.085 * 0.625 << 0.08;
    // With "?" as a row's path the test expects its area empty, zero high and its load flag off.
    QTest::newRow("no status row") << kToolBar << "?" << "toolBar" << QString() << 0.085 << 0.0;
    QTest::newRow("no rows") << "?" << "?" << QString() << QString() << 0.0 << 0.0;
}

void TestDesktopQml::rowLayout()
{
    QFETCH(QString, topRow);
    QFETCH(QString, bottomRow);
    QFETCH(QString, topName);
    QFETCH(QString, bottomName);
    QFETCH(qreal, topRatio);
    QFETCH(qreal, bottomRatio);

    Desktop desktop;
    QVERIFY(desktop.isReady());
    // The way the canvas changes the rows: set them, then reload.
    QQuickItem *pRoot = desktop.root();
    pRoot->setProperty("topRow", topRow);
    pRoot->setProperty("bottomRow", bottomRow);
    // reloadCanvas loads the rows just set; the waits below let the ones loaded at start go away.
    QVERIFY(QMetaObject::invokeMethod(pRoot, "reloadCanvas"));

    QQuickItem *pTop = desktop.item("topArea");
    QQuickItem *pBottom = desktop.item("bottomArea");
    QQuickItem *pControl = desktop.item("controlObject");
    QVERIFY(pTop && pBottom && pControl);

    // The rows loaded before are gone, and each area holds its new row only.
    QTRY_COMPARE(pTop->childItems().size(), topName.isEmpty() ? 0 : 1);
    QTRY_COMPARE(pBottom->childItems().size(), bottomName.isEmpty() ? 0 : 1);
    if (!topName.isEmpty())
        QCOMPARE(pTop->childItems().constFirst()->objectName(), topName);
    if (!bottomName.isEmpty())
        QCOMPARE(pBottom->childItems().constFirst()->objectName(), bottomName);
    QCOMPARE(pRoot->property("topLoad").toBool(), !topName.isEmpty());
    QCOMPARE(pRoot->property("botLoad").toBool(), !bottomName.isEmpty());

    // The control area fills what the rows leave: with both rows, 502 − 42.67 − 40.16 = 419.17
    // pixels, starting at y 42.67.
    const qreal topHeight = kCanvasHeight * topRatio;
    const qreal bottomHeight = kCanvasHeight * bottomRatio;
    QCOMPARE(pTop->height(), topHeight);
    QCOMPARE(pBottom->height(), bottomHeight);
    // The bottom area ends exactly at the canvas bottom, whatever its height.
    QCOMPARE(pBottom->y() + pBottom->height(), qreal(kCanvasHeight));
    QCOMPARE(pControl->y(), topHeight);
    QCOMPARE(pControl->height(), kCanvasHeight - topHeight - bottomHeight);
    QCOMPARE(pControl->width(), qreal(kCanvasWidth));
    if (!topName.isEmpty())
        QCOMPARE(pTop->childItems().constFirst()->height(), topHeight);
}

void TestDesktopQml::dashboardButtonFollowsSkin_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("row");
    // Two rows per skin, so that the dashboard button is checked in both the full and the small
    // tool row.
    for (const char *skin : SkinNames::Skins) {
        QTest::addRow("%s, tool row", skin) << QString::fromLatin1(skin) << kToolBar;
        QTest::addRow("%s, small tool row", skin) << QString::fromLatin1(skin) << kMinToolBar;
    }
}

// The dashboard button shows its skin's own picture, whose lines stand out
// from the skin's tool row, as the menu button beside it does.
void TestDesktopQml::dashboardButtonFollowsSkin()
{
    QFETCH(QString, skin);
    QFETCH(QString, row);

    Desktop desktop;
    QVERIFY(desktop.isReady());
    // Set before the row is reloaded below, which then must show the dashboard button.
    desktop.intrf()->hasStatusDevices = true;
    // Another skin first: the picture must follow the change.
    SkinLoader loader;
    loader.setTarget(desktop.intrf());
    // The other skin is Light when Dark is asked for, and Dark for any other skin.
    QString other = skin == QLatin1String("Dark") ? QStringLiteral("Light") : QStringLiteral("Dark");
    QVERIFY(loader.loadSkin(other));
    QString name = skin;
    QVERIFY(loader.loadSkin(name));
    // The name goes in as a variable and is compared afterwards, so the test fails if the loader
    // ends on another skin than asked.
    QCOMPARE(name, skin);
    desktop.root()->setProperty("topRow", row);
    QVERIFY(QMetaObject::invokeMethod(desktop.root(), "reloadCanvas"));

    QQuickItem *pTop = desktop.item("topArea");
    QVERIFY(pTop);
    // Waits until the reload has left exactly one row in the top area.
    QTRY_COMPARE(pTop->childItems().size(), 1);
    QQuickItem *pButton = findItem(pTop, QStringLiteral("dashboardButton"));
    QVERIFY(pButton);
    QVERIFY(pButton->isVisible());
    QQuickItem *pImage = nullptr;
    // The last image child found is taken as the button's picture.
    for (QQuickItem *pChild : pButton->childItems()) {
        if (pChild->inherits("QQuickImage"))
            pImage = pChild;
    }
    QVERIFY(pImage);
    QTRY_COMPARE(pImage->property("status").toInt(), 1); // Image.Ready
    // Relative to the row's QML, as the image takes it.
    const QUrl source = QUrl(row).resolved(pImage->property("source").toUrl());
    QCOMPARE(source.toString(),
             QStringLiteral("qrc:/images/skins/%1/HealthDashboardIcon.png").arg(skin));

    // A colon before the path of a qrc URL gives the resource path QImage loads: qrc:/images/a.png
    // becomes :/images/a.png.
    const QImage picture(QLatin1Char(':') + source.path());
    QVERIFY(!picture.isNull());
    const QColor toolBar = desktop.intrf()->property("toolBarColor").value<QColor>();
    const double shown = strongestContrast(picture, toolBar);
    // 3:1 is the least contrast accepted between the picture's strongest pixel and the tool row.
    QVERIFY2(shown >= 3.0, qPrintable(QStringLiteral("%1:1 on %2").arg(shown, 0, 'f', 2).arg(toolBar.name())));
    // The menu button beside it, for comparison, shows as well.
    const QUrl menu = QUrl(row).resolved(QUrl(desktop.intrf()->property("setupButton").toString()));
    QVERIFY(strongestContrast(QImage(QLatin1Char(':') + menu.path()), toolBar) >= 3.0);
}

void TestDesktopQml::accentMarksShow_data()
{
    // One row per pair of skin and accent, with the skin and accent columns fetched below.
    SkinNames::addSkinAndAccentRows();
}

// In every accent of both skins, what the frame draws in the accent shows:
// the current page's dot on the status row and among the other pages'
// dots, a pressed page arrow's picture on the accent behind it, and a
// pressed menu entry's text on the accent.
void TestDesktopQml::accentMarksShow()
{
    QFETCH(QString, skin);
    QFETCH(QString, accent);

    Desktop desktop;
    QVERIFY(desktop.isReady());
    SkinLoader loader;
    loader.setTarget(desktop.intrf());
    QString name = skin;
    QVERIFY(loader.loadSkin(name));
    name = accent;
    // The accent is loaded on top of the skin, through the same loadSkin call.
    QVERIFY(loader.loadSkin(name));
    // Three pages with the second current, so the current dot has another page's dot on each side.
    desktop.intrf()->setProperty("pageCount", 3);
    desktop.intrf()->setProperty("pageIndex", 1);

    QQuickItem *pStatusBar = desktop.item("statusBar");
    QVERIFY(pStatusBar);
    // The row's own fill is its first child.
    const QColor row = pStatusBar->childItems().value(0)->property("color").value<QColor>();
    QQuickItem *pDots = findItem(pStatusBar, QStringLiteral("pageDots"));
    QVERIFY(pDots);
    QList<QQuickItem *> dots;
    for (QQuickItem *pChild : pDots->childItems()) {
        if (pChild->inherits("QQuickRectangle"))
            dots.append(pChild);
    }
    // Only rectangle children count as dots; anything else in the dot row is skipped.
    QCOMPARE(dots.size(), 3);
    QStringList faint;
    // Records every pair below its minimum instead of failing at once, so one run lists all faint
    // marks.
    const auto check = [&faint](const QString &where, const QColor &colour, const QColor &background,
                                double minimum) {
        const double shown = contrast(colour, background);
        if (shown < minimum) {
            faint.append(QStringLiteral("%1: %2 on %3 is %4:1").arg(where, colour.name(), background.name())
                             .arg(shown, 0, 'f', 2));
        }
    };
    // Page index 1 is the middle of the three dots.
    const QColor current = dots.at(1)->property("color").value<QColor>();
    check(QStringLiteral("current page's dot"), current, row, 3.0);
    // Among the other pages' grey dots, a grey one stands out by its
    // lightness alone; a coloured one by its colour.
    if (current.hslSaturationF() < 0.25) {
        check(QStringLiteral("current page's grey dot among the others"), current,
              dots.at(0)->property("color").value<QColor>(), 2.0);
    }

    // A page arrow held down: its picture on the accent behind it.
    QQuickItem *pArrow = desktop.item("leftArrow");
    QVERIFY(pArrow);
    QQuickItem *pPicture = nullptr;
    for (QQuickItem *pChild : pArrow->childItems()) {
        if (pChild->inherits("QQuickImage"))
            pPicture = pChild;
    }
    QVERIFY(pPicture);
    // The arrow's picture path is resolved against the status row QML, which holds the arrow.
    const QUrl source = QUrl(kStatusBar).resolved(pPicture->property("source").toUrl());
    const QImage picture(QLatin1Char(':') + source.path());
    QVERIFY2(!picture.isNull(), qPrintable(source.toString()));
    // A frame is drawn first so that the arrow is laid out where the press lands.
    desktop.view().grabWindow();
    const QPoint arrowAt = sceneRect(pArrow).center().toPoint();
    QTest::mousePress(&desktop.view(), Qt::LeftButton, Qt::NoModifier, arrowAt);
    // The colour is read while the arrow is held down, then it is let go.
    const QColor held = pArrow->property("color").value<QColor>();
    QTest::mouseRelease(&desktop.view(), Qt::LeftButton, Qt::NoModifier, arrowAt);
    const double arrowShows = strongestContrast(picture, held);
    if (arrowShows < 3.0)
        faint.append(QStringLiteral("arrow on %1 is %2:1").arg(held.name()).arg(arrowShows, 0, 'f', 2));

    // A menu entry held down: its text on the accent behind it. Let go
    // elsewhere, so that the entry does not act.
    QQuickItem *pMenu = desktop.openSetupMenu();
    QVERIFY(pMenu);
    QQuickItem *pEntry = desktop.entry(pMenu, 1);
    QVERIFY(pEntry);
    desktop.view().grabWindow();
    QTest::mousePress(&desktop.view(), Qt::LeftButton, Qt::NoModifier, sceneRect(pEntry).center().toPoint());
    QColor fill;
    QColor text;
    for (QQuickItem *pChild : pEntry->childItems()) {
        // The first rectangle child is the entry's fill, and the text child's colour is what must
        // read on it.
        if (pChild->inherits("QQuickRectangle") && !fill.isValid())
            fill = pChild->property("color").value<QColor>();
        if (pChild->inherits("QQuickText"))
            text = pChild->property("color").value<QColor>();
    }
    // Let go at the window's corner, away from the entry, so that no choice is posted.
    QTest::mouseRelease(&desktop.view(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    const QColor menu = findItem(pMenu, QStringLiteral("menuBox"))->property("color").value<QColor>();
    // The pressed fill must show on the menu box at 3:1, and its text on the fill at 4.5:1.
    check(QStringLiteral("pressed menu entry"), fill, menu, 3.0);
    check(QStringLiteral("text of the pressed menu entry"), text, fill, 4.5);
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1String("; "))));
}

void TestDesktopQml::missingRowIsReported()
{
    Desktop desktop;
    QVERIFY(desktop.isReady());
    const QString missing = QStringLiteral("qrc:/qml/objects/NoSuchRow.qml");
    // The expected message from the failed load is ignored, which keeps it from failing the test
    // under init's rule.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Error creating component at: ")
                                            + QRegularExpression::escape(missing)));
    desktop.root()->setProperty("topRow", missing);
    QVERIFY(QMetaObject::invokeMethod(desktop.root(), "reloadCanvas"));

    // A row that fails to load leaves its area zero high and its load flag off, while the status
    // row still loads.
    QCOMPARE(desktop.item("topArea")->height(), 0.0);
    QVERIFY(!desktop.root()->property("topLoad").toBool());
    QVERIFY(desktop.item("statusBar"));
}

void TestDesktopQml::sceneMenuNeedsTwoScenes_data()
{
    QTest::addColumn<QStringList>("scenes");
    QTest::addColumn<bool>("opens");

    QTest::newRow("one scene") << QStringList{QStringLiteral("Main")} << false;
    QTest::newRow("two scenes") << QStringList{QStringLiteral("Main"), QStringLiteral("Lobby")} << true;
}

void TestDesktopQml::sceneMenuNeedsTwoScenes()
{
    QFETCH(QStringList, scenes);
    QFETCH(bool, opens);

    Desktop desktop(scenes);
    QVERIFY(desktop.isReady());
    QQuickItem *pMenu = desktop.item("sceneMenu");
    QVERIFY(pMenu);
    // With one scene the menu is disabled, and a click on the title area neither shows it nor
    // makes it modal.
    QCOMPARE(pMenu->isEnabled(), opens);

    QVERIFY(click(desktop.view(), desktop.item("sceneTitleArea")));
    QCOMPARE(pMenu->isVisible(), opens);
    QCOMPARE(VModeManager::instance()->modalItem(), opens ? pMenu : nullptr);
    // Opening or refusing to open the menu posts nothing; only a choice does.
    QVERIFY(desktop.intrf()->posts.isEmpty());
}

void TestDesktopQml::sceneMenuReachesEveryScene_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<int>("sceneCount");
    QTest::addColumn<bool>("scrolls");

    // The demo's 10.1-inch landscape canvas at 96 dpi.
    QTest::newRow("demo canvas, the demo's 7 scenes") << QSize(845, 475) << 7 << false;
    // Thirteen and sixty scenes overflow the demo canvas, so the list must scroll.
    QTest::newRow("demo canvas, 13 scenes") << QSize(845, 475) << 13 << true;
    QTest::newRow("demo canvas, 60 scenes") << QSize(845, 475) << 60 << true;
    QTest::newRow("6-inch portrait, 13 scenes") << QSize(282, 502) << 13 << true;
    QTest::newRow("6-inch portrait, 5 scenes") << QSize(282, 502) << 5 << false;
    QTest::newRow("6-inch landscape at 72 dpi, 13 scenes") << QSize(376, 211) << 13 << true;
    // The entries grow with the canvas: eight scenes fit on any.
    QTest::newRow("6-inch portrait, 8 scenes") << QSize(282, 502) << 8 << false;
}

// However many scenes and whatever the canvas, the menu stays inside the
// window with its title and "ARX Proxy..." entry, and every scene can be
// brought into view and picked.
void TestDesktopQml::sceneMenuReachesEveryScene()
{
    QFETCH(QSize, canvas);
    QFETCH(int, sceneCount);
    QFETCH(bool, scrolls);

    QStringList scenes;
    for (int i = 0; i < sceneCount; ++i)
        scenes.append(QStringLiteral("Scene %1").arg(i + 1));
    Desktop desktop(scenes, canvas);
    QVERIFY(desktop.isReady());
    // The root must follow the requested canvas before anything is measured against the window.
    QCOMPARE(desktop.root()->size(), QSizeF(canvas));
    QQuickItem *pMenu = desktop.item("sceneMenu");
    QVERIFY(pMenu);
    QVERIFY(click(desktop.view(), desktop.item("sceneTitleArea")));
    QVERIFY(pMenu->isVisible());

    // The window in scene coordinates, inside which the menu's box, title and proxy entry must lie
    // whole.
    const QRectF window(QPointF(0, 0), QSizeF(canvas));
    QQuickItem *pBox = findItem(pMenu, QStringLiteral("menuBox"));
    QQuickItem *pTitle = findItem(pMenu, QStringLiteral("menuTitle"));
    QQuickItem *pProxy = findItem(pMenu, QStringLiteral("proxyEntry"));
    QVERIFY(pBox && pTitle && pProxy);
    QVERIFY2(window.contains(sceneRect(pBox)), qPrintable(QStringLiteral("box at y %1, %2 high")
                                                               .arg(sceneRect(pBox).y())
                                                               .arg(pBox->height())));
    QVERIFY(window.contains(sceneRect(pTitle)));
    QVERIFY(window.contains(sceneRect(pProxy)));
    QQuickItem *pList = findItem(pMenu, QStringLiteral("menuEntries"));
    QVERIFY(pList);
    // The list takes drags and shows its scroll bar only when the scenes overflow it.
    QCOMPARE(pList->property("interactive").toBool(), scrolls);
    QQuickItem *pScrollBar = findItem(pMenu, QStringLiteral("menuScrollBar"));
    QVERIFY(pScrollBar);
    QCOMPARE(pScrollBar->isVisible(), scrolls);
    // What fits is drawn whole, with no scrolling and nothing cut.
    if (!scrolls)
        QCOMPARE(pList->height(), pList->property("contentHeight").toReal());

    // Wheel down through the list; every entry shows whole at some point.
    // A pixel of slack: entries are of fractional height, and a wheel
    // leaves the list at a whole pixel.
    const QRectF shown = sceneRect(pList).intersected(window).adjusted(-1, -1, 1, 1);
    // An empty visible part would leave no entry that could ever show whole.
    QVERIFY(!shown.isEmpty());
    QList<QQuickItem *> entries;
    for (int i = 0; i < sceneCount; ++i) {
        entries.append(desktop.entry(pMenu, i));
        QVERIFY(entries.last());
    }
    QSet<int> seen;
    // At most four notches per scene, a bound that ends the loop even if the list stops short; it
    // also stops once every entry was seen or the list is at its end.
    for (int notch = 0; notch <= 4 * sceneCount; ++notch) {
        desktop.view().grabWindow();
        for (int i = 0; i < sceneCount; ++i) {
            if (shown.contains(sceneRect(entries.at(i))))
                seen.insert(i);
        }
        if (seen.size() == sceneCount || pList->property("atYEnd").toBool())
            break;
        // Each notch must move the list and let it settle before the next look, so a wheel that
        // changes nothing fails here instead of running to the bound.
        const qreal before = pList->property("contentY").toReal();
        turnWheel(desktop.view(), pList, -1);
        QTRY_VERIFY(pList->property("contentY").toReal() != before);
        QTRY_VERIFY(!pList->property("moving").toBool());
    }
    QCOMPARE(seen.size(), sceneCount);

    // The last scene, now in view, is picked by a click on it.
    QQuickItem *pLast = entries.last();
    // After the scroll the last entry is in view, so the click reaches it.
    QVERIFY(shown.contains(sceneRect(pLast)));
    QVERIFY(click(desktop.view(), pLast));
    // Picking posts the scene command with that scene's name and closes the menu.
    QCOMPARE(desktop.intrf()->posts, (QList<QStringList>{{QStringLiteral("scene"), scenes.last()}}));
    QVERIFY(!pMenu->isVisible());

    // Opened again, the menu starts at its first entry.
    QVERIFY(click(desktop.view(), desktop.item("sceneTitleArea")));
    QVERIFY(pMenu->isVisible());
    // Reopening brings the list back to its top, whatever it was scrolled to.
    QCOMPARE(pList->property("contentY").toReal(), 0.0);
}

void TestDesktopQml::menuChoicePosted_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("post");

    // The setup menu shows its about box itself; the other entries go to
    // the program, whose boxes run once the click has been handled.
    QTest::newRow("Project Information...")
        << "setupMenu" << 1
        << QStringList{QStringLiteral("system"), QStringLiteral("Project Information...")};
    QTest::newRow("Network Status...")
        << "setupMenu" << 2
        << QStringList{QStringLiteral("system"), QStringLiteral("Network Status...")};
    QTest::newRow("Receive...") << "setupMenu" << 3
                                << QStringList{QStringLiteral("system"), QStringLiteral("Receive...")};
    QTest::newRow("scene") << "sceneMenu" << 1
                           << QStringList{QStringLiteral("scene"), QStringLiteral("Lobby")};
}

void TestDesktopQml::menuChoicePosted()
{
    QFETCH(QString, menu);
    QFETCH(int, index);
    QFETCH(QStringList, post);

    Desktop desktop;
    QVERIFY(desktop.isReady());
    QQuickItem *pMenu = desktop.root()->findChild<QQuickItem *>(menu);
    QVERIFY(pMenu);
    // The setup menu opens from the menu button, the scene menu from the scene title area.
    const char *opener = menu == QLatin1String("setupMenu") ? "menuButton" : "sceneTitleArea";
    QVERIFY(click(desktop.view(), desktop.item(opener)));
    QVERIFY(pMenu->isVisible());
    QCOMPARE(VModeManager::instance()->modalItem(), pMenu);

    QQuickItem *pEntry = desktop.entry(pMenu, index);
    QVERIFY(pEntry);
    QVERIFY(click(desktop.view(), pEntry));

    // Exactly one post, and the menu closes and gives up the modal item.
    QCOMPARE(desktop.intrf()->posts, QList<QStringList>{post});
    QVERIFY(!pMenu->isVisible());
    QVERIFY(!VModeManager::instance()->modalItem());
}

void TestDesktopQml::aboutEntryShowsVersion()
{
    Desktop desktop;
    QVERIFY(desktop.isReady());
    QQuickItem *pMenu = desktop.openSetupMenu();
    QVERIFY(pMenu);
    QVERIFY(click(desktop.view(), desktop.entry(pMenu, 0)));

    // The about box is found among the root's QObject children by its object name.
    QObject *pAbout = desktop.object("aboutDialog");
    QVERIFY(pAbout);
    QTRY_VERIFY(pAbout->property("opened").toBool());
    QCOMPARE(pAbout->property("title").toString(), QStringLiteral("About Varolin Remote..."));
    QQuickItem *pVersion = pAbout->findChild<QQuickItem *>(QStringLiteral("versionText"));
    QVERIFY(pVersion);
    // The text comes from the interface itself, whose version text the recording class leaves as
    // it is.
    QCOMPARE(pVersion->property("text").toString(), desktop.intrf()->getVersionText());
    QVERIFY(pVersion->property("text").toString().startsWith(QStringLiteral("Version 3.1.18.0\n\n")));
    // The about box is shown by the QML alone, so nothing is posted.
    QVERIFY(desktop.intrf()->posts.isEmpty());

    // A click anywhere, on its title too, closes it, and with it the menu.
    QVERIFY(click(desktop.view(), pAbout->findChild<QQuickItem *>(QStringLiteral("aboutTitle"))));
    QTRY_VERIFY(!pAbout->property("visible").toBool());
    QVERIFY(!pMenu->isVisible());
    QVERIFY(!VModeManager::instance()->modalItem());
}

void TestDesktopQml::cancelHidesMenu()
{
    Desktop desktop;
    QVERIFY(desktop.isReady());
    QQuickItem *pMenu = desktop.openSetupMenu();
    QVERIFY(pMenu);
    QCOMPARE(VModeManager::instance()->modalItem(), pMenu);

    // Setting cancel hides the menu and frees the modal item at once, without a click.
    pMenu->setProperty("cancel", true);
    QVERIFY(!pMenu->isVisible());
    QVERIFY(!VModeManager::instance()->modalItem());

    // Shown again, it starts uncancelled.
    QVERIFY(desktop.openSetupMenu());
    // Opening again turns cancel back off.
    QVERIFY(!pMenu->property("cancel").toBool());
}

void TestDesktopQml::proxyDialog_data()
{
    QTest::addColumn<QString>("proxyType");
    QTest::addColumn<bool>("showsField");
    QTest::addColumn<QString>("acceptText");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("storedAfter");

    // For rtc the field is hidden and the stored address is expected to stay after OK although
    // another one was typed; for vds the field shows and the typed address is expected to be
    // saved.
    QTest::newRow("rtc") << "rtc" << false << "OK" << "Found the RTC." << "10.0.0.5";
    QTest::newRow("vds") << "vds" << true << "Save"
                         << "Found the PC.\nNote: This will need to be set on each client device."
                         << "10.0.0.9";
}

void TestDesktopQml::proxyDialog()
{
    QFETCH(QString, proxyType);
    QFETCH(bool, showsField);
    QFETCH(QString, acceptText);
    QFETCH(QString, notice);
    QFETCH(QString, storedAfter);

    {
        // Filled in its own scope, so that the settings object is gone and its values written
        // before the desktop reads them.
        const auto store = proxyStore();
        store->setValue(QStringLiteral("proxyType"), proxyType);
        store->setValue(QStringLiteral("proxyInfo"),
                        proxyType == QLatin1String("rtc") ? QStringLiteral("Found the RTC.")
                                                          : QStringLiteral("Found the PC."));
        store->setValue(QStringLiteral("arxIp"), QStringLiteral("10.0.0.5"));
        store->setValue(QStringLiteral("isArxIpSet"), true);
    }

    Desktop desktop;
    QVERIFY(desktop.isReady());
    QQuickItem *pMenu = desktop.openSetupMenu();
    QVERIFY(pMenu);
    QVERIFY(click(desktop.view(), pMenu->findChild<QQuickItem *>(QStringLiteral("proxyEntry"))));

    QObject *pDialog = desktop.object("proxyDialog");
    QVERIFY(pDialog);
    QTRY_VERIFY(pDialog->property("opened").toBool());
    QCOMPARE(pDialog->property("title").toString(), QStringLiteral("Set ARX PC IP"));
    QCOMPARE(pDialog->findChild<QQuickItem *>(QStringLiteral("proxyNotice"))->property("text").toString(),
             notice);
    QQuickItem *pField = pDialog->findChild<QQuickItem *>(QStringLiteral("proxyAddressField"));
    QVERIFY(pField);
    QCOMPARE(pField->isVisible(), showsField);
    // The field starts with the stored address, even when it is hidden.
    QCOMPARE(pField->property("text").toString(), QStringLiteral("10.0.0.5"));
    QCOMPARE(pField->property("placeholderText").toString(), QStringLiteral("Enter ARX PC IP"));
    // Not a builder: no way to clear the data from here.
    QCOMPARE(visibleButtonTexts(pDialog), (QStringList{QStringLiteral("Cancel"), acceptText}));

    // The new address is typed by setting the field's text, then the accept button is clicked.
    pField->setProperty("text", QStringLiteral("10.0.0.9"));
    QQuickItem *pAccept = visibleButton(pDialog, acceptText);
    QVERIFY(pAccept);
    QVERIFY(click(desktop.view(), pAccept));

    QTRY_VERIFY(!pDialog->property("visible").toBool());
    QVERIFY(!pMenu->isVisible());
    // The address the interface reports afterwards must be the one expected for the row.
    QCOMPARE(desktop.intrf()->getArxPcIp(), storedAfter);
}

void TestDesktopQml::receiveBox()
{
    Desktop desktop;
    QVERIFY(desktop.isReady());
    QObject *pBox = desktop.object("receiveBox");
    QVERIFY(pBox);
    // Until the program sets them, the box shows its own default title and text.
    QCOMPARE(pBox->property("title").toString(), QStringLiteral("Default title"));
    QCOMPARE(pBox->property("text").toString(), QStringLiteral("Default text"));
    // Counts the cancel signal, which only the operator's Cancel may raise.
    QSignalSpy canceled(desktop.intrf(), &MQmlInterface::receiveDialogCanceled);

    // Closed by the program: no cancel.
    QVERIFY(QMetaObject::invokeMethod(pBox, "open"));
    QTRY_VERIFY(pBox->property("opened").toBool());
    // The interface's signal closes the box as the program does, with no cancel.
    emit desktop.intrf()->closeReceiveDialog();
    QTRY_VERIFY(!pBox->property("visible").toBool());
    QCOMPARE(canceled.count(), 0);

    // Rejected by the operator: cancel.
    QVERIFY(QMetaObject::invokeMethod(pBox, "open"));
    QTRY_VERIFY(pBox->property("opened").toBool());
    QQuickItem *pCancel = visibleButton(pBox, QStringLiteral("Cancel"));
    QVERIFY(pCancel);
    QVERIFY(click(desktop.view(), pCancel));
    QTRY_VERIFY(!pBox->property("visible").toBool());
    QCOMPARE(canceled.count(), 1);
}

void TestDesktopQml::rightClickMenu_data()
{
    QTest::addColumn<bool>("enabled");

    QTest::newRow("enabled") << true;
    // The main window turns it off at start-up.
    QTest::newRow("disabled") << false;
}

void TestDesktopQml::rightClickMenu()
{
    QFETCH(bool, enabled);

    Desktop desktop;
    QVERIFY(desktop.isReady());
    // Set after the QML has loaded, so the menu must follow a change made at run time.
    desktop.intrf()->setProperty("rightClickEnable", enabled);
    QObject *pLayoutMenu = desktop.object("layoutMenu");
    QVERIFY(pLayoutMenu);

    // A right click in the control area opens the layout menu only when it is enabled.
    QVERIFY(click(desktop.view(), desktop.item("controlObject"), Qt::RightButton));
    QCOMPARE(pLayoutMenu->property("visible").toBool(), enabled);
    if (enabled) {
        QCOMPARE(visibleButtonTexts(pLayoutMenu), QStringList{QStringLiteral("Layout...")});
        // It closes by itself after a while.
        QTRY_VERIFY_WITH_TIMEOUT(!pLayoutMenu->property("visible").toBool(), 10000);
    }
}

void TestDesktopQml::messageBoxesQuit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("action");

    // Each box QML is dismissed in every way listed, and each way must make the engine quit once.
    const QString message = QStringLiteral("qrc:/qml/objects/QmlMessageDialog.qml");
    const QString about = QStringLiteral("qrc:/qml/objects/QmlAboutDialog.qml");
    QTest::newRow("message: button") << message << "button";
    QTest::newRow("message: back key") << message << "back";
    QTest::newRow("message: cancel") << message << "cancel";
    QTest::newRow("about: click") << about << "click";
    QTest::newRow("about: back key") << about << "back";
    QTest::newRow("about: cancel") << about << "cancel";
}

void TestDesktopQml::messageBoxesQuit()
{
    QFETCH(QString, file);
    QFETCH(QString, action);

    Desktop desktop;
    QVERIFY(desktop.isReady());
    QQmlEngine *pEngine = desktop.view().engine();
    QQmlComponent component(pEngine, QUrl(file));
    // Created in the view's root context, so that the box sees intrf and the other published
    // names; the test owns it.
    std::unique_ptr<QObject> object(component.create(desktop.view().rootContext()));
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *pBox = qobject_cast<QQuickItem *>(object.get());
    QVERIFY(pBox);
    // As the program shows them: over the canvas, with these properties.
    pBox->setParentItem(desktop.root());
    pBox->setProperty("title", QStringLiteral("Title"));
    pBox->setProperty("text", QStringLiteral("Some text"));
    pBox->setProperty("button", QStringLiteral("OK"));
    // Closing a box is expected to make the engine emit quit, which the spy counts.
    QSignalSpy quit(pEngine, &QQmlEngine::quit);

    if (action == QLatin1String("button")) {
        QQuickItem *pButton = pBox->findChild<QQuickItem *>(QStringLiteral("messageButton"));
        QVERIFY(pButton);
        QCOMPARE(pButton->property("text").toString(), QStringLiteral("OK"));
        QVERIFY(click(desktop.view(), pButton));
    } else if (action == QLatin1String("back")) {
        // The back key goes straight to the box rather than through the window.
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
        QCoreApplication::sendEvent(pBox, &back);
    } else if (action == QLatin1String("cancel")) {
        pBox->setProperty("cancel", true);
    } else {
        // Any other action clicks the middle of the box itself.
        QVERIFY(click(desktop.view(), pBox));
    }
    // Exactly one quit, whichever way the box was dismissed.
    QTRY_COMPARE(quit.count(), 1);
}

VR_TEST_MAIN(TestDesktopQml)
#include "tst_desktopqml.moc"
