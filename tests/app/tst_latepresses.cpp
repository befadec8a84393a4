#include "VrTest.h"

#include "DemoInWindow.h"
#include "QueuedBarrier.h"
#include "QuickItemSearch.h"
#include "ShownControls.h"
#include "app/MModel.h"
#include "comms/ITcpClient.h"
#include "controls/VModeManager.h"
#include "controls/WWidgetFactory.h"
#include "devices/HChassis.h"
#include "widgets/WDropList.h"
#include "widgets/WLevelButtons.h"

#include <QQuickItem>
#include <QTimer>

namespace {

constexpr int Patience = 15000;

const QByteArray kMusic = "GA\"Music Gain\">1";
const QByteArray kMusicSet = "SA \"Music Gain\">1=";
const QByteArray kSource = "GA\"Music Source\">1";
const QByteArray kSourceSet = "SA \"Music Source\">1=";

ITcpClient *clientOf(const DemoInWindow &demo)
{
    return qobject_cast<ITcpClient *>(demo.processor()->transport());
}

// The device's commands that begin with the prefix, after the first `from`.
QList<QByteArray> commandsSince(const SimulatedVdsDevice &device, qsizetype from, const QByteArray &prefix)
{
    QList<QByteArray> found;
    const QList<QByteArray> texts = device.commandTexts();
    for (qsizetype i = from; i < texts.size(); ++i) {
        if (texts.at(i).startsWith(prefix))
            found.append(texts.at(i));
    }
    return found;
}

// Every text a property of the item showed, in order, repeats left out.
class PropertyHistory : public QObject
{
    Q_OBJECT

public:
    PropertyHistory(QQuickItem *pItem, const char *name)
        : m_pItem(pItem)
        , m_name(name)
    {
        const int index = pItem->metaObject()->indexOfProperty(name);
        const QMetaMethod notify = pItem->metaObject()->property(index).notifySignal();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfMethod("record()"));
        connect(pItem, notify, this, slot);
        record();
    }
    Q_INVOKABLE void record()
    {
        const QString text = m_pItem->property(m_name).toString();
        if (texts.isEmpty() || texts.last() != text)
            texts.append(text);
    }
    QStringList texts;

private:
    QQuickItem *m_pItem;
    const char *m_name;
};

} // namespace

// A processor that answers late, 150 ms to 1.5 s after each command, in
// poll mode and subscribed: the operator's presses and picks are not undone
// by answers to questions asked before them, nor by the device's reports of
// earlier steps; each press of a level button steps from the last.
class TestLatePresses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void cleanup() { VModeManager::destroyInstance(); }
    void levelPressesStepFromTheLast_data() { rows(); }
    void levelPressesStepFromTheLast();
    void pickIsNotUndone_data() { rows(); }
    void pickIsNotUndone();

private:
    static void rows()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("subscribe");
        for (const bool subscribe : {false, true}) {
            for (const int delayMs : {150, 800, 1500}) {
                QTest::addRow("%s, %d ms late", subscribe ? "subscribed" : "polled", delayMs)
                    << delayMs << subscribe;
            }
        }
    }
};

// Four presses of "+" on the music level's buttons, 0.35 s apart, as the
// operator's hand makes them: four sets, each one step above the last, and
// the level shown never steps back.
void TestLatePresses::levelPressesStepFromTheLast()
{
    QFETCH(int, delayMs);
    QFETCH(bool, subscribe);
    DemoInWindow demo(subscribe);
    demo.device.setReplyDelay(delayMs);
    demo.device.setValue(kMusic, "-10.0");
    QVERIFY(demo.start());
    QVERIFY(demo.model()->followLink(QStringLiteral("..\\Buttons\\Buttons")));
    WLevelButtons *pMusic = shownWidget<WLevelButtons>(*demo.model(), QStringLiteral("Music Level"));
    QVERIFY(pMusic);
    QTRY_VERIFY_WITH_TIMEOUT(pMusic->itemProperty("valueText").toString() == QLatin1String("-10.0")
                                 && !pMusic->isInputBlocked(),
                             Patience);
    if (subscribe)
        QTRY_VERIFY_WITH_TIMEOUT(demo.device.subscriptions().contains(kMusic), Patience);

    PropertyHistory shown(pMusic->item(), "valueText");
    QQuickItem *pUp = findQuickItem(pMusic->item(), QStringLiteral("upButton"));
    QVERIFY(pUp);
    const qsizetype before = demo.device.commandTexts().size();
    int presses = 0;
    QTimer hand;
    hand.setInterval(350);
    QObject::connect(&hand, &QTimer::timeout, &hand, [&]() {
        demo.click(pUp);
        if (++presses == 4)
            hand.stop();
    });
    hand.start();
    QTRY_VERIFY_WITH_TIMEOUT(!hand.isActive(), Patience);

    QTRY_COMPARE_WITH_TIMEOUT(demo.device.value(kMusic), QByteArray("-8.0"), Patience);
    QVERIFY(queuedAllReached(*clientOf(demo), demo.device, Patience));
    QCOMPARE(commandsSince(demo.device, before, kMusicSet),
             (QList<QByteArray>{kMusicSet + "-9.5", kMusicSet + "-9.0", kMusicSet + "-8.5",
                                kMusicSet + "-8.0"}));
    // Read back, the device's value is the operator's last.
    QTRY_COMPARE_WITH_TIMEOUT(pMusic->transform()->replyText(), QStringLiteral("-8.0"), Patience);
    QCOMPARE(pMusic->itemProperty("valueText").toString(), QStringLiteral("-8.0"));
    qDebug() << shown.texts;
    QCOMPARE(shown.texts, (QStringList{"-10.0", "-9.5", "-9.0", "-8.5", "-8.0"}));
}

// A pick from the music source's list stays shown: the answer to a poll
// asked before it does not bring the old entry back.
void TestLatePresses::pickIsNotUndone()
{
    QFETCH(int, delayMs);
    QFETCH(bool, subscribe);
    DemoInWindow demo(subscribe);
    demo.device.setReplyDelay(delayMs);
    demo.device.setValue(kSource, "1");
    QVERIFY(demo.start());
    QVERIFY(demo.model()->followLink(QStringLiteral("..\\Lists\\Choices")));
    WDropList *pList = shownWidget<WDropList>(*demo.model(), QStringLiteral("Music Source"));
    QVERIFY(pList);
    QTRY_VERIFY_WITH_TIMEOUT(pList->itemProperty("currentText").toString() == QLatin1String("Radio")
                                 && !pList->isInputBlocked(),
                             Patience);
    if (subscribe)
        QTRY_VERIFY_WITH_TIMEOUT(demo.device.subscriptions().contains(kSource), Patience);
    // Polled: a question of the list on its way when the pick is made.
    const int asked = demo.device.commandCount(kSource);
    QTRY_VERIFY_WITH_TIMEOUT(subscribe || demo.device.commandCount(kSource) > asked, Patience);

    PropertyHistory shown(pList->item(), "currentText");
    const qsizetype before = demo.device.commandTexts().size();
    demo.click(findQuickItem(pList->item(), QStringLiteral("opener")));
    QQuickItem *pPopup = qobject_cast<QQuickItem *>(pList->popup());
    QVERIFY(pPopup);
    QQuickItem *pEntry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pEntry = findQuickItem(pPopup, QStringLiteral("entry2"))), Patience);
    demo.click(pEntry);
    QTRY_COMPARE_WITH_TIMEOUT(demo.device.value(kSource), QByteArray("3"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(pList->transform()->replyText(), QStringLiteral("3"), Patience);
    // The device's own answers after the pick.
    const int answered = demo.device.commandCount(kSource);
    QTRY_VERIFY_WITH_TIMEOUT(subscribe || demo.device.commandCount(kSource) >= answered + 2, Patience);
    QCOMPARE(commandsSince(demo.device, before, kSourceSet), QList<QByteArray>{kSourceSet + "3"});
    QCOMPARE(shown.texts, (QStringList{"Radio", "Laptop Input"}));
}

VR_TEST_MAIN(TestLatePresses)
#include "tst_latepresses.moc"
