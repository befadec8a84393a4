/*
 * Tests the level-buttons widget, a "LevelButtons" control of type "levelbutton" with up and down
 * step buttons. Each test builds its own ButtonRig, adds the control through addLevels with a set
 * of range leaves, and binds it, either to the rig's own protocol, which records sends, or to a
 * DeviceLink with a simulated device. The tests then write the item's properties, click or hold
 * its buttons, or feed device replies. They check the item's step value, its valueText and what
 * was sent. The item counts in steps, not device units: with a 0.5 dB step, item value 10 is 5.0
 * dB.
 */
#include "VrTest.h"

#include "ButtonRig.h"
#include "DeviceLink.h"
#include "InterfaceQml.h"
#include "comms/TTransform.h"
#include "devices/HDXRLink.h"
#include "project/SkinLoader.h"
#include "project/XmlWriter.h"
#include "widgets/WLevelButtons.h"

#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QQmlContext>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QXmlStreamReader>

namespace {

// Timeout in milliseconds for every wait and every QTRY in the file.
constexpr int Patience = 5000;
// Node properties of a Gain block labelled "Music Gain": the device keys ("GA\"Music Gain\">1")
// and the *LABEL* marker both come from this label.
const QStringList kMusicGain = {QStringLiteral("title=Gain"), QStringLiteral("label=Music Gain")};
// -60 to 12 dB in 0.5 dB steps. The item works in steps, so its range is -120 to 24 (-60 / 0.5 and
// 12 / 0.5), as shippedItem checks.
const Leaves kGainRange = {{"index1", "1"}, {"minimum", "-60"}, {"maximum", "12"}, {"step", "0.5"},
                           {"units", "dB"}, {"format", "nn.n"}, {"transform", "strV"}};
// 0 to 10 in steps of 1, with no units, so the item's step values and the device values are the
// same numbers.
const Leaves kTenSteps = {{"index1", "1"}, {"minimum", "0"}, {"maximum", "10"}, {"step", "1"},
                          {"format", "nn.n"}, {"transform", "strV"}};

// The range leaves go under a "range" element. A height of 150 is put before the caller's leaves.
// The name defaults to "Level", which textMarkers varies to pick a link's side.
CControl *addLevels(ButtonRig &rig, HNode *pNode, const Leaves &range, const Leaves &leaves = {},
                    const QString &name = QStringLiteral("Level"))
{
    return rig.addControl(QStringLiteral("LevelButtons"), QStringLiteral("levelbutton"), pNode,
                          QStringLiteral("range"), range, Leaves{{"height", "150"}} + leaves, name);
}

// Looks the button up by object name among the item's children. Returns null while the widget has
// no item, so callers can QVERIFY the result.
QQuickItem *stepButton(const WLevelButtons *pLevels, const char *name)
{
    return pLevels->item() ? pLevels->item()->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

// The item's step count, not the device value: with kGainRange, 7 here means 3.5 dB.
int itemValue(const WLevelButtons *pLevels)
{
    return pLevels->itemProperty("value").toInt();
}

} // namespace

// Hands each change of the item's value to the native side as a step, as a
// change handler in the item would.
class StepReporter : public QObject
{
    Q_OBJECT

public:
    // SIGNAL and SLOT are string-based, so the item's valueChanged is resolved at run time on
    // whatever item the widget holds.
    explicit StepReporter(WLevelButtons *pLevels)
        : m_pLevels(pLevels)
    {
        connect(pLevels->item(), SIGNAL(valueChanged()), this, SLOT(report()));
    }

public slots:
    // Passes the item's current value to outputValue, the same entry a step by the operator takes.
    // A reply written into the item therefore comes straight back as a step, and
    // deviceValueMovesTheItemOnly checks that no set results.
    void report() { m_pLevels->outputValue(itemValue(m_pLevels)); }

private:
    WLevelButtons *m_pLevels;
};

// The times, since it was made, at which a signal of the item came.
class ChangeClock : public QObject
{
    Q_OBJECT

public:
    // The clock starts before the connection is made, so every recorded time counts from
    // construction and no signal can arrive first.
    ChangeClock(QObject *pSource, const char *signal)
    {
        m_clock.start();
        connect(pSource, signal, this, SLOT(record()));
    }

    // Arrival times in order. Tests read the gaps between neighbours, not the absolute values.
    QList<qint64> times;

public slots:
    void record() { times.append(m_clock.elapsed()); }

private:
    QElapsedTimer m_clock;
};

// Each test makes its own ButtonRig and widget, so no item, protocol or send list carries over
// from one test to the next.
class TestWLevelButtons : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test adds a control.
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void shippedItem();
    void valueText_data();
    void valueText();
    void replyClampedToTheRange_data();
    void replyClampedToTheRange();
    void everyStepIsSentAtOnce();
    void limitIsSentAgain();
    void stepsNearTheLimits_data();
    void stepsNearTheLimits();
    void flashAndHoldRepeat();
    void timersRunTheirOwnIntervals();
    void twoQuickClicksReachTheDevice();
    void deviceValueMovesTheItemOnly();
    void attributes();
    void signsStayVisibleOnTheCanvas_data();
    void signsStayVisibleOnTheCanvas();
    void savedAndReadBack();
    void textMarkers_data();
    void textMarkers();
    void typeNames();
};

void TestWLevelButtons::shippedItem()
{
    // Any warning raised while the item loads or binds fails the test, not just a missing
    // property.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    ButtonRig rig;
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, rig.addBlock(kMusicGain), kGainRange));
    QVERIFY(pLevels && pLevels->item());
    for (const char *name : {"value", "minimumValue", "maximumValue", "knobColor", "hasBorder",
                             "isCircularEnabled", "text", "valueText"})
        QVERIFY2(pLevels->item()->metaObject()->indexOfProperty(name) >= 0, name);
    QVERIFY(stepButton(pLevels, "upButton"));
    QVERIFY(stepButton(pLevels, "downButton"));
    // -60 dB / 0.5 dB per step = -120 steps; likewise 12 / 0.5 = 24.
    QCOMPARE(pLevels->itemProperty("minimumValue").toDouble(), -120.0);
    QCOMPARE(pLevels->itemProperty("maximumValue").toDouble(), 24.0);
}

void TestWLevelButtons::valueText_data()
{
    QTest::addColumn<Leaves>("range");
    // The item's step value handed to valueText; "number" is the value it yields.
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    // 10 steps × 0.5 dB = 5.0, shown with one decimal as the format "nn.n" asks.
    QTest::newRow("half dB steps") << kGainRange << 10.0 << "5.0" << 5.0;
    // -121 steps is below the item's minimum of -120, yet it gives -60.5: valueText converts the
    // number without clamping it.
    QTest::newRow("negative") << kGainRange << -121.0 << "-60.5" << -60.5;
    QTest::newRow("whole steps") << kTenSteps << 10.0 << "10.0" << 10.0;
    const Leaves percent = {{"index1", "1"}, {"minimum", "0"}, {"maximum", "100"}, {"step", "1"},
                            {"units", "pct"}, {"transform", "strV"}};
    // With units "pct" and no format, the text is a whole percentage of the range: (25 - 0) / (100
    // - 0) = 25%.
    QTest::newRow("percent") << percent << 25.0 << "25%" << 25.0;
    const Leaves offset = {{"index1", "1"}, {"minimum", "20"}, {"maximum", "60"}, {"step", "1"},
                           {"units", "pct"}, {"transform", "strV"}};
    // The share is taken from the minimum: (30 - 20) / (60 - 20) = 25%, not 30%.
    QTest::newRow("percent of an offset range") << offset << 30.0 << "25%" << 25.0;
    // A range of one value has no share to show: never a division by zero.
    const Leaves single = {{"index1", "1"}, {"minimum", "50"}, {"maximum", "50"}, {"step", "1"},
                           {"units", "pct"}, {"transform", "strV"}};
    QTest::newRow("percent, one value") << single << 50.0 << "0%" << 0.0;
}

void TestWLevelButtons::valueText()
{
    QFETCH(Leaves, range);
    QFETCH(double, position);
    QFETCH(QString, text);
    QFETCH(double, number);

    ButtonRig rig;
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, rig.addBlock(kMusicGain), range));
    QVERIFY(pLevels);
    // The call returns the number, and the check on the next line shows that it also writes the
    // text into the item.
    QCOMPARE(pLevels->valueText(position), number);
    QCOMPARE(pLevels->itemProperty("valueText").toString(), text);
}

void TestWLevelButtons::replyClampedToTheRange_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    // 200 lies past the maximum of 100, so the item sits at 100 and shows "100.0".
    QTest::newRow("above") << "200" << 100 << "100.0";
    QTest::newRow("below") << "-5" << 0 << "0.0";
    // Less than one step outside is outside all the same.
    QTest::newRow("half a step above") << "100.5" << 100 << "100.0";
    QTest::newRow("half a step below") << "-0.5" << 0 << "0.0";
    QTest::newRow("inside") << "42" << 42 << "42.0";
}

// A device value shows at its place in the range, or at the nearer limit;
// nothing is sent for it.
void TestWLevelButtons::replyClampedToTheRange()
{
    QFETCH(QString, reply);
    QFETCH(int, value);
    QFETCH(QString, text);

    ButtonRig rig;
    const Leaves range = {{"index1", "1"}, {"minimum", "0"}, {"maximum", "100"}, {"step", "1"},
                          {"format", "nn.n"}, {"transform", "strV"}};
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, rig.addBlock(kMusicGain), range));
    QVERIFY(pLevels);
    // The reply is written straight into the transform, with no device involved. The item takes it
    // at once, since the compares that follow do not wait.
    pLevels->transform()->setReplyText(reply);
    QCOMPARE(itemValue(pLevels), value);
    QCOMPARE(pLevels->itemProperty("valueText").toString(), text);
    // A value that came from the device is never sent back, not even after it has been clamped.
    QVERIFY(rig.protocol.sends.isEmpty());
}

// No send delay, no test for an unchanged value, whatever isSendNeeded says.
void TestWLevelButtons::everyStepIsSentAtOnce()
{
    ButtonRig rig;
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, rig.addBlock(kMusicGain), kGainRange));
    QVERIFY(pLevels);
    // 10 steps × 0.5 = "5.0", sent at once: the send list is read right away, with no wait, and
    // nothing is left pending.
    pLevels->outputValue(10);
    QCOMPARE(rig.protocol.sentTexts(), QStringList{"5.0"});
    QVERIFY(!pLevels->hasPendingValue());
    QCOMPARE(pLevels->value(), 5.0f);
    QCOMPARE(pLevels->itemProperty("valueText").toString(), QStringLiteral("5.0"));
    // The same value again, and then a false isSendNeeded: both are sent anyway, giving "5.0",
    // "5.0", "5.5".
    pLevels->outputValue(10);
    pLevels->setIsSendNeeded(false);
    pLevels->outputValue(11);
    QCOMPARE(rig.protocol.sentTexts(), (QStringList{"5.0", "5.0", "5.5"}));
    QCOMPARE(pLevels->itemProperty("valueText").toString(), QStringLiteral("5.5"));

    // Without a protocol the value is taken, nothing is sent.
    pLevels->setProtocol(nullptr);
    // 12 × 0.5 = 6.0 is taken as the value, and the send count stays at 3.
    pLevels->outputValue(12);
    QCOMPARE(pLevels->value(), 6.0f);
    QCOMPARE(rig.protocol.sends.size(), 3);
}

// "+" at the maximum keeps the value and sends it again; "-" likewise at
// the minimum.
void TestWLevelButtons::limitIsSentAgain()
{
    ButtonRig rig;
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, rig.addBlock(kMusicGain), kTenSteps));
    QVERIFY(pLevels);
    QVERIFY(rig.showWindow());
    // "10.0" becomes 10 steps, the maximum of kTenSteps, and nothing is sent for it.
    pLevels->transform()->setReplyText(QStringLiteral("10.0"));
    QCOMPARE(itemValue(pLevels), 10);
    // "+" at the maximum leaves the value at 10, but "10.0" is still sent, as the only send so
    // far.
    rig.click(ButtonRig::centreOf(stepButton(pLevels, "upButton")));
    QCOMPARE(itemValue(pLevels), 10);
    QCOMPARE(rig.protocol.sentTexts(), QStringList{"10.0"});
    rig.click(ButtonRig::centreOf(stepButton(pLevels, "downButton")));
    QCOMPARE(itemValue(pLevels), 9);
    QCOMPARE(rig.protocol.sentTexts(), (QStringList{"10.0", "9.0"}));

    // Written straight into the item, so the following "-" starts from the minimum.
    pLevels->setItemProperty("value", 0);
    rig.click(ButtonRig::centreOf(stepButton(pLevels, "downButton")));
    QCOMPARE(itemValue(pLevels), 0);
    QCOMPARE(rig.protocol.sentTexts().constLast(), QStringLiteral("0.0"));
}

void TestWLevelButtons::stepsNearTheLimits_data()
{
    QTest::addColumn<Leaves>("range");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("sent");

    // Limits that fall between steps: -60.25 / 0.5 = -120.5 and 12.25 / 0.5 = 24.5. The whole
    // steps inside are -120 and 24, which are -60.0 and 12.0 dB.
    const Leaves between = {{"index1", "1"}, {"minimum", "-60.25"}, {"maximum", "12.25"}, {"step", "0.5"},
                            {"format", "nn.n"}, {"transform", "strV"}};
    QTest::newRow("+ onto the maximum") << kTenSteps << 9 << "upButton" << 10 << "10.0";
    QTest::newRow("+ at the maximum") << kTenSteps << 10 << "upButton" << 10 << "10.0";
    QTest::newRow("- onto the minimum") << kTenSteps << 1 << "downButton" << 0 << "0.0";
    QTest::newRow("- at the minimum") << kTenSteps << 0 << "downButton" << 0 << "0.0";
    // -119 - 1 = -120 steps, sent as -120 × 0.5 = "-60.0".
    QTest::newRow("- onto a negative minimum") << kGainRange << -119 << "downButton" << -120 << "-60.0";
    QTest::newRow("- at a negative minimum") << kGainRange << -120 << "downButton" << -120 << "-60.0";
    // Limits between two steps: the last whole step inside is the limit.
    QTest::newRow("- onto a minimum between steps") << between << -119 << "downButton" << -120 << "-60.0";
    QTest::newRow("- at a minimum between steps") << between << -120 << "downButton" << -120 << "-60.0";
    QTest::newRow("+ at a maximum between steps") << between << 24 << "upButton" << 24 << "12.0";
}

// One click of the item's button beside a limit: the value reaches the
// limit, never passes it, and is sent either way.
void TestWLevelButtons::stepsNearTheLimits()
{
    QFETCH(Leaves, range);
    QFETCH(int, start);
    QFETCH(QString, button);
    QFETCH(int, value);
    QFETCH(QString, sent);

    ButtonRig rig;
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, rig.addBlock(kMusicGain), range));
    QVERIFY(pLevels);
    QVERIFY(rig.showWindow());
    // The start is written into the item, so each row expects exactly one send: the click's.
    pLevels->setItemProperty("value", start);
    // findChild looks up by object name, so the row's QString is turned into a char pointer here.
    rig.click(ButtonRig::centreOf(stepButton(pLevels, button.toLatin1().constData())));
    QCOMPARE(itemValue(pLevels), value);
    QCOMPARE(rig.protocol.sentTexts(), QStringList{sent});
}

// A click lights the button for a moment; held down, it steps on until
// let go.
void TestWLevelButtons::flashAndHoldRepeat()
{
    ButtonRig rig;
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, rig.addBlock(kMusicGain), kGainRange));
    QVERIFY(pLevels);
    QVERIFY(rig.showWindow());
    QQuickItem *pUp = stepButton(pLevels, "upButton");
    // The item starts at 0 once bound, so start is -20, leaving the steps below well clear of the
    // maximum of 24.
    const int start = itemValue(pLevels) - 20;
    pLevels->setItemProperty("value", start);

    rig.click(ButtonRig::centreOf(pUp));
    // Lit at once, read with no wait, and then cleared by the item's own timer.
    QVERIFY(pUp->property("flash").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!pUp->property("flash").toBool(), Patience);
    QCOMPARE(itemValue(pLevels), start + 1);
    QSignalSpy still(pLevels->item(), SIGNAL(valueChanged()));
    // No change for half a second after a single click: a click steps once and nothing repeats.
    QVERIFY(!still.wait(500));

    rig.press(ButtonRig::centreOf(pUp));
    QTRY_VERIFY_WITH_TIMEOUT(itemValue(pLevels) >= start + 4, Patience);
    rig.release(ButtonRig::centreOf(pUp));
    const int held = itemValue(pLevels);
    // held - start also counts the click's step: one send for each step, from the click and from
    // the hold.
    QCOMPARE(rig.protocol.sends.size(), held - start);
    QSignalSpy stopped(pLevels->item(), SIGNAL(valueChanged()));
    // Nothing steps or is sent once the button is let go.
    QVERIFY(!stopped.wait(500));
    QCOMPARE(rig.protocol.sends.size(), held - start);
}

// The item's own timers: a click lights its button for 100 ms, a held
// button steps again every 200 ms. Measured loosely beside each value, so
// that neither runs ten times too fast or too slow.
void TestWLevelButtons::timersRunTheirOwnIntervals()
{
    ButtonRig rig;
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, rig.addBlock(kMusicGain), kGainRange));
    QVERIFY(pLevels);
    QVERIFY(rig.showWindow());
    for (const char *name : {"upButton", "downButton"}) {
        QQuickItem *pButton = stepButton(pLevels, name);
        QVERIFY(pButton);
        // Timers found by object name as children of each button. Each button has its own pair.
        auto *pFlash = pButton->findChild<QObject *>(QStringLiteral("flashTimer"));
        auto *pHold = pButton->findChild<QObject *>(QStringLiteral("holdTimer"));
        QVERIFY2(pFlash && pHold, name);
        QCOMPARE(pFlash->property("interval").toInt(), 100);
        QVERIFY(!pFlash->property("repeat").toBool());
        QCOMPARE(pHold->property("interval").toInt(), 200);
        // Neither timer repeats by itself. The intervals are read from the properties here and
        // measured below.
        QVERIFY(!pHold->property("repeat").toBool());
    }

    QQuickItem *pUp = stepButton(pLevels, "upButton");
    const QPointF centre = ButtonRig::centreOf(pUp);
    // -100 leaves room for several steps up from the minimum of -120 and stays well below 24.
    pLevels->setItemProperty("value", -100);
    ChangeClock flashes(pUp, SIGNAL(flashChanged()));
    rig.click(centre);
    QVERIFY(pUp->property("flash").toBool());
    // Two flashChanged signals: one as it lights, one as it goes dark. The gap between them is the
    // lit time.
    QTRY_COMPARE_WITH_TIMEOUT(flashes.times.size(), 2, Patience);
    const qint64 lit = flashes.times.at(1) - flashes.times.at(0);
    QVERIFY2(lit >= 50 && lit < 900, qPrintable(QStringLiteral("lit for %1 ms").arg(lit)));

    // Held: the first step at once, then one step each interval.
    pLevels->setItemProperty("value", -100);
    ChangeClock steps(pLevels->item(), SIGNAL(valueChanged()));
    rig.press(centre);
    // Read with no wait: the press itself makes the first step, from -100 to -99.
    QCOMPARE(itemValue(pLevels), -99);
    QTRY_VERIFY_WITH_TIMEOUT(steps.times.size() >= 4, Patience);
    rig.release(centre);
    // The gaps between the first four value changes, each around the 200 ms interval.
    for (qsizetype i = 1; i < 4; ++i) {
        const qint64 gap = steps.times.at(i) - steps.times.at(i - 1);
        QVERIFY2(gap >= 100 && gap < 1000, qPrintable(QStringLiteral("steps %1 ms apart").arg(gap)));
    }
}

// Two clicks well within the fader's send delay: two set commands.
void TestWLevelButtons::twoQuickClicksReachTheDevice()
{
    DeviceLink link;
    QVERIFY(link.open());
    // -10.0 dB read through the 0.5 dB step gives -20 steps, which the bound widget shows once the
    // read arrives.
    link.device.setValue("GA\"Music Gain\">1", "-10.0");
    ButtonRig rig;
    HNode *pNode = rig.addBlock(kMusicGain);
    pNode->setProtocol(&link.protocol);
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, pNode, kGainRange));
    QVERIFY(pLevels);
    QVERIFY(rig.showWindow());
    QTRY_COMPARE_WITH_TIMEOUT(itemValue(pLevels), -20, Patience);

    const QPointF up = ButtonRig::centreOf(stepButton(pLevels, "upButton"));
    rig.click(up);
    rig.click(up);
    QTRY_COMPARE_WITH_TIMEOUT(link.sets().size(), 2, Patience);
    // -20 + 1 = -19 steps, sent as -9.5; one more is -18, sent as -9.0. Both reach the device in
    // click order.
    QCOMPARE(link.sets(), (QList<QByteArray>{"SA \"Music Gain\">1=-9.5", "SA \"Music Gain\">1=-9.0"}));
    // The device keeps the last value it was sent.
    QCOMPARE(link.device.value("GA\"Music Gain\">1"), QByteArray("-9.0"));
}

// A value the device reports moves the item and its text and sends
// nothing back.
void TestWLevelButtons::deviceValueMovesTheItemOnly()
{
    DeviceLink link(true);
    QVERIFY(link.open());
    const QByteArray key = "GA\"Music Gain\">1";
    link.device.setValue(key, "-10.0");
    ButtonRig rig;
    HNode *pNode = rig.addBlock(kMusicGain);
    pNode->setProtocol(&link.protocol);
    auto *pLevels = ButtonRig::bind<WLevelButtons>(addLevels(rig, pNode, kGainRange));
    QVERIFY(pLevels);
    QVERIFY(rig.showWindow());
    // The widget's key is the only subscription. Replies pushed after this point reach it without
    // being asked for.
    QTRY_COMPARE_WITH_TIMEOUT(link.device.subscriptions(), QList<QByteArray>{key}, Patience);
    // A step reported from inside the write is not the operator's.
    StepReporter reporter(pLevels);

    link.device.setValue(key, "3.5");
    // 3.5 dB / 0.5 = 7 steps. StepReporter hands that 7 back to outputValue while the reply is
    // being written.
    link.device.push(link.device.replyLine(key));
    QTRY_COMPARE_WITH_TIMEOUT(itemValue(pLevels), 7, Patience);
    QCOMPARE(pLevels->itemProperty("valueText").toString(), QStringLiteral("3.5"));
    // Beyond the range: shown at the limit.
    link.device.setValue(key, "40.0");
    link.device.push(link.device.replyLine(key));
    // 40.0 dB lies past 12 dB, so the item sits at 24 steps and shows "12.0".
    QTRY_COMPARE_WITH_TIMEOUT(itemValue(pLevels), 24, Patience);
    QCOMPARE(pLevels->itemProperty("valueText").toString(), QStringLiteral("12.0"));
    QVERIFY(link.barrier());
    QVERIFY(link.sets().isEmpty());
    // Keeping the echoed step from being sent leaves output enabled for the operator's next step.
    QVERIFY(pLevels->isOutputEnabled());
}

void TestWLevelButtons::attributes()
{
    ButtonRig rig;
    // No node and no range: the widget is built from its leaves alone and is taken unbound from
    // the control's first widget. value(0) gives null when there is none.
    auto *pLevels = qobject_cast<WLevelButtons *>(
        addLevels(rig, nullptr, {}, {{"knobcolor", "#FF8000"}, {"text", "*LABEL*"}, {"hasBorder", "1"},
                                     {"isCircularEnabled", "yes"}, {"xfract", "0.25"}})
            ->widgets()
            .value(0));
    QVERIFY(pLevels);
    QCOMPARE(pLevels->itemProperty("knobColor").value<QColor>(), QColor(0xFF, 0x80, 0x00));
    QCOMPARE(pLevels->itemText(), QStringLiteral("*LABEL*"));
    QVERIFY(pLevels->itemProperty("hasBorder").toBool());
    // "yes" does not turn the property on, while "2" does (checked just below).
    QVERIFY(!pLevels->itemProperty("isCircularEnabled").toBool());
    QCOMPARE(pLevels->xFraction(), 0.25);
    QVERIFY(pLevels->readAttribute(QStringLiteral("isCircularEnabled"), QStringLiteral("2")));
    QVERIFY(pLevels->itemProperty("isCircularEnabled").toBool());
    // orient and rotation are refused by readAttribute, and the rotation angle stays 0.
    QVERIFY(!pLevels->readAttribute(QStringLiteral("orient"), QStringLiteral("vertical")));
    QVERIFY(!pLevels->readAttribute(QStringLiteral("rotation"), QStringLiteral("90")));
    QCOMPARE(pLevels->rotationAngle(), 0.0f);
}

void TestWLevelButtons::signsStayVisibleOnTheCanvas_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("knobAsCanvas");
    QTest::newRow("Light, knob of the canvas colour") << "Light" << true;
    QTest::newRow("Light, knob of its own colour") << "Light" << false;
    QTest::newRow("Dark, knob of the canvas colour") << "Dark" << true;
    QTest::newRow("Dark, knob of its own colour") << "Dark" << false;
}

// The "+" and "-" signs are drawn in the knob colour, unless that is the
// canvas colour, on which they would vanish: then in the accent colour as
// the skin draws a text in it on the canvas.
void TestWLevelButtons::signsStayVisibleOnTheCanvas()
{
    QFETCH(QString, skin);
    QFETCH(bool, knobAsCanvas);
    ButtonRig rig;
    QString errors;
    // The interface object is made and exposed to QML as "intrf" before the skin loads into it, so
    // the item can read the skin's colours from it.
    std::unique_ptr<QObject> pInterface = InterfaceQml::create(rig.engine, &errors);
    QVERIFY2(pInterface, qPrintable(errors));
    rig.engine.rootContext()->setContextProperty(QStringLiteral("intrf"), pInterface.get());
    SkinLoader loader;
    loader.setTarget(pInterface.get());
    QVERIFY(loader.loadSkin(skin));
    const QColor canvas = pInterface->property("canvasColor").value<QColor>();
    // The accent colour that InterfaceQml gives for this canvas with 4.5 passed. It must differ
    // from the canvas for the rows to tell the two cases apart.
    const QColor accent = InterfaceQml::accentOn(pInterface.get(), canvas, 4.5);
    QVERIFY(canvas.isValid() && accent.isValid() && canvas != accent);
    const QColor knob = knobAsCanvas ? canvas : QColor(0xFF, 0x80, 0x00);

    auto *pLevels = ButtonRig::bind<WLevelButtons>(
        addLevels(rig, rig.addBlock(kMusicGain), kGainRange, {{"knobcolor", knob.name()}}));
    QVERIFY(pLevels && pLevels->item());
    QCOMPARE(pLevels->itemProperty("knobColor").value<QColor>(), knob);
    const QColor expected = knobAsCanvas ? accent : knob;
    QStringList signs;
    const QList<QQuickItem *> descendants = pLevels->item()->findChildren<QQuickItem *>();
    for (const QQuickItem *pChild : descendants) {
        const QString text = pChild->property("text").toString();
        // The minus sign is U+2212, not a hyphen. Only text items showing "+" or that sign are
        // counted, and there must be exactly two.
        if (!pChild->inherits("QQuickText") || (text != "+" && text != QStringLiteral("\u2212")))
            continue;
        signs << text;
        QCOMPARE(pChild->property("color").value<QColor>(), expected);
    }
    QCOMPARE(signs.size(), 2);
}

void TestWLevelButtons::savedAndReadBack()
{
    ButtonRig rig;
    const Leaves leaves = {{"id", "3"}, {"knobcolor", "#FF8000"}, {"text", "Volume"}, {"hasBorder", "1"},
                           {"isCircularEnabled", "1"}};
    auto *pSaved = qobject_cast<WLevelButtons *>(addLevels(rig, nullptr, {}, leaves)->widgets().value(0));
    QVERIFY(pSaved);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    XmlWriter writer(&buffer);
    // The attributes are written as one "levelbutton" element with a child element per attribute.
    // Each child is read back below as a name and text pair.
    pSaved->writeAttributes(writer);
    Leaves read;
    QXmlStreamReader reader(buffer.data());
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("levelbutton"));
    while (reader.readNextStartElement())
        read.append({reader.name().toString(), reader.readElementText()});
    // The colour comes back in lower case, "#ff8000", though it was given as "#FF8000".
    for (const auto &leaf : Leaves{{"knobcolor", "#ff8000"}, {"text", "Volume"}, {"hasBorder", "1"},
                                   {"isCircularEnabled", "1"}, {"id", "3"}})
        QVERIFY2(read.contains(leaf), qPrintable(leaf.first));
    for (const auto &leaf : read)
        QVERIFY(leaf.first != QLatin1String("orient") && leaf.first != QLatin1String("rotation"));

    // The leaves read back build a second widget, which must match the first in geometry, text and
    // the circular flag.
    auto *pRead = qobject_cast<WLevelButtons *>(addLevels(rig, nullptr, {}, read)->widgets().value(0));
    QVERIFY(pRead);
    QCOMPARE(pRead->itemGeometry(), pSaved->itemGeometry());
    QCOMPARE(pRead->itemText(), QStringLiteral("Volume"));
    QVERIFY(pRead->itemProperty("isCircularEnabled").toBool());
}

void TestWLevelButtons::textMarkers_data()
{
    QTest::addColumn<int>("node"); // 0 none, 1 block, 2 link card
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // *LABEL* on a block becomes the block's label.
    QTest::newRow("label of a block") << 1 << "Level" << "*LABEL*" << "Music Gain";
    // The 2 in the control name "Out 2" picks label2, "Right", shown after the link's label as
    // "Link-Right". With no number, as in "Out two", nothing is shown.
    QTest::newRow("label of a link") << 2 << "Out 2" << "*LABEL*" << "Link-Right";
    QTest::newRow("label of a link, no number") << 2 << "Out two" << "*LABEL*" << "";
    QTest::newRow("label without a node") << 0 << "Level" << "*LABEL*" << "*LABEL*";
    QTest::newRow("label and word") << 1 << "Level" << "*LABEL* Level" << "Music Gain Level";
    QTest::newRow("title without a node") << 0 << "Out 2" << "*TITLE*" << "Out 2";
    QTest::newRow("title of a link") << 2 << "Out 2" << "*TITLE*" << "Link-Right";
    // *TITLE* is replaced only for a link or when there is no node. On a block it stays as
    // written.
    QTest::newRow("title of a block stays") << 1 << "Level" << "*TITLE*" << "*TITLE*";
    QTest::newRow("other text") << 1 << "Level" << "Gain" << "Gain";
}

void TestWLevelButtons::textMarkers()
{
    QFETCH(int, node);
    QFETCH(QString, controlName);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    ButtonRig rig;
    HNode *pNode = nullptr;
    if (node == 1)
        pNode = rig.addBlock(kMusicGain);
    else if (node == 2)
        pNode = rig.addNode(new HDXRLink, {"title=DXRLink", "label=Link", "label1=Left", "label2=Right"});
    auto *pLevels = ButtonRig::bind<WLevelButtons>(
        addLevels(rig, pNode, kGainRange, {{"text", text}}, controlName));
    QVERIFY(pLevels);
    QCOMPARE(pLevels->itemText(), shown);
    // The value line is filled once bound.
    QCOMPARE(pLevels->itemProperty("valueText").toString(), QStringLiteral("0.0"));
}

void TestWLevelButtons::typeNames()
{
    ButtonRig rig;
    auto *pLevels = qobject_cast<WLevelButtons *>(addLevels(rig, nullptr, {})->widgets().value(0));
    QVERIFY(pLevels);
    // The type name also matches within a longer text, as in "a levelbutton list".
    QVERIFY(pLevels->isType(QStringLiteral("levelbutton")));
    QVERIFY(pLevels->isType(QStringLiteral("a levelbutton list")));
    QVERIFY(!pLevels->isType(QStringLiteral("label")));
    pLevels->setTypeName(QStringLiteral("typeX"));
    // After setTypeName("typeX") the widget answers to "label"; an empty type name stops it
    // answering to "label" again.
    QVERIFY(pLevels->isType(QStringLiteral("label")));
    pLevels->setTypeName(QString());
    QVERIFY(!pLevels->isType(QStringLiteral("label")));
}

VR_TEST_MAIN(TestWLevelButtons)
#include "tst_wlevelbuttons.moc"
