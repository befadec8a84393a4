/*
 * Runs the demo against one simulated device shown in a window. The constructor has the device
 * keep control values, accept or refuse subscriptions and play the room combiner with group 1.
 * start writes the demo archive with the processor at the device's port, opens it through a model
 * fixture whose view item sits in the window, and succeeds only once the window is exposed and the
 * processor is found. lose and comeBack close and reopen that port.
 */
#include "DemoInWindow.h"

#include "DemoAtPorts.h"
#include "app/MModel.h"
#include "devices/HChassis.h"
#include "devices/HRoot.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QTest>

DemoInWindow::DemoInWindow(bool subscribe)
    : telephone(&device, "Tel")
{
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(subscribe);
    device.addBehaviour(&combiner);
    combiner.addGroup(1);
    window.resize(1000, 680);
}

DemoInWindow::~DemoInWindow()
{
    device.removeBehaviour(&combiner);
}

bool DemoInWindow::start(const std::function<void(QByteArray &)> &editPanels)
{
    // Kept so that comeBack listens again on the same port that the written archive names.
    port = device.port();
    const QString path = writeDemoAtPorts(port, 0, 0, editPanels);
    if (path.isEmpty())
        return false;
    pFixture = std::make_unique<ModelFixture>();
    pFixture->viewItem.setParentItem(window.contentItem());
    pFixture->openConnected(path);
    window.show();
    return QTest::qWaitForWindowExposed(&window) && processor();
}

HChassis *DemoInWindow::processor() const
{
    return demoProcessor(model()->root());
}

PProtocol *DemoInWindow::protocol() const
{
    return processor()->protocol();
}

void DemoInWindow::lose()
{
    device.stopListening();
    device.dropClients();
}

void DemoInWindow::mouse(QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // From 1000, a click stamps its press 6000 and its release 6050, and the next press 11050.
    QMouseEvent event(type, at, window.mapToGlobal(at), button, buttons, Qt::NoModifier);
    // Presses far apart: two clicks at one point are no double click.
    event.setTimestamp(m_timestamp += type == QEvent::MouseButtonPress ? 5000 : 50);
    QCoreApplication::sendEvent(&window, &event);
}

void DemoInWindow::click(const QPointF &at)
{
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void DemoInWindow::click(const QQuickItem *pItem)
{
    if (!pItem) {
        qWarning("DemoInWindow: nothing to click");
        return;
    }
    click(pItem->mapToScene(QPointF(pItem->width() / 2, pItem->height() / 2)));
}
