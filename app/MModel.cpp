/*
 * Builds the program's model, which owns the device tree, the scene pages and the project record,
 * and passes the work on to helper members for layout, navigation, connections, receive mode and
 * the device status dashboard. The constructor wires those helpers to one another. initialize()
 * must run before any project is loaded, because it creates the tree, the scenes and the project
 * that later calls check for. Loading a project clears what is shown, opens the archive or panel
 * file, merges its design into the tree and then refreshes the canvas. Before anything prunes or
 * deletes the tree, the dashboard is closed, because it shows devices that belong to that tree.
 */
#include "MModel.h"

#include "app/DQmlMessageDialog.h"
#include "app/MQmlInterface.h"
#include "app/MStartupProject.h"
#include "app/MainWindow.h"
#include "comms/PProtocol.h"
#include "controls/CCanvas.h"
#include "controls/CComposite.h"
#include "controls/TTransformFactory.h"
#include "controls/VModeManager.h"
#include "controls/WDelegate.h"
#include "controls/WWidgetFactory.h"
#include "devices/HRoot.h"
#include "devices/ParseProjectXml.h"
#include "project/FolderSettings.h"
#include "project/MProject.h"
#include "project/SkinLoader.h"
#include "project/UArchive.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaMethod>
#include <QQmlContext>

#include <utility>

namespace {
const QString kScenesKind = QStringLiteral("Scenes");
const QString kMessageBoxQml = QStringLiteral("qrc:/qml/objects/QmlMessageDialog.qml");
const QString kAboutBoxQml = QStringLiteral("qrc:/qml/objects/QmlAboutDialog.qml");
const QString kDeviceStatusQml =
    QStringLiteral("qrc:/qml/objects/deviceStatusObjects/QmlDeviceStatusRootView.qml");

// Holds one runner shared by every model. An empty runner makes showWarningBox fall back to
// QMessageBox::exec.
MModel::WarningBoxRunner &warningBoxRunner()
{
    static MModel::WarningBoxRunner runner;
    return runner;
}
} // namespace

MModel::MModel()
    : QObject(nullptr)
{
    // The protocols are handed the model; they see it as their host.
    PProtocolHost::setModelResolver([](MModel *pModel) -> PProtocolHost * { return pModel; });

    // The helpers are given callbacks and are not given the model itself, so the connections
    // helper asks navigation for the current panel whenever it needs it.
    m_connections.setCurrentPanelSource([this] { return m_navigation.currentPanel(); });
    m_connections.setProtocolLink([this](PProtocol *pProtocol) { pProtocol->setModel(this); });
    m_connections.setStatusReceiver(this);
    connect(&m_connections, &MConnections::changedStatusIndicator, this,
            &MModel::changedStatusIndicator);
    connect(&m_navigation, &MNavigation::resetQMLFocus, this, &MModel::resetQMLFocus);
    connect(&m_navigation, &MNavigation::reloadCanvas, this, &MModel::reloadCanvas);
    connect(&m_navigation, &MNavigation::linkNotFound, this, &MModel::showWarning);
}

MModel::~MModel()
{
    // The dashboard's devices go with the tree below.
    m_deviceStatusDialog.closeDeviceStatusDialog();
    // Everything that still points into the tree goes first: the dashboard, then the mode manager.
    // Only after that are the scenes and the root deleted.
    VModeManager::destroyInstance();
    m_pModeManager = nullptr;
    delete m_pScenes;
    delete m_pRoot;
    WDelegate::destroyInstance();
    m_pDelegate = nullptr;
    delete m_pProject;
}

void MModel::initialize()
{
    // Any later call that tests m_pRoot, m_pScenes or m_pProject does nothing until this has run.
    m_pRoot = new HRoot;
    m_pScenes = new CComposite;
    m_pScenes->setKind(kScenesKind);
    m_pScenes->setModel(this);
    m_pProject = new MProject;
    m_layout.setScenes(m_pScenes);
    m_navigation.setScenes(m_pScenes);
    m_connections.setRoot(m_pRoot);
    m_connections.setUpPolling(this);

    m_pDelegate = WDelegate::instance();
    if (m_pDelegate) {
        auto *pFactory = new WWidgetFactory;
        // The factory gets its parent item, context and model only when setInterface ran before
        // initialize; otherwise it is left without them.
        if (m_pInterface) {
            pFactory->setParentItem(m_pInterface->viewItem());
            pFactory->setContext(m_pQmlContext);
            pFactory->setModel(this);
        }
        m_pDelegate->setFactory(pFactory);
        layoutCanvas();
    }

    m_pModeManager = VModeManager::instance();
    emit selectState(false);
    emit ccpState(false);
}

void MModel::setCanvas(CCanvas *pCanvas)
{
    m_pCanvas = pCanvas;
    m_layout.setCanvas(pCanvas);
    m_connections.setCanvas(pCanvas);
    if (m_pCanvas)
        m_pCanvas->setModel(this);
}

void MModel::setInterface(MQmlInterface *pInterface)
{
    m_pInterface = pInterface;
    m_layout.setInterface(pInterface);
    m_navigation.setInterface(pInterface);
    m_connections.setIndicatorTarget(pInterface);
    m_receiveMode.setInterface(pInterface);
    QObject *pCanvasItem = VModeManager::instance()->canvasItem();
    // Nothing is connected when there is no interface or no canvas item.
    if (!m_pInterface || !pCanvasItem)
        return;
    // The desktop QML's root has functions of the same names.
    const QMetaObject *pMeta = pCanvasItem->metaObject();
    const int reloadIndex = pMeta->indexOfMethod("reloadCanvas()");
    const int resetIndex = pMeta->indexOfMethod("resetCanvas()");
    // Each signal is connected only when the QML root declares the function. UniqueConnection
    // keeps repeated setInterface calls from firing it twice.
    if (reloadIndex >= 0) {
        connect(this, QMetaMethod::fromSignal(&MModel::reloadCanvas), pCanvasItem,
                pMeta->method(reloadIndex), Qt::UniqueConnection);
    }
    if (resetIndex >= 0) {
        connect(this, QMetaMethod::fromSignal(&MModel::resetCanvas), pCanvasItem,
                pMeta->method(resetIndex), Qt::UniqueConnection);
    }
}

MQmlInterface *MModel::getInterface() const
{
    return m_pInterface;
}

void MModel::setQmlContext(QQmlContext *pContext)
{
    m_pQmlContext = pContext;
}

QQmlContext *MModel::qmlContext() const
{
    return m_pQmlContext;
}

QVariant MModel::getInterfaceProperty(const QString &name) const
{
    if (!m_pInterface)
        return QVariant();
    // Property names are looked up as Latin-1 bytes. With no interface the result is an invalid
    // QVariant.
    return m_pInterface->property(name.toLatin1().constData());
}

QString MModel::getSkinName() const
{
    return m_pCanvas ? m_pCanvas->skin() : QString();
}

QString MModel::getAccentName() const
{
    return m_pCanvas ? m_pCanvas->accent() : QString();
}

bool MModel::applySkin(const QString &skinName)
{
    SkinLoader loader;
    loader.setTarget(m_pInterface);
    // loadSkin is handed a local copy, so the caller's name stays as it was.
    QString name = skinName;
    return loader.loadSkin(name);
}

bool MModel::panelSetup()
{
    return false;
}

bool MModel::getIsScaleMultiply() const
{
    // Without a canvas, scaling is taken as multiplying.
    return m_pCanvas ? m_pCanvas->multiplyScaleFactor() : true;
}

void MModel::setWarningBoxRunner(WarningBoxRunner runner)
{
    warningBoxRunner() = std::move(runner);
}

void MModel::showWarningBox(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    if (warningBoxRunner())
        warningBoxRunner()(box);
    else
        box.exec();
}

void MModel::showWarning(const QString &text)
{
    showWarningBox(tr("Warning"), text);
}

QMetaObject::Connection MModel::connectStatusIndicator(QObject *pContext, std::function<void()> slot)
{
    return connect(this, &MModel::changedStatusIndicator, pContext, std::move(slot));
}

QString MModel::projectFilePath()
{
    const QDir designs(FolderSettings::designsFolder());
    // The first of the two names found in the designs folder wins. If the folder holds both
    // download.cpn and download.cpf, the .cpn file is opened. If neither exists, the built-in demo
    // project is used.
    for (const char *name : {"download.cpn", "download.cpf"}) {
        const QString candidate = designs.path() + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return MStartupProject::demoPath();
}

void MModel::loadProject(const QString &path)
{
    // Nothing happens before initialize() and setInterface() have both run.
    if (!m_pRoot || !m_pInterface || !m_pScenes)
        return;
    // The dashboard shows devices of the project being replaced.
    m_deviceStatusDialog.closeDeviceStatusDialog();
    // A received project never shows the previous site's record or keeps
    // its exit PIN.
    if (m_pProject)
        m_pProject->reset();
    MProject::setExitPin(QString());

    // The old panels are taken down and their transforms forgotten before the new ones load, so no
    // page of the previous project stays linked to the tree.
    m_pRoot->clearUsed();
    m_navigation.forgetCurrentPanel();
    m_pScenes->detach();
    TTransformFactory::clearRegistry();

    QString panelPath = path;
    // openArchive may rewrite panelPath to the extracted .cpf file. Only a refused archive leads
    // to clearHardware, and then the scenes get no children.
    if (openArchive(panelPath)) {
        loadDesignFromArchive();
        m_pScenes->loadChildren(panelPath, m_pRoot, nullptr, this);
    } else {
        clearHardware();
    }
    // The scenes are named after the file with its extension. For example, ".../demo.cpf" gives
    // "demo.cpf".
    m_pScenes->setName(fileName(panelPath, true));

    m_navigation.lookUpCurrentPanel();
    // Every page starts hidden; only the current one is shown.
    m_pScenes->setVisible(false);
    showCurrentPanel(true);
    // This runs the same refresh chain as the timer, so layout, menus and titles match the new
    // project at once.
    onExtraRefreshTimerTimeout();
    if (auto *pWindow = qobject_cast<MainWindow *>(m_pMainWindow))
        pWindow->fixWindowSize();
    emit enableConnection(true);
}

bool MModel::openArchive(QString &path)
{
    UArchive &archive = UArchive::instance();
    // The built-in project opens whatever the archive folder setting says.
    const auto fallback = path == MStartupProject::demoPath() ? UArchive::FolderFallback::ProcessFolder
                                                              : UArchive::FolderFallback::None;
    // A path that is not an archive returns true with the path unchanged, so it is loaded as a
    // panel file as it stands.
    if (archive.open(path, fallback)) {
        path = archive.extractedPath(QStringLiteral(".cpf"));
        return true;
    }
    // A refused archive is no panel file: none of its bytes are read.
    if (UArchive::isArchive(path)) {
        qWarning().noquote() << "Project not opened, its archive was refused:" << path;
        return false;
    }
    return true;
}

void MModel::loadDesignFromArchive()
{
    const QString designPath = UArchive::instance().extractedPath(QStringLiteral(".vpj"));
    if (!designPath.isEmpty())
        loadDesignProject(designPath);
    else
        clearHardware();
}

bool MModel::loadDesignProject(const QString &path)
{
    if (!m_pRoot) {
        m_designPath.clear();
        return false;
    }
    m_deviceStatusDialog.closeDeviceStatusDialog();
    // The first design loaded after a clear prunes the tree first. Later designs are merged into
    // what is already there.
    if (m_designPath.isEmpty())
        m_pRoot->pruneByUse(false);
    // A design loaded before is merged with, not replaced.
    if (!parseProjectXml(m_pRoot, path, m_pProject, !m_designPath.isEmpty())) {
        // After a failed parse the design path is cleared, so the next design replaces the tree
        // and is not merged with it.
        m_designPath.clear();
        return false;
    }
    m_pRoot->pruneIfNotUsed();
    m_designPath = path;
    return true;
}

void MModel::clearHardware()
{
    m_deviceStatusDialog.closeDeviceStatusDialog();
    if (m_pRoot)
        m_pRoot->pruneByUse(false);
    // Clearing the path means the next design loads fresh and is not merged.
    m_designPath.clear();
}

void MModel::clearScenes()
{
    // Pruning the tree may delete the devices the dashboard shows.
    m_deviceStatusDialog.closeDeviceStatusDialog();
    if (m_pScenes) {
        // The order matters: pages detach and transforms are dropped before pruning, so no panel
        // keeps a pointer to a pruned device.
        m_pScenes->detach();
        TTransformFactory::clearRegistry();
        if (m_pRoot)
            m_pRoot->pruneUnkept();
        m_navigation.forgetCurrentPanel();
        emit selectState(false);
        emit ccpState(false);
    }
    if (m_pCanvas)
        m_pCanvas->resetAndNotify();
}

void MModel::updateHeaderTitle()
{
    if (m_pProject && m_pInterface)
        m_pInterface->setProperty("headerTitle", m_pProject->siteName());
}

void MModel::updateSceneMenu()
{
    if (!m_pInterface)
        return;
    // The scene menu is built only when the root composite is a real scenes list; otherwise the
    // menu is given null.
    const bool isSceneRoot = m_pScenes && m_pScenes->kind() == kScenesKind;
    m_pInterface->loadSceneMenu(isSceneRoot ? m_pScenes : nullptr);
}

void MModel::onExtraRefreshTimerTimeout()
{
    layoutCanvas();
    centerControls();
    updateSceneMenu();
    updatePageProperties();
    updateSceneTitle();
    updateHeaderTitle();
}

// Returns an empty function when no word matches. The entry text is captured by value, so the
// action can outlive the caller's string.
std::function<bool()> MModel::menuAction(const QString &entry)
{
    // The menu texts carry a tail such as "..."; the word that begins the
    // text decides.
    const std::pair<const char *, std::function<bool()>> entries[] = {
        {"IP Address", [this, entry] { return showIpAddressBox(entry); }},
        {"Network Status", [this, entry] { return showNetworkStatusBox(entry); }},
        {"Project Information", [this, entry] { return showProjectInfoBox(entry); }},
        {"About", [this, entry] { return showAboutBox(entry); }},
        {"Receive", [this] { return receiveAndLoadDesign(); }},
        {"Exit", [this] { requestExit(); return true; }},
        {"Device Status", [this] { return openDeviceStatus() != 0; }},
    };
    // Words are tested in array order against their translations, and the first prefix that
    // matches wins. For example, "About..." selects showAboutBox.
    for (const auto &[word, action] : entries) {
        if (entry.startsWith(tr(word)))
            return action;
    }
    return {};
}

bool MModel::showMenu(const QString &entry)
{
    const auto action = menuAction(entry);
    // The result is false when nothing matched or when the action itself reports false.
    return action && action();
}

bool MModel::postMenu(const QString &entry)
{
    const auto action = menuAction(entry);
    if (!action)
        return false;
    // The action runs later from the event loop, so a box that blocks with a nested loop does not
    // run inside the caller. The returned true only means an action was found.
    QMetaObject::invokeMethod(
        this, [action] { action(); }, Qt::QueuedConnection);
    return true;
}

bool MModel::runMessageBox(const QString &qmlFile, const QString &title, const QString &text,
                           const QString &buttonText)
{
    // The dialog lives on the stack for the whole nested wait inside DoModal, which always returns
    // true.
    DQmlMessageDialog dialog;
    dialog.setQmlFile(qmlFile);
    dialog.setTitle(title);
    dialog.setText(text);
    dialog.setButtonText(buttonText);
    dialog.setContext(m_pQmlContext);
    return dialog.DoModal();
}

bool MModel::showIpAddressBox(const QString &title)
{
    return runMessageBox(kMessageBoxQml, title, addressListText(), tr("OK"));
}

bool MModel::showNetworkStatusBox(const QString &title)
{
    return runMessageBox(kMessageBoxQml, title, networkStatusText(), tr("OK"));
}

bool MModel::showProjectInfoBox(const QString &title)
{
    // This is the only box that can report false: when there is no project record.
    if (!m_pProject)
        return false;
    return runMessageBox(kMessageBoxQml, title, m_pProject->projectInfoText(), tr("OK"));
}

bool MModel::showAboutBox(const QString &title)
{
    // The About box's QML declares no button, so the empty text is simply dropped.
    return runMessageBox(kAboutBoxQml, title, aboutText(), QString());
}

void MModel::requestExit()
{
    if (!m_pInterface)
        return;
    // With no exit PIN set, the application exits straight away; otherwise the interface is asked
    // to show the passcode prompt.
    if (MProject::exitPin().isEmpty())
        m_pInterface->exitApplication();
    else
        emit m_pInterface->showExitPasscodeDialog();
}

int MModel::openDeviceStatus()
{
    buildStatusDevices();
    // The controller must be in the QML context before DoModal creates the view that uses it.
    if (m_pQmlContext) {
        m_pQmlContext->setContextProperty(QStringLiteral("deviceStatusController"),
                                          &m_deviceStatusDialog);
    }
    m_deviceStatusDialog.setQmlFile(kDeviceStatusQml);
    m_deviceStatusDialog.setContext(m_pQmlContext);
    // menuAction treats any nonzero result as success.
    return m_deviceStatusDialog.DoModal(statusDevices());
}

void MModel::buildStatusDevices()
{
    m_statusDevices.build(m_pRoot);
}

bool MModel::hasStatusDevices()
{
    // The list is rebuilt from the current tree on every call, so the answer follows the latest
    // loaded design.
    buildStatusDevices();
    return !m_statusDevices.isEmpty();
}

QString MModel::networkStatusText() const
{
    return MNetworkInfo::networkStatusText(m_pRoot);
}

QString MModel::aboutText() const
{
    return MQmlInterface::versionText();
}

bool MModel::receiveAndLoadDesign()
{
    // The callback reloads in order: it clears the old scenes before loading, then selects the
    // first scene and only after that turns the connections back on.
    return m_receiveMode.receiveAndLoad([this] {
        clearScenes();
        loadProject(projectFilePath());
        selectSceneByIndex(0);
        setConnectionsEnabled(true);
        rebuildInterfaceSet();
        refreshCurrentPanel();
    });
}

void MModel::runReceiveDialog(PFileProtocol *pProtocol, IInterface *pServer)
{
    // Nothing to wait with before the model was initialised.
    if (m_pModeManager)
        m_receiveMode.runReceiveDialog(pProtocol, pServer);
}

QString MModel::fileName(const QString &path, bool keepExtension)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // A path with no '/' gives an empty name. For example, "demo.cpf" gives "", while
    // "/a/demo.cpf" gives "demo" when keepExtension is false.
    if (slash < 0)
        return QString();
    QString name = path.mid(slash + 1);
    if (!keepExtension) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // Only the text after the last dot is removed, so "x.tar.gz" becomes "x.tar".
        if (dot >= 0)
            name.truncate(dot);
    }
    return name;
}
