/*
 * The QML side's entry point into the program: QML calls these methods, and most forward to the
 * linked MModel, each checking first that a model is linked, while others read or write QSettings
 * entries or publish context properties for the QML to bind to. linkModel hands the model this
 * interface and the context held at that moment; setContext does not pass a later context on, so
 * the context has to be set before the model is linked. Quitting is deferred through a single-shot
 * timer, and several methods are empty or answer fixed values.
 */
#include "MQmlInterface.h"

#include "app/MModel.h"
#include "app/MeterGaugeLocalization.h"
#include "controls/CControl.h"
#include "controls/VModeManager.h"
#include "devices/ProxySettings.h"
#include "project/MProject.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>
#include <QStringList>

namespace {

// The full-screen flag lives under this organisation name; stored settings
// depend on the spelling.
const QString kFullScreenOrganisation = QStringLiteral("com.HalvernProfessinal");
const QString kFullScreenApplication = QStringLiteral("VarolinRemote");

constexpr int kExitDelayMs = 10;

} // namespace

// The localization object lives as long as the interface; loadSceneMenu publishes it to the QML
// context.
MQmlInterface::MQmlInterface(QObject *parent)
    : QObject(parent)
    , m_pMeterGaugeLocalization(std::make_unique<MeterGaugeLocalization>())
{
}

MQmlInterface::~MQmlInterface()
{
    // A quit that is still pending is dropped together with the interface.
    m_exitTimer.stop();
}

QString MQmlInterface::versionText()
{
    return QCoreApplication::translate("QObject", "Version 3.1.18.0") + QStringLiteral("\n\n")
        + QCoreApplication::translate("QObject", "Copyright (C) Halvern. All rights reserved.");
}

MModel *MQmlInterface::model() const
{
    return m_pModel;
}

void MQmlInterface::linkModel(MModel *pModel)
{
    // A null model leaves any earlier link as it was.
    if (!pModel)
        return;
    m_pModel = pModel;
    pModel->setInterface(this);
    pModel->setQmlContext(m_pContext);
}

void MQmlInterface::setContext(QQmlContext *pContext)
{
    m_pContext = pContext;
    // Called with no scene root, so the QML finds the localization, an empty scene menu and the
    // message box controller as soon as a context exists.
    loadSceneMenu(nullptr);
}

void MQmlInterface::loadSceneMenu(CControl *pSceneRoot)
{
    // Without a context nothing is published, not even the localization or the message box
    // controller.
    if (!m_pContext) {
        qDebug() << "Context not set when loading scene menu.";
        return;
    }
    QStringList names;
    if (pSceneRoot) {
        for (int i = 0; i < pSceneRoot->childCount(); ++i) {
            // Null children are skipped, so the list can be shorter than childCount: three
            // children, one of them null, give two names.
            if (const CControl *pScene = pSceneRoot->childAt(i))
                names.append(pScene->name());
        }
    }
    // Each call publishes all three properties again, replacing the earlier values.
    m_pContext->setContextProperty(QStringLiteral("MeterGaugeLocalValue"),
                                   m_pMeterGaugeLocalization.get());
    m_pContext->setContextProperty(QStringLiteral("sceneMenuData"), names);
    m_pContext->setContextProperty(QStringLiteral("MsgBoxController"), &m_messageDialog);
}

void MQmlInterface::setupMenuData(const QString &text)
{
    if (!m_pContext)
        return;
    // Cut at each comma: ",," gives an empty item, a leading comma an empty
    // first item, a trailing comma nothing.
    QStringList items;
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            items.append(rest);
            break;
        }
        items.append(rest.left(comma));
        // Example: for "a,b" the loop appends "a", keeps "b", then appends "b" and stops because
        // no comma is left; an empty text gives an empty list.
        rest = rest.mid(comma + 1);
    }
    m_pContext->setContextProperty(QStringLiteral("setupMenuData"), items);
}

void MQmlInterface::doubleClickControl()
{
}

void MQmlInterface::exitApplication()
{
    // The quit comes on a later turn of the event loop, after the QML handler that asked for it
    // has returned.
    m_exitTimer.setInterval(kExitDelayMs);
    m_exitTimer.setSingleShot(true);
    // A second call only restarts the timer: the application quits once.
    connect(&m_exitTimer, &QTimer::timeout, this, &MQmlInterface::onExitTimerTimeout,
            Qt::UniqueConnection);
    m_exitTimer.start();
}

QString MQmlInterface::getExitPIN()
{
    return MProject::exitPin();
}

void MQmlInterface::setObject(QString name, QObject *pObject)
{
    // Each name is compared separately; a name that matches none of the three is ignored.
    if (name == QLatin1String("QmlView"))
        m_pViewItem = pObject;
    if (name == QLatin1String("QmlCanvas"))
        VModeManager::instance()->setCanvasItem(pObject);
    if (name == QLatin1String("ModalObject"))
        VModeManager::instance()->setModalItem(pObject);
}

void MQmlInterface::canvasResize()
{
    if (!m_pModel)
        return;
    // Centering runs after layout, so it works on the new layout; it runs even when layoutCanvas
    // reports false.
    m_pModel->layoutCanvas();
    m_pModel->centerControls();
}

bool MQmlInterface::shouldDisplayDeviceStatusDashboardIcon()
{
    // hasStatusDevices rebuilds the status devices, so every query of the icon does a rebuild.
    return m_pModel && m_pModel->hasStatusDevices();
}

void MQmlInterface::onDeviceStatusDashboardOpen()
{
    if (m_pModel)
        // The model's own menu word, so that the model knows it.
        m_pModel->showMenu(QCoreApplication::translate("MModel", "Device Status"));
}

QString MQmlInterface::getVersionText()
{
    return versionText();
}

QString MQmlInterface::getFileVersionString()
{
    return m_pModel ? m_pModel->versionText() : QString();
}

QString MQmlInterface::getProjectInfoString()
{
    // Empty when no model is linked or no project is loaded.
    if (!m_pModel || !m_pModel->project())
        return QString();
    return m_pModel->project()->projectInfoText();
}

QString MQmlInterface::getNetworkStatusString()
{
    return m_pModel ? m_pModel->networkStatusText() : QString();
}

QString MQmlInterface::getMobileIPAddressString()
{
    return m_pModel ? m_pModel->mobileIpAddressText() : QString();
}

QString MQmlInterface::getReceivePanelString()
{
    return QCoreApplication::translate("QObject", "Receive Control Panel...");
}

QString MQmlInterface::getDesktopOrMobile()
{
    return QStringLiteral("desktop");
}

void MQmlInterface::saveFullScreenState(bool isFullscreen)
{
    QSettings settings(kFullScreenOrganisation, kFullScreenApplication);
    settings.setValue(QStringLiteral("isFullscreen"), isFullscreen);
}

bool MQmlInterface::loadFullScreenState()
{
    const QSettings settings(kFullScreenOrganisation, kFullScreenApplication);
    // With no stored value the default is true, so the first start opens in full screen.
    return settings.value(QStringLiteral("isFullscreen"), true).toBool();
}

QString MQmlInterface::getArxPcIp()
{
    const QSettings settings(ProxySettings::organisation(), ProxySettings::application());
    // A stored address counts only while its flag is set; when the flag is false the result is
    // empty even though an address may still be stored.
    if (!settings.value(ProxySettings::isArxIpSetKey(), false).toBool())
        return QString();
    return settings.value(ProxySettings::arxIpKey()).toString();
}

void MQmlInterface::setArxPcIp(QString ipValue)
{
    // An empty address would count as set and hide the proxy that a later
    // design brings along; it leaves the stored proxy alone.
    if (ipValue.trimmed().isEmpty())
        return;
    QSettings settings(ProxySettings::organisation(), ProxySettings::application());
    settings.setValue(ProxySettings::arxIpKey(), ipValue);
    settings.setValue(ProxySettings::isArxIpSetKey(), true);
}

void MQmlInterface::clearArxPcIp()
{
    QSettings settings(ProxySettings::organisation(), ProxySettings::application());
    // Both flags are reset, and the stored message is what getProxyInfoMsg hands to the QML
    // afterwards.
    settings.setValue(ProxySettings::isDesignHasArxKey(), false);
    settings.setValue(ProxySettings::isArxIpSetKey(), false);
    settings.setValue(ProxySettings::proxyInfoKey(),
                      QStringLiteral("Proxy Info has been cleared.")
                          + QStringLiteral(" Restart VRM to reload data from the VDS configuration."));
    settings.setValue(ProxySettings::proxyTypeKey(), QStringLiteral("rtc"));
    settings.setValue(ProxySettings::arxIpKey(), QString());
}

QString MQmlInterface::getProxyInfoMsg()
{
    const QSettings settings(ProxySettings::organisation(), ProxySettings::application());
    return settings.value(ProxySettings::proxyInfoKey()).toString();
}

QString MQmlInterface::getProxyType()
{
    const QSettings settings(ProxySettings::organisation(), ProxySettings::application());
    return settings.value(ProxySettings::proxyTypeKey()).toString();
}

bool MQmlInterface::isBuilder()
{
    return false;
}

bool MQmlInterface::postCommand(QString cmd, QString msg)
{
    if (!m_pModel)
        return false;
    // Unknown commands and a missing model answer false; "statusbar" always answers true.
    if (cmd == QLatin1String("event"))
        return m_pModel->pageArrow(msg);
    if (cmd == QLatin1String("scene"))
        return m_pModel->selectScene(msg);
    if (cmd == QLatin1String("statusbar")) {
        emit m_pModel->displayMessage(msg);
        return true;
    }
    if (cmd == QLatin1String("system"))
        return m_pModel->postMenu(msg);
    return false;
}

void MQmlInterface::dropSite(QString text, QString data, WWidget *pDropSite)
{
    Q_UNUSED(text);
    Q_UNUSED(data);
    Q_UNUSED(pDropSite);
}

void MQmlInterface::dropPanel(QString text, QString data)
{
    Q_UNUSED(text);
    Q_UNUSED(data);
}

void MQmlInterface::panelSetup()
{
}

void MQmlInterface::headerText()
{
}

int MQmlInterface::getAppFunction()
{
    return 2;
}

void MQmlInterface::cancelEdit()
{
}

void MQmlInterface::onExitTimerTimeout()
{
    QCoreApplication::quit();
}

void MQmlInterface::onReceiveModeDialogClosed()
{
    // MReceiveMode links this signal to the file protocol's connectionClose and to the quit of its
    // wait loop, so closing the receive box ends the reception.
    emit receiveDialogCanceled();
}
