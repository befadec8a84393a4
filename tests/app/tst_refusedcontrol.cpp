#include "VrTest.h"

#include "DemoAtPorts.h"
#include "ModelFixture.h"
#include "ShownControls.h"
#include "SimulatedVdsDevice.h"
#include "app/MModel.h"
#include "comms/IComposite.h"
#include "comms/IInterface.h"
#include "comms/TTransform.h"
#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "controls/WWidgetFactory.h"
#include "widgets/WSlider.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

namespace {

constexpr int Patience = 10000;
constexpr int RunMs = 6000;

using Response = SimulatedVdsDevice::Response;

const QByteArray kMusic = "GA\"Music Gain\">1";

int knobAt(const WSlider *pSlider)
{
    return pSlider->itemProperty("value").toInt();
}

// The knob dragged to the position and let go there, as the item reports
// it: each change of its value in drag mode, then the release.
void dragAndRelease(WSlider *pFader, int position)
{
    pFader->setItemProperty("dragMode", true);
    pFader->setItemProperty("value", position);
    pFader->setIsSendNeeded(true);
    pFader->setItemProperty("dragMode", false);
}

// Shown as a control of a device that is away: dimmed, taking no input.
bool showsNoDeviceValue(const WSlider *pSlider)
{
    const QQuickItem *pItem = pSlider->item();
    return pSlider->isInputBlocked() && pItem && !pItem->isEnabled() && pItem->opacity() < 1.0;
}

} // namespace

// The demo's level panel against a device that refuses everything of one
// fader and answers the other: one connection all along, the indicator
// stays green, and the good fader follows what changes at the device.
class TestRefusedControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void panelKeepsItsConnection_data();
    void panelKeepsItsConnection();
    void refusedValueIsNotShown_data();
    void refusedValueIsNotShown();
};

void TestRefusedControl::panelKeepsItsConnection_data()
{
    QTest::addColumn<bool>("subscribe");
    QTest::newRow("poll mode") << false;
    QTest::newRow("subscribe mode") << true;
}

void TestRefusedControl::panelKeepsItsConnection()
{
    QFETCH(bool, subscribe);
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(subscribe);
    device.setValue(kMusic, "-10.0");
    device.setResponse("GA\"Mic Gain\"", Response::refuse());
    device.setResponse("SA \"Mic Gain\"", Response::refuse());
    device.setResponse("SUB \"GA\"Mic Gain\"", Response::refuse());
    const QString path = writeDemoAtPorts(device.port());
    QVERIFY(!path.isEmpty());

    ModelFixture f;
    f.openConnected(path);
    QVERIFY(f.model->followLink(QStringLiteral("..\\Demo\\Levels")));
    QCOMPARE(f.model->currentPanel()->name(), QStringLiteral("Levels"));
    WSlider *pMusic = shownWidget<WSlider>(*f.model, QStringLiteral("Music Level"));
    WSlider *pMic = shownWidget<WSlider>(*f.model, QStringLiteral("Mic Level"));
    QVERIFY(pMusic && pMic);

    auto indicator = [&]() {
        return f.model->getInterfaceProperty(QStringLiteral("connectInd")).toString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(indicator().endsWith(QStringLiteral("/indicator_grn.png")), Patience);
    if (subscribe) {
        // Subscribed, the device reports the value it holds.
        QTRY_VERIFY_WITH_TIMEOUT(device.subscriptions().contains(kMusic), Patience);
        device.push(device.replyLine(kMusic));
    }
    QTRY_COMPARE_WITH_TIMEOUT(knobAt(pMusic), -20, Patience);
    const int connections = device.connectionCount();
    QStringList indicators;
    connect(f.model.get(), &MModel::changedStatusIndicator, this,
            [&]() { indicators.append(indicator()); });
    QList<QSignalSpy *> losses;
    for (int i = 0; i < f.model->interfaces()->interfaceCount(); ++i) {
        losses.append(new QSignalSpy(f.model->interfaces()->interfaceAt(i),
                                     &IInterface::interfaceStateChanged));
    }
    QSignalSpy musicReplies(pMusic->transform(), &TTransform::replyValueReady);

    // Every period the operator tries the refused fader and someone
    // changes the good one at the device.
    int round = 0;
    double dB = -10.0;
    QTimer changes;
    connect(&changes, &QTimer::timeout, this, [&]() {
        ++round;
        if (subscribe || round % 3 == 0)
            pMic->outputValue(round % 2 ? 8 : -8);
        dB = -30.0 + round;
        device.setValue(kMusic, QByteArray::number(dB, 'f', 1));
        if (subscribe)
            device.push(device.replyLine(kMusic));
    });
    changes.start(400);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= RunMs, 2 * RunMs);
    changes.stop();
    QTRY_COMPARE_WITH_TIMEOUT(knobAt(pMusic), int(2 * dB), Patience);
    QVERIFY2(round >= 5, qPrintable(QString::number(round)));
    // Reported by the device, each change reached the fader. (Polled,
    // the refused fader's sets pause the polling now and then.)
    if (subscribe)
        QVERIFY(musicReplies.size() >= round);

    QCOMPARE(device.connectionCount(), connections);
    for (QSignalSpy *pSpy : std::as_const(losses)) {
        for (const QList<QVariant> &arguments : std::as_const(*pSpy))
            QVERIFY(arguments.first().toBool());
    }
    qDeleteAll(losses);
    for (const QString &shown : std::as_const(indicators))
        QVERIFY2(shown.endsWith(QStringLiteral("/indicator_grn.png")), qPrintable(shown));
    QVERIFY(indicator().endsWith(QStringLiteral("/indicator_grn.png")));
    QVERIFY(device.commandCount("SA \"Mic Gain\"") >= 1);
}

void TestRefusedControl::refusedValueIsNotShown_data()
{
    QTest::addColumn<bool>("subscribe");
    QTest::addColumn<bool>("getRefused");
    QTest::newRow("poll mode, everything refused") << false << true;
    QTest::newRow("subscribe mode, everything refused") << true << true;
    QTest::newRow("poll mode, sets refused") << false << false;
    QTest::newRow("subscribe mode, sets refused") << true << false;
}

// A fader whose value the device refuses to tell shows that it has none,
// as when its device is away, until the device tells it; one whose sets
// alone are refused springs back to the device's value after a drag.
void TestRefusedControl::refusedValueIsNotShown()
{
    QFETCH(bool, subscribe);
    QFETCH(bool, getRefused);
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(subscribe);
    device.setValue(kMusic, "-10.0");
    device.setValue("GA\"Mic Gain\">1", "-6.0");
    device.setResponse("SA \"Music Gain\"", Response::refuse());
    if (getRefused) {
        device.setResponse(kMusic, Response::refuse());
        device.setResponse("SUB \"" + kMusic, Response::refuse());
    }
    const QString path = writeDemoAtPorts(device.port());
    QVERIFY(!path.isEmpty());

    ModelFixture f;
    f.openConnected(path);
    QVERIFY(f.model->followLink(QStringLiteral("..\\Demo\\Levels")));
    WSlider *pMusic = shownWidget<WSlider>(*f.model, QStringLiteral("Music Level"));
    WSlider *pMic = shownWidget<WSlider>(*f.model, QStringLiteral("Mic Level"));
    QVERIFY(pMusic && pMic && pMusic->item());
    // Answered, the other fader shows its device's value as it should.
    QTRY_VERIFY_WITH_TIMEOUT(!pMic->isInputBlocked() && pMic->item()->isEnabled(), Patience);

    if (getRefused) {
        QTRY_VERIFY2_WITH_TIMEOUT(showsNoDeviceValue(pMusic), "the refused fader dimmed", Patience);
        QVERIFY(!pMic->isInputBlocked());
        // The device tells the value again once it is asked anew.
        device.clearResponses();
        device.dropClients();
    } else {
        if (subscribe) {
            QTRY_VERIFY_WITH_TIMEOUT(device.subscriptions().contains(kMusic), Patience);
            device.push(device.replyLine(kMusic));
        }
        QTRY_COMPARE_WITH_TIMEOUT(knobAt(pMusic), -20, Patience);
        const int refusedSets = device.commandCount("SA \"Music Gain\"");
        dragAndRelease(pMusic, 8);
        QTRY_VERIFY_WITH_TIMEOUT(device.commandCount("SA \"Music Gain\"") > refusedSets, Patience);
    }
    QTRY_COMPARE_WITH_TIMEOUT(knobAt(pMusic), -20, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(!pMusic->isInputBlocked(), Patience);
    QVERIFY(pMusic->item()->isEnabled());
    QCOMPARE(pMusic->item()->opacity(), 1.0);
    QCOMPARE(device.value(kMusic), QByteArray("-10.0"));
}

VR_TEST_MAIN(TestRefusedControl)
#include "tst_refusedcontrol.moc"
