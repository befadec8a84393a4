#include "VrTest.h"

#include "DemoAtPorts.h"
#include "DemoInWindow.h"
#include "ModelFixture.h"
#include "QuickItemSearch.h"
#include "ShownControls.h"
#include "SimulatedVdsDevice.h"
#include "SimulatedVdsRoomCombiner.h"
#include "SimulatedVdsTelephone.h"
#include "app/MModel.h"
#include "comms/ITcpClient.h"
#include "comms/PProtocol.h"
#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "controls/VModeManager.h"
#include "controls/WWidgetFactory.h"
#include "devices/HChassis.h"
#include "devices/HRoot.h"
#include "roomcombine/WComboSelection.h"
#include "roomcombine/WRoomSelection.h"
#include "widgets/WDialer.h"
#include "widgets/WDropList.h"

#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// For what the devices do: a connection, a loss, an answer.
constexpr int Patience = 10000;
// For what a widget does in the turn in which its device's connection is
// reported made or lost.
constexpr int TurnPatience = 1000;

// How the operator works a widget, and what of it shows the result.
enum class Family {
    Button,       // a click; "checked"
    LevelButtons, // a click on "+"; "valueText"
    Fader,        // a drag of the knob; "value"
    DropList,     // a click, then an entry of the pop-up; "currentText"
    TextLink,     // a click; "current", and its flash
    CmdButton,    // a press; its flash
    Dialer,       // a digit key; the display, and the call state
    Room,         // a click inside the outline; its colour
    Selector,     // a click on the second swatch; the selected combination
};

// A text link and a command button on the processor, which the demo does
// not have, added to its "Lists" panel beside the music source's list.
const QByteArray kExtraControls = R"(
<Control name="Laptop Link" type="TextLink">
	<block>Music Source</block>
	<nodeID>6</nodeID>
	<nodeCategory>Blocks</nodeCategory>
	<connection>Chassis|||1</connection>
	<id>22101</id>
	<Property name="widget">
		<textlink>
			<x>360</x>
			<y>260</y>
			<width>200</width>
			<height>36</height>
			<z>1</z>
			<text>Laptop</text>
			<paramidx>3</paramidx>
		</textlink>
	</Property>
	<Property name="attributes">
		<list>
			<index1>1</index1>
			<transform>bin8</transform>
		</list>
	</Property>
</Control>
<Control name="Source Command" type="CmdButton">
	<block>Music Source</block>
	<nodeID>6</nodeID>
	<nodeCategory>Blocks</nodeCategory>
	<connection>Chassis|||1</connection>
	<id>22102</id>
	<Property name="widget">
		<cmdbutton>
			<x>360</x>
			<y>320</y>
			<width>120</width>
			<height>44</height>
			<z>1</z>
			<title>Next</title>
			<command>NEXT</command>
		</cmdbutton>
	</Property>
	<Property name="attributes" />
</Control>
)";

void addExtraControls(QByteArray &panels)
{
    // Before the "Lists" panel's link home, the last of its controls.
    const qsizetype id = panels.indexOf("<id>22007</id>");
    const qsizetype at = id < 0 ? -1 : panels.lastIndexOf("<Control ", id);
    if (at >= 0)
        panels.insert(at, kExtraControls);
}

QQuickItem *childNamed(const WWidget *pWidget, const QString &name)
{
    return findQuickItem(pWidget->item(), name);
}

// What the widget shows of the device's value, and of the operator's last
// input.
QString shown(Family family, const WWidget *pWidget)
{
    switch (family) {
    case Family::Button:
        return pWidget->itemProperty("checked").toBool() ? QStringLiteral("on") : QStringLiteral("off");
    case Family::LevelButtons:
        return pWidget->itemProperty("valueText").toString();
    case Family::Fader:
        return QString::number(pWidget->itemProperty("value").toInt());
    case Family::DropList:
        return pWidget->itemProperty("currentText").toString();
    case Family::TextLink:
        return QString::number(pWidget->itemProperty("current").toInt())
            + (pWidget->itemProperty("flash").toBool() ? QStringLiteral(" lit") : QString());
    case Family::CmdButton:
        return pWidget->itemProperty("flash").toBool() ? QStringLiteral("lit") : QStringLiteral("dark");
    case Family::Dialer: {
        const auto *pDialer = qobject_cast<const WDialer *>(pWidget);
        return pDialer->displayText() + QLatin1Char('/') + QString::number(pDialer->dialerState());
    }
    case Family::Room:
        return qobject_cast<const WRoomSelection *>(pWidget)->fillColor();
    case Family::Selector:
        return QString::number(qobject_cast<const WComboSelection *>(pWidget)->selectedIndex());
    }
    return QString();
}

// The operator's input, through the window.
void operate(Family family, WWidget *pWidget, DemoInWindow &demo)
{
    QQuickItem *pItem = pWidget->item();
    switch (family) {
    case Family::Button:
    case Family::TextLink:
    case Family::CmdButton:
    case Family::Room:
        demo.click(pItem);
        break;
    case Family::LevelButtons:
        demo.click(childNamed(pWidget, QStringLiteral("upButton")));
        break;
    case Family::Fader: {
        const QQuickItem *pKnob = childNamed(pWidget, QStringLiteral("knob"));
        QVERIFY(pKnob);
        QPointF at = pKnob->mapToScene(QPointF(pKnob->width() / 2, pKnob->height() / 2));
        demo.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        for (int i = 0; i < 10; ++i) {
            at.ry() -= 3.0;
            demo.mouse(QEvent::MouseMove, at, Qt::LeftButton);
        }
        demo.mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        break;
    }
    case Family::DropList: {
        demo.click(childNamed(pWidget, QStringLiteral("opener")));
        // A list that opened is offered a choice.
        QObject *pPopup = qobject_cast<WDropList *>(pWidget)->popup();
        if (!pPopup)
            break;
        QQuickItem *pEntry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (pEntry = findQuickItem(qobject_cast<QQuickItem *>(pPopup), QStringLiteral("entry4"))), Patience);
        demo.click(pEntry);
        break;
    }
    case Family::Dialer:
        demo.click(childNamed(pWidget, QStringLiteral("key_5")));
        break;
    case Family::Selector:
        demo.click(childNamed(pWidget, QStringLiteral("swatch1")));
        break;
    }
}

// The device's value changes while the processor is away, as at its own
// front panel.
void changeAtDevice(Family family, DemoInWindow &demo, const QByteArray &key, const QByteArray &value)
{
    if (family == Family::Dialer)
        demo.telephone.setState(value);
    else if (family == Family::Room)
        demo.combiner.setCombinations(1, {{1, 2}});
    else if (!key.isEmpty())
        demo.device.setValue(key, value);
}

} // namespace

Q_DECLARE_METATYPE(Family)

// Every widget that sends to the processor, on the demo's panels, while
// the processor is away: it takes no input (a press, a drag or a choice
// changes nothing on screen and sends nothing) and looks unavailable, or
// keeps the look in which it shows the outage itself; once the processor
// is back it takes input again and shows the device's value.
class TestOfflineInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void cleanup() { VModeManager::destroyInstance(); }
    void inputWhileTheDeviceIsAway_data();
    void inputWhileTheDeviceIsAway();
    void listOpenWhenTheDeviceGoes();
};

void TestOfflineInput::inputWhileTheDeviceIsAway_data()
{
    QTest::addColumn<Family>("family");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("control");
    // The device's value that the widget shows, the prefix of the commands
    // that would carry the input, and the value the device takes while
    // the processor is away.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("awayValue");
    // What the widget shows once the processor is back; empty: it takes
    // input again, and shows that input.
    QTest::addColumn<QString>("shownBack");

    const QString buttons = QStringLiteral("..\\Buttons\\Buttons");
    const QString lists = QStringLiteral("..\\Lists\\Choices");
    const QString rooms = QStringLiteral("..\\Rooms\\Rooms");
    QTest::newRow("mute button") << Family::Button << buttons << "Mic Mute"
                                 << QByteArray("GA\"Mic Gain\">2") << QByteArray("SA \"Mic Gain\">2")
                                 << QByteArray("1") << "on";
    QTest::newRow("level buttons") << Family::LevelButtons << buttons << "Music Level"
                                   << QByteArray("GA\"Music Gain\">1") << QByteArray("SA \"Music Gain\">1")
                                   << QByteArray("-30.0") << "-30.0";
    QTest::newRow("fader") << Family::Fader << QStringLiteral("..\\Demo\\Levels") << "Music Level"
                           << QByteArray("GA\"Music Gain\">1") << QByteArray("SA \"Music Gain\">1")
                           << QByteArray("-30.0") << "-60";
    QTest::newRow("drop list") << Family::DropList << lists << "Music Source"
                               << QByteArray("GA\"Music Source\">1") << QByteArray("SA \"Music Source\">1")
                               << QByteArray("3") << "Laptop Input";
    QTest::newRow("text link") << Family::TextLink << lists << "Laptop Link"
                               << QByteArray("GA\"Music Source\">1") << QByteArray("SA \"Music Source\">1")
                               << QByteArray("3") << "3";
    QTest::newRow("command button") << Family::CmdButton << lists << "Source Command"
                                    << QByteArray() << QByteArray("SA ") << QByteArray() << QString();
    QTest::newRow("dialer") << Family::Dialer << QStringLiteral("..\\Telephone\\Telephone") << "Telephone"
                            << QByteArray() << QByteArray("MA \"Tel\"") << QByteArray("INCOMING")
                            << QStringLiteral("/%1").arg(int(WDialer::State_Incoming));
    QTest::newRow("room") << Family::Room << rooms << "North Room" << QByteArray()
                          << QByteArray("SRC") << QByteArray() << "crimson";
    QTest::newRow("combination selector") << Family::Selector << rooms << "Combinations"
                                          << QByteArray() << QByteArray("SRC") << QByteArray() << QString();
}

void TestOfflineInput::inputWhileTheDeviceIsAway()
{
    QFETCH(Family, family);
    QFETCH(QString, panel);
    QFETCH(QString, control);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, awayValue);
    QFETCH(QString, shownBack);

    DemoInWindow demo;
    demo.device.setValue("GA\"Music Gain\">1", "-10.0");
    demo.device.setValue("GA\"Mic Gain\">2", "0");
    demo.device.setValue("GA\"Music Source\">1", "1");
    QVERIFY(demo.start(addExtraControls));
    QVERIFY(demo.model()->followLink(panel));
    WWidget *pWidget = shownWidget(*demo.model(), control);
    QVERIFY2(pWidget && pWidget->item(), qPrintable(control));
    QCOMPARE(pWidget->protocol(), demo.protocol());
    QQuickItem *pItem = pWidget->item();
    QTRY_VERIFY_WITH_TIMEOUT(demo.protocol()->isOnline(), Patience);
    if (!key.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(demo.device.commandCount(key) > 0, Patience);
    // The widget follows the device and takes input.
    QTRY_VERIFY2_WITH_TIMEOUT(pItem->isEnabled(), "not enabled with the device on line", TurnPatience);
    QCOMPARE(pItem->opacity(), 1.0);

    demo.lose();
    QTRY_VERIFY_WITH_TIMEOUT(!demo.protocol()->isOnline(), Patience);
    // Unavailable, and dimmed as a disabled control is.
    QTRY_VERIFY2_WITH_TIMEOUT(!pItem->isEnabled(), "still enabled with the device away", TurnPatience);
    QVERIFY2(pItem->opacity() < 0.5, qPrintable(QString::number(pItem->opacity())));

    // The input changes nothing on screen.
    const int sentBefore = demo.device.commandCount(sent);
    const QString before = shown(family, pWidget);
    operate(family, pWidget, demo);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown(family, pWidget), before);
    // Nor a moment later: a fader's send delay, a pop-up, a room's answer.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCOMPARE(shown(family, pWidget), before);
    }

    // Back, with the value the device took meanwhile: shown, and nothing
    // of the input reached the device.
    changeAtDevice(family, demo, key, awayValue);
    QVERIFY(demo.comeBack());
    QTRY_VERIFY_WITH_TIMEOUT(demo.protocol()->isOnline(), Patience);
    QTRY_VERIFY2_WITH_TIMEOUT(pItem->isEnabled(), "not enabled with the device back", TurnPatience);
    QCOMPARE(pItem->opacity(), 1.0);
    if (!shownBack.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(shown(family, pWidget).section(QLatin1Char('/'), family == Family::Dialer ? 1 : 0),
                                  shownBack.section(QLatin1Char('/'), family == Family::Dialer ? 1 : 0), Patience);
    }
    QCOMPARE(demo.device.commandCount(sent), sentBefore);
    if (!key.isEmpty())
        QCOMPARE(demo.device.value(key), awayValue);

    if (shownBack.isEmpty()) {
        // It takes input again.
        const QString idle = shown(family, pWidget);
        operate(family, pWidget, demo);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(shown(family, pWidget) != idle);
    }
}

// A drop list's entries lie over the canvas, outside the list's own item:
// opened while the processor was there, a choice made in them once it has
// gone is not taken. The list closes, as at a click beside it.
void TestOfflineInput::listOpenWhenTheDeviceGoes()
{
    DemoInWindow demo;
    demo.device.setValue("GA\"Music Source\">1", "1");
    QVERIFY(demo.start(addExtraControls));
    QVERIFY(demo.model()->followLink(QStringLiteral("..\\Lists\\Choices")));
    auto *pList = qobject_cast<WDropList *>(shownWidget(*demo.model(), QStringLiteral("Music Source")));
    QVERIFY(pList);
    QTRY_COMPARE_WITH_TIMEOUT(shown(Family::DropList, pList), QStringLiteral("Radio"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(demo.protocol()->isOnline(), Patience);
    QTRY_VERIFY2_WITH_TIMEOUT(pList->item()->isEnabled(), "not enabled with the device on line", TurnPatience);
    demo.click(childNamed(pList, QStringLiteral("opener")));
    QVERIFY(pList->popup());
    QPointer<QQuickItem> pPopup = qobject_cast<QQuickItem *>(pList->popup());
    QQuickItem *pEntry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pEntry = findQuickItem(pPopup, QStringLiteral("entry4"))), Patience);

    demo.lose();
    QTRY_VERIFY_WITH_TIMEOUT(!demo.protocol()->isOnline(), Patience);
    QTRY_VERIFY2_WITH_TIMEOUT(!pList->item()->isEnabled(), "still enabled with the device away", TurnPatience);
    const int sets = demo.device.commandCount("SA \"Music Source\"");
    demo.click(pEntry);
    QVERIFY(!pList->popup());
    QVERIFY(!pPopup || !pPopup->isVisible());
    QCOMPARE(shown(Family::DropList, pList), QStringLiteral("Radio"));
    QCOMPARE(pList->itemProperty("currentIndex").toInt(), 0);

    // Back: read again, and the device never heard of the choice.
    const int reads = demo.device.commandCount("GA\"Music Source\">1");
    QVERIFY(demo.comeBack());
    QTRY_VERIFY_WITH_TIMEOUT(demo.protocol()->isOnline(), Patience);
    QTRY_VERIFY2_WITH_TIMEOUT(pList->item()->isEnabled(), "not enabled with the device back", TurnPatience);
    QTRY_VERIFY_WITH_TIMEOUT(demo.device.commandCount("GA\"Music Source\">1") > reads, Patience);
    QCOMPARE(shown(Family::DropList, pList), QStringLiteral("Radio"));
    QCOMPARE(demo.device.commandCount("SA \"Music Source\""), sets);
}

VR_TEST_MAIN(TestOfflineInput)
#include "tst_offlineinput.moc"
