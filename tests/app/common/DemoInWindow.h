#pragma once

#include "ModelFixture.h"
#include "SimulatedVdsDevice.h"
#include "SimulatedVdsRoomCombiner.h"
#include "SimulatedVdsTelephone.h"

#include <QByteArray>
#include <QEvent>
#include <QPointF>
#include <QQuickWindow>

#include <functional>
#include <memory>

class HChassis;
class MModel;
class PProtocol;
class QQuickItem;

// The demo project, its processor on the simulated device, which holds the
// values of its controls and plays its telephone block and its room
// combiner; shown in a window that takes mouse input and connected as at
// start. Polled unless subscriptions are accepted, every control shown
// reads its value in each period, also once the processor is back.
class DemoInWindow
{
public:
    explicit DemoInWindow(bool subscribe = false);
    ~DemoInWindow();

    // Loads the demo, its panels' text changed by editPanels when given.
    bool start(const std::function<void(QByteArray &)> &editPanels = {});

    MModel *model() const { return pFixture->model.get(); }
    HChassis *processor() const;
    PProtocol *protocol() const;

    // The processor goes: it takes no connection and closes the open ones.
    void lose();
    bool comeBack() { return device.listen(port); }

    // Mouse events straight to the window, in the order of a real hand.
    void mouse(QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons);
    void click(const QPointF &at);
    void click(const QQuickItem *pItem);

    SimulatedVdsDevice device;
    SimulatedVdsTelephone telephone;
    SimulatedVdsRoomCombiner combiner{&device};
    QQuickWindow window;
    std::unique_ptr<ModelFixture> pFixture;
    quint16 port = 0;

private:
    ulong m_timestamp = 1000;
};
