#include "TestFiles.h"
#include "VrTest.h"

#include "DemoAtPorts.h"
#include "ModelFixture.h"
#include "ScriptedSender.h"
#include "SimulatedArxAmplifier.h"
#include "SimulatedVdsDevice.h"
#include "SimulatedVentraArray.h"
#include "amplifiers/ArxModelRepository.h"
#include "amplifiers/ArxRestApiRepository.h"
#include "app/DQmlMessageDialog.h"
#include "app/MConnections.h"
#include "app/MModel.h"
#include "comms/IArxAddress.h"
#include "comms/IComposite.h"
#include "comms/ITcpServer.h"
#include "comms/PProtocol.h"
#include "comms/TTransform.h"
#include "controls/CComposite.h"
#include "controls/WPanelLink.h"
#include "controls/WWidget.h"
#include "devices/HChassis.h"
#include "devices/HNode.h"
#include "devices/HRoot.h"
#include "project/FolderSettings.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>

namespace {

constexpr int Patience = 10000;

// What the shown panels' widgets are tied to outside their controls:
// the devices' protocols and feeds, the shared transforms, the nodes.
struct OutsideLinks
{
    QList<QPointer<PProtocol>> protocols;
    QList<QPointer<ArxModelRepository>> feeds;
    QList<QPointer<QObject>> repositories;
    QList<QPointer<TTransform>> transforms;
    QList<QPointer<HNode>> nodes;

    void addDevices(HNode *pRoot)
    {
        for (HChassis *pChassis : MConnections::chassisOf(pRoot)) {
            protocols.append(pChassis->protocol());
            feeds.append(pChassis->arxModelRepository());
            repositories.append(pChassis->arxRestApiRepository());
        }
    }

    void addWidget(WWidget *pWidget)
    {
        transforms.append(pWidget->transform());
        nodes.append(pWidget->node());
        protocols.append(pWidget->protocol());
    }

    QList<QObject *> senders() const
    {
        QList<QObject *> all;
        const auto add = [&all](const auto &list) {
            for (const auto &pObject : list) {
                if (pObject)
                    all.append(pObject.data());
            }
        };
        add(protocols);
        add(feeds);
        add(repositories);
        add(transforms);
        add(nodes);
        return all;
    }

    // The room nodes' reports, which reach their widgets a turn later.
    void emitQueued() const
    {
        for (const QPointer<HNode> &pNode : nodes) {
            if (pNode) {
                emit pNode->queryResponseReady();
                emit pNode->updateRoomColor(QStringLiteral("red"), 0);
            }
        }
    }

    // Every signal that reaches a widget from outside its control, from
    // every one of these objects still there.
    void emitAll() const
    {
        for (const QPointer<PProtocol> &pProtocol : protocols) {
            if (pProtocol) {
                emit pProtocol->onlineStateChanged(false);
                emit pProtocol->onlineStateChanged(true);
            }
        }
        for (const QPointer<ArxModelRepository> &pFeed : feeds) {
            if (pFeed) {
                ArxWebSocketModel levels;
                levels.analogInputValues = {-20.0, -30.0};
                levels.analogInputLevels = {0.6, 0.5};
                levels.outputValues = {10.0, 10.0, 10.0, 10.0};
                levels.outputLevels = {0.7, 0.7, 0.7, 0.7};
                emit pFeed->audioModelUpdate(levels);
                emit pFeed->websocketDisconnect();
            }
        }
        for (const QPointer<TTransform> &pTransform : transforms) {
            if (pTransform) {
                emit pTransform->replyValueReady();
                emit pTransform->valueRefused();
            }
        }
        emitQueued();
        for (const QPointer<HNode> &pNode : nodes) {
            if (pNode)
                emit pNode->updateComboColorList();
        }
    }
};

// The model's own signals, as each of them is emitted somewhere.
void emitModelSignals(MModel &model)
{
    emit model.changedStatusIndicator();
    emit model.enableConnection(true);
    emit model.selectState(false);
    emit model.ccpState(false);
    emit model.displayMessage(QStringLiteral("status"));
    emit model.resetQMLFocus();
    emit model.reloadCanvas();
    emit model.resetCanvas();
}

// Counts the slot calls delivered to the objects it watches.
class CallCounter : public QObject
{
public:
    int calls = 0;

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::MetaCall)
            ++calls;
        return QObject::eventFilter(pWatched, pEvent);
    }
};

// A widget with the objects that connect in its stead.
QList<QObject *> withHelpers(WWidget *pWidget)
{
    QList<QObject *> objects = pWidget->findChildren<QObject *>();
    objects.prepend(pWidget);
    return objects;
}

} // namespace

// Replacing the panels deletes the old controls at once and their widgets'
// QML items a turn later. Whatever the model, the devices, their feeds and
// the shared transforms emit meanwhile reaches only the widgets of controls
// that are still there.
class TestReceiveOverShownScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void signalsAfterReplacingTheShownScene_data();
    void signalsAfterReplacingTheShownScene();

private:
    SimulatedVdsDevice m_processor;
    SimulatedVentraArray m_array;
    SimulatedArxAmplifier m_amplifier;
    QString m_designs;
    QByteArray m_demo;
    QStringList m_boxes;
};

void TestReceiveOverShownScene::initTestCase()
{
    m_processor.setValueStoreEnabled(true);
    m_processor.setSubscriptionAccepted(true);
    QVERIFY(m_processor.listen());
    QVERIFY(m_array.listen());
    IArxAddress::setPort(m_amplifier.port());
    const QString path = writeDemoAtPorts(m_processor.port(), m_array.port());
    QVERIFY(!path.isEmpty());
    m_demo = readAll(path);
    QVERIFY(!m_demo.isEmpty());
    m_designs = QDir::current().filePath(QStringLiteral("designs"));
    QSettings(FolderSettings::organisation(), FolderSettings::application())
        .setValue(FolderSettings::designsFolderKey(), m_designs);
    DQmlMessageDialog::setMessageBoxRunner([this](QMessageBox &box) {
        m_boxes.append(box.text());
        return int(QMessageBox::Ok);
    });
}

void TestReceiveOverShownScene::cleanup()
{
    m_boxes.clear();
    MModel::setAddressSource(nullptr);
    QDir(m_designs).removeRecursively();
}

void TestReceiveOverShownScene::signalsAfterReplacingTheShownScene_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("how");
    // Every scene of the demo, each with its own kinds of widgets: faders,
    // buttons, meters, drop lists, the dialer, the connection indicator,
    // the rooms; and the three ways the panels go.
    for (const char *how : {"receive", "load", "clear"}) {
        for (const char *scene : {"Demo", "Zones", "Meters", "Lists", "Telephone", "Buttons", "Rooms"})
            QTest::addRow("%s over %s", how, scene) << scene << how;
    }
}

void TestReceiveOverShownScene::signalsAfterReplacingTheShownScene()
{
    QFETCH(QString, scene);
    QFETCH(QString, how);
    QVERIFY(QDir().mkpath(m_designs));
    QVERIFY(writeFile(m_designs + QStringLiteral("/download.cpn"), m_demo));

    ModelFixture f;
    MModel &model = *f.model;
    model.loadProject(MModel::projectFilePath());
    model.setConnectionsEnabled(true);
    model.rebuildInterfaceSet();
    model.receiveMode().setPort(0);
    model.receiveMode().setListenAddress(QHostAddress::LocalHost);
    MModel::setAddressSource([] { return QList<QHostAddress>{QHostAddress::LocalHost}; });

    // Every page of the scene is shown once, so all its widgets are made
    // and bound, and the devices are on line.
    QVERIFY(model.selectScene(scene));
    const auto *pScene = qobject_cast<CComposite *>(model.scenes()->currentChild(QStringLiteral("Scenes")));
    QVERIFY(pScene);
    for (int page = pScene->childCount() - 1; page >= 0; --page)
        QVERIFY(model.showPage(page));
    QTRY_COMPARE_WITH_TIMEOUT(model.interfaces()->connectedCount(), model.interfaces()->interfaceCount(),
                              Patience);

    OutsideLinks old;
    old.addDevices(model.root());
    QList<QPointer<WWidget>> oldWidgets;
    for (int page = 0; page < pScene->childCount(); ++page) {
        const CControl *pPanel = pScene->childAt(page);
        for (int c = 0; c < pPanel->childCount(); ++c) {
            for (WWidget *pWidget : pPanel->childAt(c)->widgets()) {
                oldWidgets.append(pWidget);
                old.addWidget(pWidget);
            }
        }
    }
    QVERIFY(!oldWidgets.isEmpty());
    // Reports on their way to the old widgets when the panels go, and
    // links the operator has just clicked (a receive serves the event loop
    // first: those would be followed before it).
    old.emitQueued();
    if (how != QLatin1String("receive")) {
        for (const QPointer<WWidget> &pWidget : std::as_const(oldWidgets)) {
            if (auto *pLink = qobject_cast<WPanelLink *>(pWidget.data()))
                pLink->selectPanel();
        }
    }

    if (how == QLatin1String("receive")) {
        ScriptedSender sender;
        sender.writeInChunks(m_demo, 4000).close();
        model.receiveMode().setWaitHook(
            [&](QMessageBox *) { sender.start(model.receiveServer()->serverPort()); });
        QVERIFY(model.receiveAndLoadDesign());
        QVERIFY(sender.finished());
        QCOMPARE(model.getInterfaceProperty("sceneTitle").toString(), QStringLiteral("Demo"));
    } else if (how == QLatin1String("load")) {
        // As at start: the stored project, its first scene, on line.
        model.loadProject(MModel::projectFilePath());
        QVERIFY(model.selectSceneByIndex(0));
        model.setConnectionsEnabled(true);
        model.rebuildInterfaceSet();
    } else {
        model.clearScenes();
    }

    // Right after, before the old widgets' items are gone: nothing outside
    // their controls is connected to them any more, and they hold no
    // control.
    QList<QObject *> outside = old.senders();
    outside.append(&model);
    CallCounter counter;
    int oldLeft = 0;
    for (const QPointer<WWidget> &pWidget : std::as_const(oldWidgets)) {
        if (!pWidget)
            continue;
        ++oldLeft;
        QVERIFY2(!pWidget->control(), qPrintable(pWidget->typeName()));
        for (QObject *pReceiver : withHelpers(pWidget)) {
            for (QObject *pSender : std::as_const(outside)) {
                QVERIFY2(!QObject::disconnect(pSender, nullptr, pReceiver, nullptr),
                         qPrintable(pWidget->typeName() + QStringLiteral(" still hears ")
                                    + QString::fromLatin1(pSender->metaObject()->className())));
            }
            pReceiver->installEventFilter(&counter);
        }
    }
    QVERIFY(oldLeft > 0);

    OutsideLinks now;
    now.addDevices(model.root());
    emitModelSignals(model);
    old.emitAll();
    now.emitAll();

    // The old items go, having been called by nobody and having followed
    // no link; the new project (when there is one) comes on line and is
    // polled.
    for (const QPointer<WWidget> &pWidget : std::as_const(oldWidgets))
        QTRY_VERIFY_WITH_TIMEOUT(!pWidget, Patience);
    QCOMPARE(counter.calls, 0);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    if (how == QLatin1String("clear")) {
        QVERIFY(!model.currentPanel());
    } else {
        QVERIFY(model.currentPanel());
        QCOMPARE(model.currentPanel()->name(), QStringLiteral("Overview"));
    }
    if (how != QLatin1String("clear")) {
        QTRY_COMPARE_WITH_TIMEOUT(model.interfaces()->connectedCount(), model.interfaces()->interfaceCount(),
                                  Patience);
        QTRY_VERIFY_WITH_TIMEOUT(
            model.getInterfaceProperty("connectInd").toString().endsWith(QStringLiteral("/indicator_grn.png")),
            Patience);
    }
    emitModelSignals(model);
}

VR_TEST_MAIN(TestReceiveOverShownScene)
#include "tst_receiveovershownscene.moc"
