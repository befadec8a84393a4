/*
 * Tests MQmlInterface, the object QML calls into. It routes commands to a linked MModel through
 * postCommand, publishes menu lists and helper objects as context properties on a QQmlContext, and
 * keeps full-screen and proxy-address settings in QSettings. It also registers view items by name
 * and ends the application through a timer. Each case builds its own interface. cleanup wipes both
 * settings stores, the VModeManager singleton and the exit PIN, so that no case sees another's
 * state. Several cases destroy a linked model or view item first and check that the interface then
 * reads back null.
 */
#include "VrTest.h"

#include "app/MModel.h"
#include "app/MQmlInterface.h"
#include "app/MeterGaugeLocalization.h"
#include "controls/VModeManager.h"
#include "controls/CComposite.h"
#include "project/MProject.h"

#include <QAbstractButton>
#include <QHostAddress>
#include <QMessageBox>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

class TestMQmlInterface : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void postCommandWithoutModel();
    void postCommand_data();
    void postCommand();
    void menuChoiceRunsAfterTheCall();
    void modelForwarding();
    void setupMenuData_data();
    void setupMenuData();
    void sceneMenu();
    void fullScreenSetting();
    void proxySettings();
    void emptyProxyAddressChangesNothing_data();
    void emptyProxyAddressChangesNothing();
    void setObject();
    void exitQuitsOnce();
};

namespace {

// Opens a new handle on each call to the store that the proxy values live in. The unique_ptr
// closes it at the end of the expression or scope that uses it.
std::unique_ptr<QSettings> proxyStore()
{
    return std::make_unique<QSettings>(QStringLiteral("com.HalvernProfessional"),
                                       QStringLiteral("VarolinRemote"));
}

// Counts the quit requests that reach the application.
class QuitCounter : public QObject
{
public:
    // Number of Quit events seen on the application object while the filter was installed.
    int count = 0;

protected:
    // The filter only counts. Returning the base class result lets every event, Quit included, go
    // on to its target, so the event loop still ends.
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pWatched == qApp && pEvent->type() == QEvent::Quit)
            ++count;
        return QObject::eventFilter(pWatched, pEvent);
    }
};

} // namespace

// Clears two stores, each under its own organisation name: the one the full-screen setting is read
// from (spelled as here) and the proxy store. It also drops the mode-manager singleton that
// setObject and the dialog code fill, and resets the static exit PIN. All of these outlive a
// single case.
void TestMQmlInterface::cleanup()
{
    QSettings(QStringLiteral("com.HalvernProfessinal"), QStringLiteral("VarolinRemote")).clear();
    proxyStore()->clear();
    VModeManager::destroyInstance();
    MProject::setExitPin(QString());
}

// With no model linked, every kind of command is refused and the model-backed getters give false
// or an empty string. The last two calls pass only if they return without crashing.
void TestMQmlInterface::postCommandWithoutModel()
{
    MQmlInterface intrf;
    // "other" is no known command and is refused like the rest.
    for (const char *cmd : {"event", "scene", "statusbar", "system", "other"})
        QVERIFY(!intrf.postCommand(QString::fromLatin1(cmd), QStringLiteral("leftarrow")));
    QVERIFY(!intrf.shouldDisplayDeviceStatusDashboardIcon());
    QCOMPARE(intrf.getProjectInfoString(), QString());
    QCOMPARE(intrf.getFileVersionString(), QString());
    intrf.canvasResize();
    intrf.onDeviceStatusDashboardOpen();
}

// Each row gives the command and its argument, how the expected result is found, and how many
// displayMessage signals postCommand must emit. Status-bar rows expect true and one message
// carrying the text, even an empty one. Event, scene and system rows expect whatever the matching
// model call returns for the same argument, so the test need not know, say, whether "Main" is a
// scene. Command names match by exact case: "Event" and "STATUSBAR" are refused like unknown or
// empty names, with no message.
void TestMQmlInterface::postCommand_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("msg");
    // The model operation whose result postCommand passes on; empty for a
    // fixed result.
    QTest::addColumn<QString>("operation");
    // Expected result for rows whose operation is empty.
    QTest::addColumn<bool>("fixedResult");
    // Number of displayMessage signals postCommand itself must emit.
    QTest::addColumn<int>("messages");

    QTest::newRow("status bar") << "statusbar" << "Saved." << "" << true << 1;
    QTest::newRow("status bar, empty text") << "statusbar" << "" << "" << true << 1;
    QTest::newRow("page arrow") << "event" << "leftarrow" << "pageArrow" << false << 0;
    QTest::newRow("scene") << "scene" << "Main" << "selectScene" << false << 0;
    QTest::newRow("system menu") << "system" << "Network Status..." << "showMenu" << false << 0;
    QTest::newRow("system menu, no such entry") << "system" << "Reload..." << "showMenu" << false << 0;
    QTest::newRow("case matters") << "Event" << "leftarrow" << "" << false << 0;
    QTest::newRow("status bar in capitals") << "STATUSBAR" << "x" << "" << false << 0;
    QTest::newRow("unknown") << "reload" << "" << "" << false << 0;
    QTest::newRow("empty") << "" << "" << "" << false << 0;
}

void TestMQmlInterface::postCommand()
{
    QFETCH(QString, cmd);
    QFETCH(QString, msg);
    QFETCH(QString, operation);
    QFETCH(bool, fixedResult);
    QFETCH(int, messages);

    MModel model;
    model.initialize();
    MQmlInterface intrf;
    intrf.linkModel(&model);
    QSignalSpy spy(&model, &MModel::displayMessage);

    // The model operation is first called directly to learn its result for this argument. That
    // call may emit displayMessage itself, so the spy is cleared before postCommand runs.
    bool expected = fixedResult;
    if (operation == QLatin1String("pageArrow"))
        expected = model.pageArrow(msg);
    else if (operation == QLatin1String("selectScene"))
        expected = model.selectScene(msg);
    else if (operation == QLatin1String("showMenu"))
        expected = model.showMenu(msg);
    spy.clear();

    // postCommand must pass on exactly the result the direct call gave.
    QCOMPARE(intrf.postCommand(cmd, msg), expected);
    QCOMPARE(spy.count(), messages);
    // For the status bar the displayed message is the argument, unchanged.
    if (messages)
        QCOMPARE(spy.at(0).at(0).toString(), msg);
}

// A system-menu entry chosen in QML runs once the QML call has returned:
// the receive wait (like the boxes) serves the event loop, and the menu
// whose handler made the call may go meanwhile.
void TestMQmlInterface::menuChoiceRunsAfterTheCall()
{
    MModel model;
    model.initialize();
    MQmlInterface intrf;
    intrf.linkModel(&model);
    // Port 0 lets the system pick a free port, and LocalHost keeps the listener off the network.
    model.receiveMode().setPort(0);
    model.receiveMode().setListenAddress(QHostAddress::LocalHost);
    bool waited = false;
    // The hook stands in for the operator during the receive wait. It records that the wait began
    // and clicks Cancel on the box, if there is one.
    model.receiveMode().setWaitHook([&waited](QMessageBox *pBox) {
        waited = true;
        if (QAbstractButton *pCancel = pBox ? pBox->button(QMessageBox::Cancel) : nullptr)
            pCancel->click();
    });

    // postCommand returns true at once: neither the wait nor the receive has happened inside the
    // call.
    QVERIFY(intrf.postCommand(QStringLiteral("system"), QStringLiteral("Receive...")));
    QVERIFY(!waited);
    QVERIFY(!model.isReceiving());
    // QTRY_VERIFY spins the event loop, where the queued menu choice runs, reaches the wait and is
    // cancelled by the hook. After that, receiving ends.
    QTRY_VERIFY(waited);
    QTRY_VERIFY(!model.isReceiving());
}

void TestMQmlInterface::modelForwarding()
{
    QQmlEngine engine;
    MModel model;
    model.initialize();
    MQmlInterface intrf;
    intrf.setContext(engine.rootContext());

    // Linking null is accepted and leaves no model.
    intrf.linkModel(nullptr);
    QCOMPARE(intrf.model(), nullptr);
    // Linking works both ways: the model gets a pointer back to the interface and is handed the
    // context set earlier. So setContext may come before linkModel.
    intrf.linkModel(&model);
    QCOMPARE(intrf.model(), &model);
    QCOMPARE(model.getInterface(), &intrf);
    QCOMPARE(model.qmlContext(), engine.rootContext());

    // The getters forward to the model. The version text starts with a fixed version line and a
    // blank line, and carries more text after them.
    QCOMPARE(intrf.getVersionText(), model.aboutText());
    QVERIFY(intrf.getVersionText().startsWith(QStringLiteral("Version 3.1.18.0\n\n")));
    QVERIFY(intrf.getVersionText().size() > QStringLiteral("Version 3.1.18.0\n\n").size());
    QCOMPARE(intrf.getFileVersionString(), QStringLiteral("3.1"));
    QCOMPARE(intrf.getProjectInfoString(), model.project()->projectInfoText());
    QCOMPARE(intrf.shouldDisplayDeviceStatusDashboardIcon(), model.hasStatusDevices());

    // The exit PIN is a static on MProject and is read back unchanged. cleanup resets it.
    MProject::setExitPin(QStringLiteral("4711"));
    QCOMPARE(intrf.getExitPIN(), QStringLiteral("4711"));
    QCOMPARE(intrf.getReceivePanelString(), QStringLiteral("Receive Control Panel..."));
    QCOMPARE(intrf.getDesktopOrMobile(), QStringLiteral("desktop"));
    QCOMPARE(intrf.getAppFunction(), 2);
    QVERIFY(!intrf.isBuilder());

    // The model goes first at shutdown; the interface must not follow it.
    {
        // shortLived is destroyed at the end of the block. The interface notices, reads null and
        // refuses commands afterwards.
        MModel shortLived;
        intrf.linkModel(&shortLived);
    }
    QCOMPARE(intrf.model(), nullptr);
    QVERIFY(!intrf.postCommand(QStringLiteral("statusbar"), QStringLiteral("x")));
}

void TestMQmlInterface::setupMenuData_data()
{
    // The text is split on commas with blanks kept, and a last item that is empty is dropped. So
    // "One,Two," gives two items, "," gives one empty item and ",," gives two. An empty text gives
    // an empty list, while empty items before the end stay.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("one") << "About" << QStringList{"About"};
    QTest::newRow("main menu")
        << "About Varolin Remote...,Project Information...,Network Status...,Receive..."
        << QStringList{"About Varolin Remote...", "Project Information...", "Network Status...",
                       "Receive..."};
    QTest::newRow("each followed by a comma") << "One,Two," << QStringList{"One", "Two"};
    QTest::newRow("leading comma") << ",One" << QStringList{"", "One"};
    QTest::newRow("two commas") << "One,,Two" << QStringList{"One", "", "Two"};
    QTest::newRow("comma only") << "," << QStringList{""};
    QTest::newRow("two commas only") << ",," << QStringList{"", ""};
    QTest::newRow("blanks kept") << " One , Two" << QStringList{" One ", " Two"};
}

void TestMQmlInterface::setupMenuData()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);

    QQmlEngine engine;
    MQmlInterface intrf;
    // Without a context there is nowhere to publish.
    intrf.setupMenuData(text);
    QVERIFY(!engine.rootContext()->contextProperty(QStringLiteral("setupMenuData")).isValid());

    // Once the context is set, the list is published as a QStringList under setupMenuData.
    intrf.setContext(engine.rootContext());
    intrf.setupMenuData(text);
    const QVariant published = engine.rootContext()->contextProperty(QStringLiteral("setupMenuData"));
    QCOMPARE(published.metaType(), QMetaType::fromType<QStringList>());
    QCOMPARE(published.toStringList(), items);
}

void TestMQmlInterface::sceneMenu()
{
    MQmlInterface intrf;
    // Without a context the call only logs a debug message. ignoreMessage makes the case fail if
    // that exact message does not appear.
    QTest::ignoreMessage(QtDebugMsg, "Context not set when loading scene menu.");
    intrf.loadSceneMenu(nullptr);

    QQmlEngine engine;
    QQmlContext *pContext = engine.rootContext();
    // Setting the context at once publishes the localisation object, the message-box controller
    // and an empty scene list.
    intrf.setContext(pContext);
    QCOMPARE(intrf.context(), pContext);
    QCOMPARE(pContext->contextProperty(QStringLiteral("MeterGaugeLocalValue")).value<QObject *>(),
             intrf.meterGaugeLocalization());
    QCOMPARE(pContext->contextProperty(QStringLiteral("MsgBoxController")).value<QObject *>(),
             &intrf.messageDialog());
    const QVariant empty = pContext->contextProperty(QStringLiteral("sceneMenuData"));
    QCOMPARE(empty.metaType(), QMetaType::fromType<QStringList>());
    QVERIFY(empty.toStringList().isEmpty());

    // The scene list is the root's children in order, with names as they are, the empty one
    // included.
    CComposite root;
    for (const char *name : {"Lobby", "", "Main Hall"}) {
        auto *pScene = new CComposite;
        pScene->setName(QString::fromLatin1(name));
        root.addChild(pScene);
    }
    intrf.loadSceneMenu(&root);
    QCOMPARE(pContext->contextProperty(QStringLiteral("sceneMenuData")).toStringList(),
             (QStringList{"Lobby", "", "Main Hall"}));

    // QML sees the list as it is published.
    QQmlComponent component(&engine);
    // A QML object bound to sceneMenuData shows that QML reads the published list, its length and
    // its indices.
    component.setData("import QtQml\nQtObject { property int count: sceneMenuData.length;"
                      " property string last: sceneMenuData.length > 2 ? sceneMenuData[2] : \"\" }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("count").toInt(), 3);
    QCOMPARE(object->property("last").toString(), QStringLiteral("Main Hall"));

    // A null root publishes an empty list. The live binding's count drops to 0, so QML follows the
    // replaced context property.
    intrf.loadSceneMenu(nullptr);
    QVERIFY(pContext->contextProperty(QStringLiteral("sceneMenuData")).toStringList().isEmpty());
    QCOMPARE(object->property("count").toInt(), 0);
}

void TestMQmlInterface::fullScreenSetting()
{
    MQmlInterface intrf;
    // With nothing stored, which cleanup ensures, full screen defaults to true.
    QVERIFY(intrf.loadFullScreenState());
    intrf.saveFullScreenState(false);
    QVERIFY(!intrf.loadFullScreenState());
    // Stored under the organisation name that earlier versions wrote.
    QSettings settings(QStringLiteral("com.HalvernProfessinal"), QStringLiteral("VarolinRemote"));
    // The flag is written under isFullscreen to this store, not to the proxy store.
    QCOMPARE(settings.value(QStringLiteral("isFullscreen")).toBool(), false);
    QVERIFY(!proxyStore()->contains(QStringLiteral("isFullscreen")));
    intrf.saveFullScreenState(true);
    QVERIFY(intrf.loadFullScreenState());
}

void TestMQmlInterface::proxySettings()
{
    MQmlInterface intrf;
    // With an empty store every proxy getter gives an empty string.
    QCOMPARE(intrf.getArxPcIp(), QString());
    QCOMPARE(intrf.getProxyInfoMsg(), QString());
    QCOMPARE(intrf.getProxyType(), QString());

    // An address that the design brought but that is not marked as set
    // does not count.
    proxyStore()->setValue(QStringLiteral("arxIp"), QStringLiteral("10.1.1.1"));
    QCOMPARE(intrf.getArxPcIp(), QString());

    // Setting an address stores it under arxIp and sets isArxIpSet, the flag the getter requires.
    intrf.setArxPcIp(QStringLiteral("192.168.10.20"));
    QCOMPARE(intrf.getArxPcIp(), QStringLiteral("192.168.10.20"));
    QCOMPARE(proxyStore()->value(QStringLiteral("isArxIpSet")).toBool(), true);
    QCOMPARE(proxyStore()->value(QStringLiteral("arxIp")).toString(), QStringLiteral("192.168.10.20"));

    // Clearing here starts from a design-supplied address and a proxy type of "vds". Afterwards
    // both flags are false, and arxIp is kept as an empty value rather than removed. The proxy
    // type then reads "rtc", and an info message tells the operator to restart.
    proxyStore()->setValue(QStringLiteral("isDesignHasArx"), true);
    proxyStore()->setValue(QStringLiteral("proxyType"), QStringLiteral("vds"));
    intrf.clearArxPcIp();
    QCOMPARE(intrf.getArxPcIp(), QString());
    QCOMPARE(intrf.getProxyType(), QStringLiteral("rtc"));
    QCOMPARE(intrf.getProxyInfoMsg(),
             QStringLiteral("Proxy Info has been cleared. Restart VRM to reload data from the VDS "
                            "configuration."));
    const std::unique_ptr<QSettings> pSettings = proxyStore();
    QCOMPARE(pSettings->value(QStringLiteral("isDesignHasArx")).toBool(), false);
    QCOMPARE(pSettings->value(QStringLiteral("isArxIpSet")).toBool(), false);
    QVERIFY(pSettings->contains(QStringLiteral("arxIp")));
    QCOMPARE(pSettings->value(QStringLiteral("arxIp")).toString(), QString());
}

void TestMQmlInterface::emptyProxyAddressChangesNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
}

// An empty or all-blank address is ignored in every state. On an empty store nothing is written.
// After a valid address that address stays. After clearing, the flag stays false.
void TestMQmlInterface::emptyProxyAddressChangesNothing()
{
    QFETCH(QString, address);
    MQmlInterface intrf;

    intrf.setArxPcIp(address);
    QVERIFY(!proxyStore()->contains(QStringLiteral("isArxIpSet")));
    QVERIFY(!proxyStore()->contains(QStringLiteral("arxIp")));

    intrf.setArxPcIp(QStringLiteral("10.0.0.5"));
    intrf.setArxPcIp(address);
    QCOMPARE(intrf.getArxPcIp(), QStringLiteral("10.0.0.5"));

    intrf.clearArxPcIp();
    intrf.setArxPcIp(address);
    QCOMPARE(proxyStore()->value(QStringLiteral("isArxIpSet")).toBool(), false);
    QCOMPARE(intrf.getArxPcIp(), QString());
}

void TestMQmlInterface::setObject()
{
    MQmlInterface intrf;
    VModeManager *pModes = VModeManager::instance();
    QObject view;
    QObject canvas;
    QObject menu;

    // Three names are recognised. QmlView is kept by the interface, while QmlCanvas and
    // ModalObject go to the VModeManager singleton.
    intrf.setObject(QStringLiteral("QmlView"), &view);
    intrf.setObject(QStringLiteral("QmlCanvas"), &canvas);
    intrf.setObject(QStringLiteral("ModalObject"), &menu);
    QCOMPARE(intrf.viewItem(), &view);
    QCOMPARE(pModes->canvasItem(), &canvas);
    QCOMPARE(pModes->modalItem(), &menu);

    // Other names, the tool bar's "Connected" among them, change nothing.
    QObject other;
    // Matching is exact and case-sensitive, so lower case, a trailing blank or an empty name
    // misses and changes nothing.
    for (const char *name : {"Connected", "qmlview", "QmlCanvas ", "modalobject", ""})
        intrf.setObject(QString::fromLatin1(name), &other);
    QCOMPARE(intrf.viewItem(), &view);
    QCOMPARE(pModes->canvasItem(), &canvas);
    QCOMPARE(pModes->modalItem(), &menu);

    // Passing null clears only the named entry; the canvas stays.
    intrf.setObject(QStringLiteral("ModalObject"), nullptr);
    QCOMPARE(pModes->modalItem(), nullptr);
    intrf.setObject(QStringLiteral("QmlView"), nullptr);
    QCOMPARE(intrf.viewItem(), nullptr);
    QCOMPARE(pModes->canvasItem(), &canvas);

    // The items belong to the view and may go first.
    {
        // The view item is tracked too, and reads null once it is destroyed.
        QObject shortLived;
        intrf.setObject(QStringLiteral("QmlView"), &shortLived);
    }
    QCOMPARE(intrf.viewItem(), nullptr);
}

// Two requests in a row end the program once, 10 ms after the last one.
void TestMQmlInterface::exitQuitsOnce()
{
    MQmlInterface intrf;
    QuitCounter counter;
    qApp->installEventFilter(&counter);

    // Two calls leave a single pending timer, so exactly one quit arrives.
    intrf.exitApplication();
    intrf.exitApplication();
    const QTimer &timer = intrf.exitTimer();
    QVERIFY(timer.isActive());
    QVERIFY(timer.isSingleShot());
    QCOMPARE(timer.interval(), 10);

    // exec runs until the timer fires and the quit ends the loop with code 0. The filter sees one
    // Quit event.
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(counter.count, 1);
    QVERIFY(!timer.isActive());

    // A later request works the same way.
    intrf.exitApplication();
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(counter.count, 2);
    qApp->removeEventFilter(&counter);
}

VR_TEST_MAIN(TestMQmlInterface)
#include "tst_mqmlinterface.moc"
