#include "VrTest.h"

#include "DeviceLink.h"
#include "FaderRig.h"
#include "FakeProtocolHost.h"
#include "SimulatedVdsDevice.h"

#include "comms/ITcpClient.h"
#include "comms/PVDSProtocol.h"
#include "comms/TTransform.h"
#include "controls/WWidgetFactory.h"
#include "widgets/WSlider.h"

#include <QHostAddress>

namespace {

constexpr int Patience = 5000;
const QByteArray kKey = "GA\"Music Gain\">1";
const QByteArray kSet = "SA \"Music Gain\">1=";
const Leaves kGainRange = {{"index1", "1"},  {"minimum", "-60"}, {"maximum", "12"},
                           {"step", "0.5"},  {"units", "dB"},    {"format", "nn.n"},
                           {"transform", "strV"}};

// The last set command the device received.
QByteArray lastSet(const SimulatedVdsDevice &device)
{
    QByteArray last;
    const QList<QByteArray> texts = device.commandTexts();
    for (const QByteArray &text : texts) {
        if (text.startsWith(kSet))
            last = text;
    }
    return last;
}

// The Music Gain fader on its block, bound through the protocol.
CControl *addGainFader(FaderRig &rig, PVDSProtocol &protocol)
{
    HNode *pNode = rig.addBlock({"title=Gain", "label=Music Gain", "level=-10 @max=12 @min=-60"});
    pNode->setProtocol(&protocol);
    return rig.addFader("Music Level", pNode, kGainRange);
}

// Shows the bound fader at the device's value: polled, the device answers
// the get that binding made; subscribed, it answers the subscription that
// binding made with the value, and reports nothing more until the value
// changes. The fader starts at 0: once it shows value (never 0 here), no
// answer is on its way any more to arrive during what the test does next.
// The knob then rests at value.
void showFaderAt(FaderRig &rig, WSlider *pSlider, SimulatedVdsDevice &device, bool subscribed, int value)
{
    QVERIFY(pSlider);
    QVERIFY(rig.showWindow());
    if (subscribed)
        QTRY_COMPARE_WITH_TIMEOUT(device.subscriptions(), QList<QByteArray>{kKey}, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(FaderRig::itemValue(pSlider), value, Patience);
    QTRY_VERIFY(FaderRig::isKnobAtRest(pSlider));
}

} // namespace

// A fader bound through the VDS protocol to the simulated device on
// 127.0.0.1, in poll mode and in subscribe mode.
class TestWSliderDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void dragAndDeviceValues_data();
    void dragAndDeviceValues();
    void refusedSetShowsTheDeviceValue();
    void refusedDragSendsItsValueOnce();
    void reportedValueWinsOverThePendingOne();
};

void TestWSliderDevice::dragAndDeviceValues_data()
{
    QTest::addColumn<bool>("subscribe");
    QTest::newRow("poll mode") << false;
    QTest::newRow("subscribe mode") << true;
}

// The device's value shows on the fader; a drag sends one set per send
// delay and the last one is the knob's; values the device reports (its
// echo of a set, or a change made elsewhere) are shown and never sent
// back.
void TestWSliderDevice::dragAndDeviceValues()
{
    QFETCH(bool, subscribe);

    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(subscribe);
    device.setValue(kKey, "-10.0");
    ITcpClient client;
    client.setAddress(QHostAddress::LocalHost);
    client.setPort(device.port());
    PVDSProtocol protocol;
    protocol.setInterface(&client);
    client.setOwner(&protocol);
    FakeProtocolHost host;
    protocol.setHost(&host);
    QVERIFY(client.open());
    QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(client.hasSubscriptionState(), Patience);
    QCOMPARE(protocol.isSubscribed(), subscribe);

    FaderRig rig;
    CControl *pControl = addGainFader(rig, protocol);
    WSlider *pSlider = FaderRig::bind(pControl);
    showFaderAt(rig, pSlider, device, subscribe, -20);
    if (QTest::currentTestFailed())
        return;
    TTransform *pTransform = pControl->transform();

    // A quick drag: one set, with the knob's last value.
    QPointF at = rig.dragBy(pSlider, 15, -1.0);
    const int dragged = FaderRig::itemValue(pSlider);
    QVERIFY(dragged > -20);
    const QByteArray text = FaderRig::strVText(dragged, 0.5f).toLatin1();
    QTRY_COMPARE_WITH_TIMEOUT(device.commandCount(kSet), 1, Patience);
    QCOMPARE(lastSet(device), kSet + text);
    // The set paused the application's polling.
    QCOMPARE(host.pollingCalls, QList<bool>{false});

    // A slow drag, with the device's answers arriving in between.
    for (int i = 0; i < 30; ++i) {
        at.ry() -= 1.0;
        rig.moveTo(at);
        QTest::qWait(7);
    }
    // Let go, the knob shows where it was left, whatever the device's
    // answers to earlier steps showed meanwhile.
    rig.release(at);
    const int lastValue = FaderRig::itemValue(pSlider);
    QVERIFY(lastValue > dragged + 10);
    const QByteArray finalText = FaderRig::strVText(lastValue, 0.5f).toLatin1();
    QTRY_COMPARE_WITH_TIMEOUT(device.value(kKey), finalText, Patience);
    const int sets = device.commandCount(kSet);
    QVERIFY(sets >= 2 && sets <= 1 + 30);
    if (!subscribe)
        QVERIFY(protocol.requestValue(pTransform)); // the poll the model would make
    QTRY_COMPARE_WITH_TIMEOUT(pTransform->replyText(), QString::fromLatin1(finalText), Patience);
    QTRY_COMPARE(FaderRig::itemValue(pSlider), lastValue);
    QTest::qWait(4 * WSlider::sendDelayInterval);
    QCOMPARE(device.commandCount(kSet), sets);

    // Changed on the device, also while the button is down on the knob:
    // shown, not sent back.
    rig.press(FaderRig::knobCentre(pSlider));
    device.setValue(kKey, "-30.0");
    if (subscribe)
        device.push(device.replyLine(kKey));
    else
        QVERIFY(protocol.requestValue(pTransform));
    QTRY_COMPARE_WITH_TIMEOUT(FaderRig::itemValue(pSlider), -60, Patience);
    QTest::qWait(4 * WSlider::sendDelayInterval);
    rig.release(FaderRig::knobCentre(pSlider));
    QTest::qWait(4 * WSlider::sendDelayInterval);
    QCOMPARE(device.commandCount(kSet), sets);
    QCOMPARE(device.value(kKey), QByteArray("-30.0"));
    client.close();
}

// On a subscribed connection a set waits for no answer. The device
// refuses this one and keeps its value, reporting no change: the fader is
// asked the value once and goes back to what the device holds.
void TestWSliderDevice::refusedSetShowsTheDeviceValue()
{
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setValue(kKey, "-20.0");
    device.setResponse(kSet, SimulatedVdsDevice::Response::refuse());
    ITcpClient client;
    client.setAddress(QHostAddress::LocalHost);
    client.setPort(device.port());
    PVDSProtocol protocol;
    protocol.setInterface(&client);
    client.setOwner(&protocol);
    FakeProtocolHost host;
    protocol.setHost(&host);
    QVERIFY(client.open());
    QTRY_VERIFY_WITH_TIMEOUT(protocol.isSubscribed(), Patience);

    FaderRig rig;
    WSlider *pSlider = FaderRig::bind(addGainFader(rig, protocol));
    showFaderAt(rig, pSlider, device, true, -40);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(device.commandCount(kKey), 0);

    rig.release(rig.dragBy(pSlider, 20, -1.0));
    QVERIFY(FaderRig::itemValue(pSlider) > -30);
    QTRY_VERIFY_WITH_TIMEOUT(device.commandCount(kSet) >= 1, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(FaderRig::itemValue(pSlider), -40, Patience);
    QCOMPARE(device.value(kKey), QByteArray("-20.0"));
    // One read-back per refused set, nothing more.
    QTRY_COMPARE_WITH_TIMEOUT(device.commandCount(kKey), device.commandCount(kSet), Patience);
    QCOMPARE(client.failureCount(), 0);
    QCOMPARE(device.connectionCount(), 1);
    client.close();
}

// The device refuses the drag's value and the fader reads the device's
// value back while the button is still down on the knob. The release puts
// the knob where it was let go, and its value would go out a second time,
// to be refused again: it goes out once, and the knob shows what the
// device holds.
void TestWSliderDevice::refusedDragSendsItsValueOnce()
{
    DeviceLink link(true);
    link.device.setValue(kKey, "-20.0");
    link.device.setResponse(kSet, SimulatedVdsDevice::Response::refuse());
    QVERIFY(link.open());
    QVERIFY(link.protocol.isSubscribed());

    FaderRig rig;
    WSlider *pSlider = FaderRig::bind(addGainFader(rig, link.protocol));
    showFaderAt(rig, pSlider, link.device, true, -40);
    if (QTest::currentTestFailed())
        return;

    const QPointF at = rig.dragBy(pSlider, 20, -1.0);
    QVERIFY(FaderRig::itemValue(pSlider) > -30);
    QTRY_COMPARE_WITH_TIMEOUT(link.device.commandCount(kSet), 1, DeviceLink::Patience);
    // Refused; read back once.
    QTRY_COMPARE_WITH_TIMEOUT(link.device.commandCount(kKey), 1, DeviceLink::Patience);
    QTRY_COMPARE_WITH_TIMEOUT(FaderRig::itemValue(pSlider), -40, DeviceLink::Patience);

    rig.release(at);
    QTRY_VERIFY(!pSlider->sendDelayTimer()->isActive() && !pSlider->hasPendingValue());
    QVERIFY(link.barrier());
    QCOMPARE(link.device.commandCount(kSet), 1);
    QCOMPARE(link.device.commandCount(kKey), 1);
    QCOMPARE(FaderRig::itemValue(pSlider), -40);
    QTRY_VERIFY(FaderRig::isKnobAtRest(pSlider));
    QCOMPARE(link.device.value(kKey), QByteArray("-20.0"));

    // A later drag is sent as ever.
    rig.release(rig.dragBy(pSlider, 10, -1.0));
    QTRY_COMPARE_WITH_TIMEOUT(link.device.commandCount(kSet), 2, DeviceLink::Patience);
}

// Subscribed, the device reports a value changed elsewhere while a drag's
// value waits for the send delay: the reported value is shown and the
// pending one is not sent over it while the button stays down. Let go
// where it was dragged, the knob's value goes out.
void TestWSliderDevice::reportedValueWinsOverThePendingOne()
{
    DeviceLink link(true);
    link.device.setValue(kKey, "-10.0");
    QVERIFY(link.open());
    QVERIFY(link.protocol.isSubscribed());

    FaderRig rig;
    WSlider *pSlider = FaderRig::bind(addGainFader(rig, link.protocol));
    showFaderAt(rig, pSlider, link.device, true, -20);
    if (QTest::currentTestFailed())
        return;

    const QPointF at = rig.dragBy(pSlider, 15, -1.0);
    const int dragged = FaderRig::itemValue(pSlider);
    QVERIFY(dragged > -20);
    QVERIFY(pSlider->hasPendingValue());
    // The device's report, as its connection hands it on, before the send
    // delay ends.
    link.device.setValue(kKey, "-30.0");
    QByteArray line = link.device.replyLine(kKey);
    line.chop(1);
    QVERIFY(link.protocol.onDataReceived(line, QString()));
    QCOMPARE(FaderRig::itemValue(pSlider), -60);

    QTRY_VERIFY(!pSlider->sendDelayTimer()->isActive() && !pSlider->hasPendingValue());
    QVERIFY(link.barrier());
    QCOMPARE(link.device.commandCount(kSet), 0);
    QCOMPARE(link.device.value(kKey), QByteArray("-30.0"));

    rig.release(at);
    const QByteArray text = FaderRig::strVText(dragged, 0.5f).toLatin1();
    QTRY_COMPARE_WITH_TIMEOUT(link.device.value(kKey), text, DeviceLink::Patience);
    QCOMPARE(link.device.commandCount(kSet), 1);
    QCOMPARE(FaderRig::itemValue(pSlider), dragged);
}

VR_TEST_MAIN(TestWSliderDevice)
#include "tst_wsliderdevice.moc"
