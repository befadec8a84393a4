#include "VrTest.h"

#include "DemoInWindow.h"
#include "QueuedBarrier.h"
#include "QuickItemSearch.h"
#include "ShownControls.h"
#include "app/MModel.h"
#include "comms/ITcpClient.h"
#include "comms/TTransform.h"
#include "controls/VModeManager.h"
#include "controls/WWidgetFactory.h"
#include "devices/HChassis.h"
#include "widgets/WCmdButton.h"
#include "widgets/WLevelButtons.h"
#include "widgets/WSlider.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

namespace {

constexpr int Patience = 10000;

using Response = SimulatedVdsDevice::Response;

const QByteArray kMusic = "GA\"Music Gain\">1";
const QByteArray kMusicSubscription = "SUB \"GA\"Music Gain\">1\"";
const QByteArray kMusicSet = "SA \"Music Gain\">1";
const QString kButtons = QStringLiteral("..\\Buttons\\Buttons");
const QString kLevels = QStringLiteral("..\\Demo\\Levels");

ITcpClient *clientOf(const DemoInWindow &demo)
{
    return qobject_cast<ITcpClient *>(demo.processor()->transport());
}

// A drag of the fader's knob through the window, from its place by `by`
// pixels in steps of three, one step each 30 ms; then let go.
class Hand : public QObject
{
public:
    Hand(DemoInWindow &demo, const WSlider *pFader, qreal by)
        : m_demo(demo)
    {
        const QQuickItem *pKnob = findQuickItem(pFader->item(), QStringLiteral("knob"));
        m_at = pKnob->mapToScene(QPointF(pKnob->width() / 2, pKnob->height() / 2));
        m_steps = int(qAbs(by) / 3.0);
        m_dy = by < 0 ? -3.0 : 3.0;
        m_timer.setInterval(30);
        connect(&m_timer, &QTimer::timeout, this, [this]() { move(); });
    }
    void start()
    {
        m_demo.mouse(QEvent::MouseButtonPress, m_at, Qt::LeftButton);
        m_timer.start();
    }
    bool isMoving() const { return m_timer.isActive(); }

private:
    void move()
    {
        if (m_steps-- <= 0) {
            m_timer.stop();
            m_demo.mouse(QEvent::MouseButtonRelease, m_at, Qt::NoButton);
            return;
        }
        m_at.ry() += m_dy;
        m_demo.mouse(QEvent::MouseMove, m_at, Qt::LeftButton);
    }

    DemoInWindow &m_demo;
    QTimer m_timer;
    QPointF m_at;
    qreal m_dy = 0;
    int m_steps = 0;
};

// Every position a fader's item shows, from now on.
class ValueHistory : public QObject
{
    Q_OBJECT

public:
    explicit ValueHistory(QQuickItem *pItem)
        : m_pItem(pItem)
    {
        connect(pItem, SIGNAL(valueChanged()), this, SLOT(record()));
        record();
    }
    QList<int> values;

private slots:
    void record() { values.append(m_pItem->property("value").toInt()); }

private:
    QQuickItem *m_pItem;
};

} // namespace

// A control that shows or steps from a device value acts only on a value
// its device gave on this connection: until then it takes no input and is
// dimmed, wherever its parameter is shown, while controls whose action does
// not depend on a value stay usable; and after a drag whose reports came
// out of order it shows what the device holds.
class TestDeviceValueInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void cleanup() { VModeManager::destroyInstance(); }
    void neverAnsweredParameterTakesNoInput_data();
    void neverAnsweredParameterTakesNoInput();
    void refusedParameterOnEveryPage_data();
    void refusedParameterOnEveryPage();
    void dragWithReportsOutOfOrder_data();
    void dragWithReportsOutOfOrder();
    void reportInTheWordsOfTheReadBack();
    void deviceChangeRightAfterAPress();
};

void TestDeviceValueInput::neverAnsweredParameterTakesNoInput_data()
{
    QTest::addColumn<bool>("subscribe");
    QTest::newRow("polled") << false;
    QTest::newRow("subscribed") << true;
}

// The music level is never answered, its get nor its subscription: its
// level buttons take no press and send nothing, the command button beside
// them works; once the device answers, the buttons show its value and
// step from it.
void TestDeviceValueInput::neverAnsweredParameterTakesNoInput()
{
    QFETCH(bool, subscribe);
    DemoInWindow demo(subscribe);
    demo.device.setValue(kMusic, "-20.0");
    demo.device.setResponse(kMusic, Response::silent());
    demo.device.setResponse(kMusicSubscription, Response::silent());
    QVERIFY(demo.start());
    QVERIFY(demo.model()->followLink(kButtons));
    WLevelButtons *pMusic = shownWidget<WLevelButtons>(*demo.model(), QStringLiteral("Music Level"));
    WCmdButton *pCommand = shownWidget<WCmdButton>(*demo.model(), QStringLiteral("Command"));
    QVERIFY(pMusic && pCommand);
    // Asked, polled instead once its subscription went unanswered, and
    // left unanswered.
    QTRY_VERIFY_WITH_TIMEOUT(demo.device.commandCount(kMusic) >= 2, Patience);
    QVERIFY(clientOf(demo)->isConnected());
    QVERIFY(pMusic->isInputBlocked());
    QVERIFY(!pMusic->item()->isEnabled());
    QVERIFY(pMusic->item()->opacity() < 0.5);
    QVERIFY(!pCommand->isInputBlocked());
    QVERIFY(pCommand->item()->isEnabled());

    demo.click(findQuickItem(pMusic->item(), QStringLiteral("upButton")));
    QVERIFY(queuedAllReached(*clientOf(demo), demo.device, Patience));
    QCOMPARE(demo.device.commandCount(kMusicSet), 0);

    // The device answers: the buttons show its value and step from it.
    demo.device.clearResponses();
    QTRY_VERIFY_WITH_TIMEOUT(!pMusic->isInputBlocked(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(pMusic->itemProperty("valueText").toString(), QStringLiteral("-20.0"),
                              Patience);
    demo.click(findQuickItem(pMusic->item(), QStringLiteral("upButton")));
    QTRY_COMPARE_WITH_TIMEOUT(demo.device.value(kMusic), QByteArray("-19.5"), Patience);
}

void TestDeviceValueInput::refusedParameterOnEveryPage_data()
{
    QTest::addColumn<bool>("faderFirst");
    QTest::newRow("fader first") << true;
    QTest::newRow("level buttons first") << false;
}

// A device that refuses everything of the music level: whichever page is
// opened first, the fader and the level buttons both take no input and
// send nothing.
void TestDeviceValueInput::refusedParameterOnEveryPage()
{
    QFETCH(bool, faderFirst);
    DemoInWindow demo(true);
    demo.device.setResponse(kMusic, Response::refuse());
    demo.device.setResponse(kMusicSubscription, Response::refuse());
    demo.device.setResponse(kMusicSet, Response::refuse());
    QVERIFY(demo.start());
    const QStringList pages = faderFirst ? QStringList{kLevels, kButtons} : QStringList{kButtons, kLevels};
    for (const QString &page : pages) {
        QVERIFY(demo.model()->followLink(page));
        const bool fader = page == kLevels;
        WWidget *pWidget = fader
            ? static_cast<WWidget *>(shownWidget<WSlider>(*demo.model(), QStringLiteral("Music Level")))
            : shownWidget<WLevelButtons>(*demo.model(), QStringLiteral("Music Level"));
        QVERIFY(pWidget);
        const int asked = demo.device.commandCount(kMusic) + demo.device.commandCount(kMusicSubscription);
        QTRY_VERIFY_WITH_TIMEOUT(demo.device.commandCount(kMusic)
                                         + demo.device.commandCount(kMusicSubscription)
                                     > asked
                                 || pWidget->isInputBlocked(),
                             Patience);
        QTRY_VERIFY_WITH_TIMEOUT(clientOf(demo)->isConnected(), Patience);
        QVERIFY2(pWidget->isInputBlocked(), qPrintable(page));
        if (fader) {
            Hand hand(demo, static_cast<WSlider *>(pWidget), -30);
            hand.start();
            QTRY_VERIFY_WITH_TIMEOUT(!hand.isMoving(), Patience);
        } else {
            demo.click(findQuickItem(pWidget->item(), QStringLiteral("upButton")));
        }
        QVERIFY(queuedAllReached(*clientOf(demo), demo.device, Patience));
        QCOMPARE(demo.device.commandCount(kMusicSet), 0);
    }
}

// Subscribed, the device reports each step of a drag, but holds each
// report back a time of its own, so that they overtake each other: once the
// knob is let go, the fader reads its value once and shows what the device
// holds, the last step.
void TestDeviceValueInput::dragWithReportsOutOfOrder_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::newRow("held up to 1.5 s") << 1500;
    // Longer than the time the reports are read back rather than shown
    // after the last set's answer: each report that comes starts it anew.
    QTest::newRow("held up to 3 s") << 3000;
}

void TestDeviceValueInput::dragWithReportsOutOfOrder()
{
    QFETCH(int, holdMs);
    DemoInWindow demo(true);
    demo.device.setValue(kMusic, "-10.0");
    demo.device.setReportHold(holdMs);
    QVERIFY(demo.start());
    QVERIFY(demo.model()->followLink(kLevels));
    WSlider *pFader = shownWidget<WSlider>(*demo.model(), QStringLiteral("Music Level"));
    QVERIFY(pFader);
    QTRY_VERIFY_WITH_TIMEOUT(demo.device.subscriptions().contains(kMusic), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(pFader->itemProperty("value").toInt() == -20 && !pFader->isInputBlocked(),
                             Patience);

    Hand hand(demo, pFader, -90);
    hand.start();
    QTRY_VERIFY_WITH_TIMEOUT(!hand.isMoving(), Patience);
    // From the release on, every position the knob shows.
    ValueHistory history(pFader->item());
    QVERIFY(queuedAllReached(*clientOf(demo), demo.device, Patience));
    const QByteArray held = demo.device.value(kMusic);
    QVERIFY(held != "-10.0");
    // Every report held back has gone out, and the fader shows the value
    // the device holds, in slider units of 0.5 dB.
    const int expected = int(held.toDouble() * 2);
    const qint64 lastSet = demo.device.commandTimes(kMusicSet).back();
    QTRY_VERIFY_WITH_TIMEOUT(demo.device.elapsedMs() > lastSet + holdMs + 100, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(pFader->itemProperty("value").toInt(), expected, Patience);
    QCOMPARE(pFader->transform()->replyText(), QString::fromLatin1(held));
    // Once shown, the device's value is not replaced by an older step's.
    const QList<int> positions = history.values;
    const qsizetype first = positions.indexOf(expected);
    QVERIFY(first >= 0);
    QVERIFY2(positions.mid(first).count(expected) == positions.size() - first,
             qPrintable(QStringLiteral("shown after the release: %1").arg(
                 [&] { QStringList l; for (int v : positions) l << QString::number(v); return l.join(' '); }())));
}

// Subscribed, a press is read back once it rests; a report of the step
// before it, sent just before the device answers the read-back, reads as
// the read-back's answer. The level shown never goes back to that step.
void TestDeviceValueInput::reportInTheWordsOfTheReadBack()
{
    DemoInWindow demo(true);
    demo.device.setValue(kMusic, "-10.0");
    QVERIFY(demo.start());
    QVERIFY(demo.model()->followLink(kButtons));
    WLevelButtons *pMusic = shownWidget<WLevelButtons>(*demo.model(), QStringLiteral("Music Level"));
    QVERIFY(pMusic);
    QTRY_VERIFY_WITH_TIMEOUT(demo.device.subscriptions().contains(kMusic), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(pMusic->itemProperty("valueText").toString() == QLatin1String("-10.0")
                                 && !pMusic->isInputBlocked(),
                             Patience);
    // The read-back is answered late; the old step is reported first.
    demo.device.setResponse(kMusic, Response::answerLate(kMusic + "=-9.5\r", 300));
    bool reported = false;
    QObject::connect(&demo.device, &SimulatedVdsDevice::commandReceived, &demo.device,
                     [&demo, &reported](const QByteArray &text) {
                         if (text != kMusic || reported)
                             return;
                         reported = true;
                         demo.device.push(kMusic + "=-10.0\r");
                     });
    QSignalSpy shown(pMusic->item(), SIGNAL(valueTextChanged()));
    const int asked = demo.device.commandCount(kMusic);
    demo.click(findQuickItem(pMusic->item(), QStringLiteral("upButton")));
    QTRY_COMPARE_WITH_TIMEOUT(demo.device.value(kMusic), QByteArray("-9.5"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(demo.device.commandCount(kMusic) >= asked + 2, Patience);
    QVERIFY(queuedAllReached(*clientOf(demo), demo.device, Patience));
    QTRY_COMPARE_WITH_TIMEOUT(pMusic->transform()->replyText(), QStringLiteral("-9.5"), Patience);
    QCOMPARE(pMusic->itemProperty("valueText").toString(), QStringLiteral("-9.5"));
    // Shown once: the press.
    QCOMPARE(shown.size(), 1);
}

// Subscribed, the device changes the level by itself right after the
// operator's press was read back, while the reports of the press may still
// come: the change is shown, read back, not left for the next change.
void TestDeviceValueInput::deviceChangeRightAfterAPress()
{
    DemoInWindow demo(true);
    demo.device.setValue(kMusic, "-10.0");
    QVERIFY(demo.start());
    QVERIFY(demo.model()->followLink(kButtons));
    WLevelButtons *pMusic = shownWidget<WLevelButtons>(*demo.model(), QStringLiteral("Music Level"));
    QVERIFY(pMusic);
    QTRY_VERIFY_WITH_TIMEOUT(demo.device.subscriptions().contains(kMusic), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(!pMusic->isInputBlocked(), Patience);
    const int asked = demo.device.commandCount(kMusic);
    demo.click(findQuickItem(pMusic->item(), QStringLiteral("upButton")));
    // Read back once at rest.
    QTRY_VERIFY_WITH_TIMEOUT(demo.device.commandCount(kMusic) > asked, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(pMusic->transform()->replyText(), QStringLiteral("-9.5"), Patience);
    demo.device.setValue(kMusic, "-30.0");
    demo.device.push(demo.device.replyLine(kMusic));
    QTRY_COMPARE_WITH_TIMEOUT(pMusic->itemProperty("valueText").toString(), QStringLiteral("-30.0"),
                              Patience);
}

VR_TEST_MAIN(TestDeviceValueInput)
#include "tst_devicevalueinput.moc"
