#include "VrTest.h"

#include "Contrast.h"
#include "InterfaceQml.h"
#include "SkinNames.h"
#include "devicestatus/DeviceNetworkState.h"
#include "devicestatus/DeviceStatusDeviceListModel.h"
#include "devicestatus/DeviceStatusInterfaceObject.h"
#include "devicestatus/DeviceStatusProxyListModel.h"

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {

// Every item of the name below the item, in tree order (delegates are
// items of their view, not QObject children).
void collect(QQuickItem *pItem, const QString &name, QList<QQuickItem *> *pFound)
{
    if (!pItem)
        return;
    if (pItem->objectName() == name)
        pFound->append(pItem);
    const QList<QQuickItem *> children = pItem->childItems();
    for (QQuickItem *pChild : children)
        collect(pChild, name, pFound);
}

QQuickItem *find(QQuickItem *pBelow, const QString &name)
{
    QList<QQuickItem *> found;
    collect(pBelow, name, &found);
    return found.value(0);
}

// The dashboard's shipped root view over a list of devices that do not
// talk to anything, in an offscreen window, with the interface QML in the
// skin and accent given: what the operator sees, as pixels.
struct SkinnedDashboard
{
    QQmlEngine engine;
    std::unique_ptr<QObject> pInterface;
    QObject owner;
    QList<DeviceStatusInterfaceObject *> devices;
    DeviceStatusDeviceListModel list;
    DeviceStatusProxyListModel proxy;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> pView;
    QString errors;

    SkinnedDashboard(const QString &skin, const QString &accent)
        : pInterface(InterfaceQml::publish(engine, skin, accent, &errors))
    {
    }

    ~SkinnedDashboard()
    {
        pView.reset();
        pInterface.reset();
    }

    void add(const QString &kind, const QString &name, int state)
    {
        auto *pDevice = new DeviceStatusInterfaceObject(&owner);
        pDevice->setDeviceType(kind);
        pDevice->setName(name);
        pDevice->setAddress(QStringLiteral("127.0.0.1"));
        pDevice->mergeNetworkState(state);
        devices.append(pDevice);
    }

    bool show()
    {
        if (!pInterface)
            return false;
        proxy.setSourceModel(&list);
        proxy.updateFromDevices(devices, true);
        engine.rootContext()->setContextProperty(QStringLiteral("deviceStatusListProxyModel"), &proxy);
        window.resize(1000, 680);
        QQmlComponent component(&engine, QUrl(QStringLiteral(
            "qrc:/qml/objects/deviceStatusObjects/QmlDeviceStatusRootView.qml")));
        pView.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!pView) {
            errors = component.errorString();
            return false;
        }
        pView->setParentItem(window.contentItem());
        pView->setVisible(true);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QQuickItem *item(const QString &name, QQuickItem *pBelow = nullptr) const
    {
        return find(pBelow ? pBelow : pView.get(), name);
    }

    // The colour drawn at a point of an item.
    static QColor pixel(const QImage &frame, QQuickItem *pItem, const QPointF &at)
    {
        const QPoint p = pItem->mapToScene(at).toPoint();
        return frame.pixelColor(p);
    }
};

QColor colourOf(const QObject *pObject, const char *property = "color")
{
    return pObject ? pObject->property(property).value<QColor>() : QColor();
}

// The caption of a dashboard button (its one text).
QColor captionOf(const QQuickItem *pButton)
{
    const QList<QQuickItem *> children = pButton ? pButton->childItems() : QList<QQuickItem *>();
    for (const QQuickItem *pChild : children) {
        if (pChild->inherits("QQuickText"))
            return colourOf(pChild);
    }
    return QColor();
}

} // namespace

// The dashboard's state colours as drawn, in both skins: each state word
// reads on its row, and the two states that name no fault, only a device
// out of reach ("Restart Required", "Device Unreachable"), stand out from
// what lies behind them in every accent: in a row's state bar, in the pie
// of its kind and in the pie's legend.
class TestDeviceStatusColours : public QObject
{
    Q_OBJECT

private slots:
    void unreachableStatesStandOut_data();
    void unreachableStatesStandOut();
    void stateWordsRead_data();
    void stateWordsRead();
    void buttonsAndPickedKindRead_data() { SkinNames::addSkinAndAccentRows(); }
    void buttonsAndPickedKindRead();
};

void TestDeviceStatusColours::unreachableStatesStandOut_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<int>("state");
    for (const char *skin : SkinNames::Skins) {
        for (const char *accent : SkinNames::Accents) {
            for (const int state : {1, 2}) {
                QTest::addRow("%s %s, state %d", skin, accent, state)
                    << QString::fromLatin1(skin) << QString::fromLatin1(accent) << state;
            }
        }
    }
}

void TestDeviceStatusColours::unreachableStatesStandOut()
{
    QFETCH(QString, skin);
    QFETCH(QString, accent);
    QFETCH(int, state);

    SkinnedDashboard dashboard(skin, accent);
    // The array's kind is shown (its tab picked, tinted with the accent);
    // the amplifiers' tab beside it is not.
    dashboard.add(QStringLiteral("Ventra"), QStringLiteral("Array"), state);
    dashboard.add(QStringLiteral("ARX"), QStringLiteral("Amp"), state);
    QVERIFY2(dashboard.show(), qPrintable(dashboard.errors));
    QQuickItem *pRow = dashboard.item(QStringLiteral("deviceRow"));
    QVERIFY(pRow);
    QTRY_VERIFY(dashboard.item(QStringLiteral("ventraTab"))->property("selected").toBool());
    const QImage frame = dashboard.window.grabWindow();
    QVERIFY(!frame.isNull());

    const qreal em = dashboard.pView->property("fontSize").toReal();
    QList<Contrast::Pairing> samples;

    // The bar at the row's left edge, on the row.
    QQuickItem *pBar = dashboard.item(QStringLiteral("stateBar"), pRow);
    QVERIFY(pBar);
    samples.append({QStringLiteral("state bar"),
                    SkinnedDashboard::pixel(frame, pBar, QPointF(pBar->width() / 2, pBar->height() / 2)),
                    SkinnedDashboard::pixel(frame, pBar, QPointF(pBar->width() + em * 0.4, pBar->height() / 2)),
                    3.0});

    for (const char *tabName : {"ventraTab", "arxTab"}) {
        QQuickItem *pTab = dashboard.item(QString::fromLatin1(tabName));
        QVERIFY(pTab);
        // The only slice is the whole ring between the hole and the rim;
        // the tab shows beside the pie.
        QQuickItem *pPie = dashboard.item(QStringLiteral("pieChart"), pTab);
        QVERIFY(pPie);
        const qreal r = qMin(pPie->width(), pPie->height()) / 2;
        samples.append({QStringLiteral("pie of ") + QLatin1String(tabName),
                        SkinnedDashboard::pixel(frame, pPie, QPointF(pPie->width() / 2,
                                                                     pPie->height() / 2 - r * 0.78)),
                        SkinnedDashboard::pixel(frame, pPie, QPointF(-em, pPie->height() / 2)), 3.0});
        QQuickItem *pDot = dashboard.item(QStringLiteral("legendDot"), pTab);
        QVERIFY(pDot);
        samples.append({QStringLiteral("legend of ") + QLatin1String(tabName),
                        SkinnedDashboard::pixel(frame, pDot, QPointF(pDot->width() / 2, pDot->height() / 2)),
                        SkinnedDashboard::pixel(frame, pDot, QPointF(-em * 0.3, pDot->height() / 2)), 3.0});
    }

    const QString faint = Contrast::shortfalls(samples);
    QVERIFY2(faint.isEmpty(), qPrintable(faint));
}

void TestDeviceStatusColours::stateWordsRead_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("state");
    for (const char *skin : SkinNames::Skins) {
        for (int state = DeviceNetworkState::Connecting; state <= DeviceNetworkState::Connected; ++state) {
            QTest::addRow("%s, %s", skin, qPrintable(DeviceNetworkState::name(state)))
                << QString::fromLatin1(skin) << state;
        }
    }
}

// Every state word of a device row reads on its row (4.5:1, as text must),
// while the bar beside it keeps the state's own colour, as the pie and its
// legend do.
void TestDeviceStatusColours::stateWordsRead()
{
    QFETCH(QString, skin);
    QFETCH(int, state);

    SkinnedDashboard dashboard(skin, QStringLiteral("Blue"));
    dashboard.add(QStringLiteral("Ventra"), QStringLiteral("Array"), state);
    QVERIFY2(dashboard.show(), qPrintable(dashboard.errors));
    QQuickItem *pRow = dashboard.item(QStringLiteral("deviceRow"));
    QVERIFY(pRow);
    QQuickItem *pWord = dashboard.item(QStringLiteral("deviceState"), pRow);
    QVERIFY(pWord);
    QTRY_COMPARE(pWord->property("text").toString(), DeviceNetworkState::name(state));
    const QImage frame = dashboard.window.grabWindow();
    QVERIFY(!frame.isNull());

    // The row beside the word, between it and the reboot button.
    const qreal em = dashboard.pView->property("fontSize").toReal();
    const QColor row = SkinnedDashboard::pixel(frame, pWord, QPointF(pWord->width() + em * 0.5,
                                                                     pWord->height() / 2));
    const QRect area = pWord->mapRectToScene(QRectF(0, 0, pWord->width(), pWord->height())).toAlignedRect();
    const QColor word = Contrast::strongest(frame, area, row);
    const double ratio = Contrast::ratio(word, row);
    const QString text = QStringLiteral("\"%1\" in %2 on %3 is %4:1")
                             .arg(DeviceNetworkState::name(state), word.name(), row.name())
                             .arg(ratio, 0, 'f', 2);
    if (qEnvironmentVariableIsSet("VR_SHOW_CONTRAST"))
        qInfo().noquote() << text;
    QVERIFY2(ratio >= 4.5, qPrintable(text));

    // The bar still shows the state's colour as the skin draws it.
    QVariant shown;
    QVERIFY(QMetaObject::invokeMethod(dashboard.pInterface.get(), "stateColor", Q_RETURN_ARG(QVariant, shown),
                                      Q_ARG(QVariant, DeviceNetworkState::color(state))));
    QQuickItem *pBar = dashboard.item(QStringLiteral("stateBar"), pRow);
    QVERIFY(pBar);
    QCOMPARE(SkinnedDashboard::pixel(frame, pBar, QPointF(pBar->width() / 2, pBar->height() / 2)).name(),
             shown.value<QColor>().name());
}

// In every accent of both skins the dashboard's buttons ("Refresh" and
// "Close" at the top, "Reboot" on a row and the two of the reboot
// question) show on what they lie on, their captions read on them, also
// while pressed, and the kind picked on the left shows as picked, its texts
// readable on it.
void TestDeviceStatusColours::buttonsAndPickedKindRead()
{
    QFETCH(QString, skin);
    QFETCH(QString, accent);

    SkinnedDashboard dashboard(skin, accent);
    dashboard.add(QStringLiteral("Ventra"), QStringLiteral("Array"), DeviceNetworkState::Connected);
    dashboard.add(QStringLiteral("ARX"), QStringLiteral("Amp"), DeviceNetworkState::Connected);
    QVERIFY2(dashboard.show(), qPrintable(dashboard.errors));
    QQuickItem *pTab = dashboard.item(QStringLiteral("ventraTab"));
    QVERIFY(pTab);
    QTRY_VERIFY(pTab->property("selected").toBool());
    QQuickItem *pHeader = dashboard.item(QStringLiteral("deviceStatusHeader"));
    QQuickItem *pRefresh = dashboard.item(QStringLiteral("refreshButton"));
    QQuickItem *pClose = dashboard.item(QStringLiteral("closeButton"));
    QQuickItem *pRow = dashboard.item(QStringLiteral("deviceRow"));
    QVERIFY(pHeader && pRefresh && pClose && pRow);
    QQuickItem *pReboot = dashboard.item(QStringLiteral("rebootButton"), pRow);
    QVERIFY(pReboot);
    const QImage frame = dashboard.window.grabWindow();
    QVERIFY(!frame.isNull());
    const qreal em = dashboard.pView->property("fontSize").toReal();
    // The row beside the button, as drawn.
    const QColor row = SkinnedDashboard::pixel(frame, pReboot, QPointF(-em * 0.3, pReboot->height() / 2));
    const QColor header = colourOf(pHeader);

    QList<Contrast::Pairing> pairings;
    const auto addButton = [&](const QString &name, const QQuickItem *pButton, const QColor &under) {
        pairings.append({QStringLiteral("caption of ") + name, captionOf(pButton), colourOf(pButton), 4.5});
        pairings.append({name, colourOf(pButton), under, 3.0});
    };
    addButton(QStringLiteral("Refresh"), pRefresh, header);
    addButton(QStringLiteral("Close"), pClose, header);
    addButton(QStringLiteral("Reboot"), pReboot, row);

    // Held down, the button darkens; its caption follows.
    const QPoint refreshAt = pRefresh->mapToScene(QPointF(pRefresh->width() / 2, pRefresh->height() / 2)).toPoint();
    QTest::mousePress(&dashboard.window, Qt::LeftButton, Qt::NoModifier, refreshAt);
    pairings.append({QStringLiteral("caption of Refresh held down"), captionOf(pRefresh), colourOf(pRefresh), 4.5});
    QTest::mouseRelease(&dashboard.window, Qt::LeftButton, Qt::NoModifier, refreshAt);

    // The picked kind's edge on the pane of kinds, and its texts on it.
    const QColor pane = colourOf(dashboard.item(QStringLiteral("kindPane")));
    const QColor tabFill = colourOf(pTab);
    const QObject *pEdge = pTab->property("border").value<QObject *>();
    pairings.append({QStringLiteral("edge of the picked kind"), colourOf(pEdge), pane, 3.0});
    for (const char *text : {"kindTitle", "kindCount", "legendText"}) {
        pairings.append({QStringLiteral("%1 of the picked kind").arg(QLatin1String(text)),
                         colourOf(dashboard.item(QString::fromLatin1(text), pTab)), tabFill, 4.5});
    }

    // The reboot question's buttons, on its box.
    const QPoint rebootAt = pReboot->mapToScene(QPointF(pReboot->width() / 2, pReboot->height() / 2)).toPoint();
    QTest::mouseClick(&dashboard.window, Qt::LeftButton, Qt::NoModifier, rebootAt);
    QQuickItem *pPopup = dashboard.item(QStringLiteral("rebootPopup"));
    QVERIFY(pPopup);
    QTRY_VERIFY(pPopup->isVisible());
    const QColor box = colourOf(dashboard.item(QStringLiteral("rebootBox")));
    addButton(QStringLiteral("Cancel"), dashboard.item(QStringLiteral("rebootCancelButton")), box);
    addButton(QStringLiteral("Reboot of the question"), dashboard.item(QStringLiteral("rebootConfirmButton")), box);

    const QString faint = Contrast::shortfalls(pairings);
    QVERIFY2(faint.isEmpty(), qPrintable(faint));
}

VR_TEST_MAIN(TestDeviceStatusColours)
#include "tst_devicestatuscolours.moc"
