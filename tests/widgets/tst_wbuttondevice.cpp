#include "VrTest.h"

#include "ButtonRig.h"
#include "DeviceLink.h"
#include "widgets/WButton.h"

#include <QSignalSpy>

namespace {

constexpr int Patience = 5000;
const QByteArray kMuteKey = "GA\"Music Gain\">2";

// The alternating mute button of "Music Gain" ("F,O,T") on a device where
// it is off, bound through the link's protocol and shown, once it has the
// device's value; null when it could not be.
WButton *addMuteButton(ButtonRig &rig, DeviceLink &link)
{
    link.device.setValue(kMuteKey, "0");
    HNode *pNode = rig.addBlock({"title=Gain", "label=Music Gain"});
    pNode->setProtocol(&link.protocol);
    WButton *pButton = ButtonRig::bind<WButton>(
        rig.addButton(pNode, {{"index1", "2"}, {"set", "F,O,T"}, {"transform", "bin8"}}, {}));
    if (!pButton || !rig.showWindow())
        return nullptr;
    const bool answered = QTest::qWaitFor(
        [pButton]() {
            return pButton->transform()->hasDeviceValue()
                && pButton->transform()->replyText() == QLatin1String("0");
        },
        Patience);
    return answered ? pButton : nullptr;
}

} // namespace

// Buttons bound through the VDS protocol to the simulated device: what
// each action sends for presses and releases of the shipped QML item, and
// how device values show.
class TestWButtonDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void pressesAndReleases_data();
    void pressesAndReleases();
    void deviceValuesAfterTheHoldOff();
    void deviceChangeDuringTheHoldOff_data();
    void deviceChangeDuringTheHoldOff();
    void pressSupersedesAValueHeldBeforeIt();
    void refusedPressShowsTheDeviceValue();
};

void TestWButtonDevice::pressesAndReleases_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QList<QByteArray>>("sets");
    QTest::addColumn<bool>("checked");

    const QByteArray mute = "SA \"Music Gain\">2=";
    const QByteArray logic = "SA \"Logic Out\">1>";
    QTest::newRow("alternating: press") << "alternating" << "mute" << "F,O,T" << "P"
                                        << QList<QByteArray>{mute + "1"} << true;
    QTest::newRow("alternating: two clicks") << "alternating" << "mute" << "F,O,T" << "PRPR"
                                             << QList<QByteArray>{mute + "1", mute + "0"} << false;
    QTest::newRow("sequence") << "sequence" << "mute" << "F,O" << "PR" << QList<QByteArray>{mute + "1", mute + "0"}
                              << false;
    QTest::newRow("sendOthenF") << "sendOthenF" << "mute" << "F,O" << "PR"
                                << QList<QByteArray>{mute + "1", mute + "0"} << false;
    QTest::newRow("sendOthenF, two clicks") << "sendOthenF" << "mute" << "F,O" << "PRPR"
                                            << QList<QByteArray>{mute + "1", mute + "0", mute + "1", mute + "0"}
                                            << false;
    // A logic channel that was off before the press stays lit.
    QTest::newRow("sendOthenF, logic channel") << "sendOthenF" << "logicChannel" << "F,O" << "PR"
                                               << QList<QByteArray>{logic + "3=1", logic + "3=0"} << true;
    QTest::newRow("toggle") << "toggle" << "mute" << "F,O,T" << "PRP" << QList<QByteArray>{mute + "2", mute + "2"}
                            << false;
    // Flipped back once the pulse is over.
    QTest::newRow("pulse") << "pulse" << "mute" << "F,O,T,P" << "PR" << QList<QByteArray>{mute + "3"} << false;
    QTest::newRow("toggle without T") << "toggle" << "mute" << "F,O" << "PR" << QList<QByteArray>{} << false;
    QTest::newRow("pulse without P") << "pulse" << "mute" << "F,O,T" << "PR" << QList<QByteArray>{} << false;
    QTest::newRow("none") << "none" << "mute" << "F,O,T" << "PRPR" << QList<QByteArray>{} << false;
    QTest::newRow("setup menu") << "showSetupMenu" << "mute" << "F,O,T" << "pr" << QList<QByteArray>{} << false;
    QTest::newRow("connection status") << "showConnectionStatus" << "mute" << "F,O,T" << "PR"
                                       << QList<QByteArray>{} << false;
    QTest::newRow("logic channel") << "alternating" << "logicChannel" << "F,O" << "P"
                                   << QList<QByteArray>{logic + "3=1"} << true;
    QTest::newRow("logic set") << "sendOthenF" << "logicSet" << "F,O" << "PR"
                               << QList<QByteArray>{logic + "5=1", logic + "5=0"} << false;
    QTest::newRow("logic reset") << "alternating" << "logicReset" << "F,O" << "P"
                                 << QList<QByteArray>{logic + "6=1"} << true;
}

// Presses and releases of the item ("P", "R"; "p", "r" straight on the
// native side), each checked by the set commands the device receives.
void TestWButtonDevice::pressesAndReleases()
{
    QFETCH(QString, action);
    QFETCH(QString, type);
    QFETCH(QString, set);
    QFETCH(QString, events);
    QFETCH(QList<QByteArray>, sets);
    QFETCH(bool, checked);

    DeviceLink link;
    QVERIFY(link.open());
    ButtonRig rig;
    const bool isLogic = type.startsWith(QLatin1String("logic"));
    HNode *pNode = isLogic ? rig.addBlock({"title=Logic", "label=Logic Out", "index=4"})
                           : rig.addBlock({"title=Gain", "label=Music Gain"});
    pNode->setProtocol(&link.protocol);
    const Leaves list = isLogic ? Leaves{{"index1", "1"}, {"struct", "2"}, {"set", set}, {"transform", "bin8"}}
                                : Leaves{{"index1", "2"}, {"set", set}, {"transform", "bin8"}};
    Leaves leaves = {{"action", action}, {"buttonType", type}};
    if (type == QLatin1String("logicChannel"))
        leaves.append(qMakePair(QStringLiteral("channel"), QStringLiteral("3")));
    // The device holds the button's value, off; a switch takes presses
    // once it has read it.
    PVDSCommands::Command get;
    const auto bindButton = [&]() {
        WButton *pBound = ButtonRig::bind<WButton>(rig.addButton(pNode, list, leaves));
        if (pBound && PVDSCommands::buildGetCommand(pBound->transform(), &get))
            link.device.setValue(get.text.trimmed().toUtf8(), "0");
        return pBound;
    };
    WButton *pButton = bindButton();
    QVERIFY(pButton);
    QVERIFY(rig.showWindow());
    QVERIFY(link.poll(pButton->transform()));
    QTRY_VERIFY_WITH_TIMEOUT(pButton->transform()->hasDeviceValue(), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(!pButton->isInputBlocked(), Patience);
    const QPointF centre = ButtonRig::centreOf(pButton->item());

    for (const QChar event : events) {
        if (event == QLatin1Char('P'))
            rig.press(centre);
        else if (event == QLatin1Char('R'))
            rig.release(centre);
        else if (event == QLatin1Char('p'))
            pButton->outputPressed();
        else
            pButton->outputReleased();
    }
    QTRY_COMPARE_WITH_TIMEOUT(link.sets().size(), sets.size(), Patience);
    // A button that sends nothing passes the wait above at once: only once
    // a get queued after the events has reached the device has it seen
    // every set they made.
    QVERIFY(link.barrier());
    QCOMPARE(link.sets(), sets);
    QTRY_COMPARE_WITH_TIMEOUT(pButton->itemProperty("checked").toBool(), checked, Patience);
}

// A device value is not shown for 5 s after a press (the real interval);
// after that it is. A value above 1 shows as checked, and the next press
// switches off.
void TestWButtonDevice::deviceValuesAfterTheHoldOff()
{
    DeviceLink link;
    QVERIFY(link.open());
    ButtonRig rig;
    WButton *pButton = addMuteButton(rig, link);
    QVERIFY(pButton);
    TTransform *pTransform = pButton->transform();

    rig.click(ButtonRig::centreOf(pButton->item()));
    QTRY_COMPARE_WITH_TIMEOUT(link.device.value(kMuteKey), QByteArray("1"), Patience);
    QVERIFY(pButton->itemProperty("checked").toBool());

    // Switched back at the device meanwhile: not shown yet.
    link.device.setValue(kMuteKey, "0");
    QVERIFY(link.poll(pTransform));
    QTRY_COMPARE_WITH_TIMEOUT(pTransform->replyText(), QStringLiteral("0"), Patience);
    QVERIFY(pButton->isHoldingOff());
    QVERIFY(pButton->itemProperty("checked").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!pButton->isHoldingOff(), WButton::holdOffInterval + Patience);
    QVERIFY(link.poll(pTransform));
    QTRY_VERIFY_WITH_TIMEOUT(!pButton->itemProperty("checked").toBool(), Patience);

    // A value of 2 shows as checked; the next press sends 0.
    link.device.setValue(kMuteKey, "2");
    QVERIFY(link.poll(pTransform));
    QTRY_VERIFY_WITH_TIMEOUT(pButton->itemProperty("checked").toBool(), Patience);
    const int before = link.device.commandCount("SA");
    rig.click(ButtonRig::centreOf(pButton->item()));
    QTRY_COMPARE_WITH_TIMEOUT(link.device.commandCount("SA"), before + 1, Patience);
    QCOMPARE(link.sets().constLast(), QByteArray("SA \"Music Gain\">2=0"));
    QVERIFY(!pButton->itemProperty("checked").toBool());
}

void TestWButtonDevice::deviceChangeDuringTheHoldOff_data()
{
    QTest::addColumn<int>("changeAfterMs");
    QTest::addColumn<bool>("shown");

    QTest::newRow("unmuted 0.3 s after the press") << 300 << false;
    QTest::newRow("unmuted 3 s after the press") << 3000 << false;
    // Only the device's answer to the press itself: the button stays lit.
    QTest::newRow("no change") << -1 << true;
}

// Subscribed, the device reports a change once. One it reports while the
// hold-off runs after a press (unmuted at the device) is not shown then,
// but once the hold-off ends; the next press switches from there.
void TestWButtonDevice::deviceChangeDuringTheHoldOff()
{
    QFETCH(int, changeAfterMs);
    QFETCH(bool, shown);

    DeviceLink link(true);
    QVERIFY(link.open());
    QVERIFY(link.protocol.isSubscribed());
    ButtonRig rig;
    WButton *pButton = addMuteButton(rig, link);
    QVERIFY(pButton);
    TTransform *pTransform = pButton->transform();
    QTRY_VERIFY_WITH_TIMEOUT(link.device.subscriptions().contains(kMuteKey), Patience);

    rig.click(ButtonRig::centreOf(pButton->item()));
    QVERIFY(pButton->itemProperty("checked").toBool());
    // The device reports the press's own value back.
    QTRY_COMPARE_WITH_TIMEOUT(pTransform->replyText(), QStringLiteral("1"), Patience);
    if (changeAfterMs >= 0) {
        QTRY_VERIFY_WITH_TIMEOUT(pButton->holdOffTimer()->remainingTime()
                                     <= WButton::holdOffInterval - changeAfterMs,
                                 changeAfterMs + Patience);
        // Unmuted at the device, as typed into simdevice.
        link.device.setValue(kMuteKey, "0");
        link.device.push(link.device.replyLine(kMuteKey));
        QTRY_COMPARE_WITH_TIMEOUT(pTransform->replyText(), QStringLiteral("0"), Patience);
    }
    QVERIFY(pButton->isHoldingOff());
    QVERIFY(pButton->itemProperty("checked").toBool());

    // The running hold-off starts again at the new length: it ends now
    // instead of after the rest of its 5 s.
    pButton->setHoldOffInterval(0);
    QTRY_VERIFY_WITH_TIMEOUT(!pButton->isHoldingOff(), Patience);
    QCOMPARE(pButton->itemProperty("checked").toBool(), shown);

    rig.click(ButtonRig::centreOf(pButton->item()));
    QTRY_COMPARE_WITH_TIMEOUT(link.sets().size(), 2, Patience);
    QCOMPARE(link.sets().constLast(), QByteArray("SA \"Music Gain\">2=") + (shown ? "0" : "1"));
}

// A value the device reported during the hold-off, before another press
// switched it, is no longer its state: the end of the hold-off leaves the
// second press shown.
void TestWButtonDevice::pressSupersedesAValueHeldBeforeIt()
{
    DeviceLink link;
    QVERIFY(link.open());
    ButtonRig rig;
    WButton *pButton = addMuteButton(rig, link);
    QVERIFY(pButton);
    TTransform *pTransform = pButton->transform();

    const QPointF centre = ButtonRig::centreOf(pButton->item());
    rig.click(centre);
    QTRY_COMPARE_WITH_TIMEOUT(link.device.value(kMuteKey), QByteArray("1"), Patience);
    QVERIFY(link.poll(pTransform));
    QCOMPARE(pTransform->replyText(), QStringLiteral("1"));
    rig.click(centre);
    QTRY_COMPARE_WITH_TIMEOUT(link.device.value(kMuteKey), QByteArray("0"), Patience);
    QVERIFY(pButton->isHoldingOff());
    QVERIFY(!pButton->itemProperty("checked").toBool());

    pButton->setHoldOffInterval(0);
    QTRY_VERIFY_WITH_TIMEOUT(!pButton->isHoldingOff(), Patience);
    QVERIFY(!pButton->itemProperty("checked").toBool());
}

// Subscribed, a set goes out without waiting for its answer. A device that
// refuses it keeps its value and reports no change; the value is read back
// at once, and the button shows it within its 5 s hold-off.
void TestWButtonDevice::refusedPressShowsTheDeviceValue()
{
    DeviceLink link(true);
    QVERIFY(link.open());
    QVERIFY(link.protocol.isSubscribed());
    link.device.setResponse("SA \"Music Gain\">2", SimulatedVdsDevice::Response::refuse());
    ButtonRig rig;
    WButton *pButton = addMuteButton(rig, link);
    QVERIFY(pButton);
    QTRY_VERIFY_WITH_TIMEOUT(link.device.subscriptions().contains(kMuteKey), Patience);
    QVERIFY(!pButton->itemProperty("checked").toBool());

    for (int press = 1; press <= 2; ++press) {
        const int readBacks = link.device.commandCount(kMuteKey);
        QSignalSpy answered(pButton->transform(), &TTransform::replyValueReady);
        rig.click(ButtonRig::centreOf(pButton->item()));
        QVERIFY(pButton->itemProperty("checked").toBool());
        QVERIFY(answered.wait(Patience));
        QCOMPARE(link.device.commandCount(kMuteKey), readBacks + 1);
        QCOMPARE(pButton->transform()->replyText(), QStringLiteral("0"));
        QVERIFY2(!pButton->itemProperty("checked").toBool(), qPrintable(QString::number(press)));
        QCOMPARE(link.device.value(kMuteKey), QByteArray("0"));
        // Off again, so the next press asks for "on" once more.
        QCOMPARE(link.sets(), QList<QByteArray>(press, "SA \"Music Gain\">2=1"));
    }
}

VR_TEST_MAIN(TestWButtonDevice)
#include "tst_wbuttondevice.moc"
