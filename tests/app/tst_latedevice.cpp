#include "VrTest.h"

#include "DemoAtPorts.h"
#include "FakeHostProbe.h"
#include "ModelFixture.h"
#include "QueuedBarrier.h"
#include "ShownControls.h"
#include "SimulatedVdsDevice.h"
#include "app/MModel.h"
#include "comms/IComposite.h"
#include "comms/ITcpClient.h"
#include "comms/ITcpClientThread.h"
#include "comms/TTransform.h"
#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "devices/HChassis.h"
#include "devices/HRoot.h"
#include "widgets/WLevelButtons.h"
#include "widgets/WSlider.h"

#include <QTimer>

namespace {

constexpr int Patience = 15000;

const QByteArray kMusic = "GA\"Music Gain\">1";
const QByteArray kMic = "GA\"Mic Gain\">1";
const QByteArray kZone = "GA\"Zone Volume\">1";
const QByteArray kMusicSet = "SA \"Music Gain\">1=";

// The demo project started as the program starts, its processor on the
// simulated device, which answers everything it is asked late: a slow but
// healthy device. The application polls the panel on screen as ever.
class LateDemo
{
public:
    LateDemo(int delayMs, bool subscribe)
    {
        device.setValueStoreEnabled(true);
        device.setSubscriptionAccepted(subscribe);
        device.setReplyDelay(delayMs);
        device.setValue(kMusic, "-10.0");
        device.setValue(kMic, "-20.0");
        device.setValue(kZone, "50");
        proxy.setValueStoreEnabled(true);
    }

    // Loads the demo and shows the panel of the link.
    bool start(const QString &link)
    {
        const QString path = writeDemoAtPorts(device.port(), 0, proxy.port());
        if (path.isEmpty())
            return false;
        f.openConnected(path);
        f.model->refreshCurrentPanel();
        if (!client())
            return false;
        client()->setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
        return f.model->followLink(link);
    }

    ITcpClient *client() const
    {
        HChassis *pProcessor = demoProcessor(f.model->root());
        return pProcessor ? qobject_cast<ITcpClient *>(pProcessor->transport()) : nullptr;
    }

    // Changes a value at the device, which reports it when it is
    // subscribed to, as a device does.
    void changeAtDevice(const QByteArray &key, const QByteArray &value)
    {
        device.setValue(key, value);
        if (device.subscriptions().contains(key))
            device.push(device.replyLine(key));
    }

    // Every set the device received after the first `from` commands.
    QList<QByteArray> setsSince(qsizetype from, const QByteArray &prefix) const
    {
        QList<QByteArray> sets;
        const QList<QByteArray> texts = device.commandTexts();
        for (qsizetype i = from; i < texts.size(); ++i) {
            if (texts.at(i).startsWith(prefix))
                sets.append(texts.at(i));
        }
        return sets;
    }

    // Everything queued so far has reached the device.
    bool barrier() { return client() && queuedAllReached(*client(), device, Patience); }

    SimulatedVdsDevice device;
    SimulatedVdsDevice proxy;
    ModelFixture f;
};

QString replyOf(const WWidget *pWidget)
{
    return pWidget && pWidget->transform() ? pWidget->transform()->replyText() : QString();
}

} // namespace

// A processor that answers late, but in order and every time, as one under
// load does: 600 and 1000 ms after each command, in poll mode (the device
// answers "SUB,no") and in subscribe mode.
class TestLateDevice : public QObject
{
    Q_OBJECT

private slots:
    void valuesShownAndFollowed_data() { rows(); }
    void valuesShownAndFollowed();
    void levelStepStartsFromTheDeviceValue_data() { rows(); }
    void levelStepStartsFromTheDeviceValue();
    void releasedDragIsTheLastSet_data() { rows(); }
    void releasedDragIsTheLastSet();

private:
    static void rows()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("subscribe");
        for (const bool subscribe : {false, true}) {
            for (const int delayMs : {600, 1000}) {
                const QByteArray name = (subscribe ? "subscribe mode, " : "poll mode, ")
                    + QByteArray::number(delayMs) + " ms late";
                QTest::newRow(name.constData()) << delayMs << subscribe;
            }
        }
    }
};

// The faders show what the device holds, and follow a change made at the
// device; subscribed, the connection's subscription holds though its answer
// comes while other messages are awaited.
void TestLateDevice::valuesShownAndFollowed()
{
    QFETCH(int, delayMs);
    QFETCH(bool, subscribe);
    LateDemo demo(delayMs, subscribe);
    QVERIFY(demo.start(QStringLiteral("..\\Demo\\Levels")));
    WSlider *pMusic = shownWidget<WSlider>(*demo.f.model, QStringLiteral("Music Level"));
    WSlider *pMic = shownWidget<WSlider>(*demo.f.model, QStringLiteral("Mic Level"));
    QVERIFY(pMusic && pMic);

    QTRY_COMPARE_WITH_TIMEOUT(replyOf(pMusic), QStringLiteral("-10.0"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(replyOf(pMic), QStringLiteral("-20.0"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(pMusic->itemProperty("value").toInt(), -20, Patience);
    QCOMPARE(pMic->itemProperty("value").toInt(), -40);
    if (subscribe) {
        QTRY_VERIFY_WITH_TIMEOUT(demo.client()->isSubscribed(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(demo.device.subscriptions().contains(kMusic)
                                     && demo.device.subscriptions().contains(kMic),
                                 Patience);
    }
    QVERIFY(demo.client()->isConnected());

    demo.changeAtDevice(kMusic, "-30.0");
    demo.changeAtDevice(kMic, "-40.0");
    QTRY_COMPARE_WITH_TIMEOUT(pMusic->itemProperty("value").toInt(), -60, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(pMic->itemProperty("value").toInt(), -80, Patience);
    QVERIFY(demo.client()->isConnected());
}

// The level buttons show the device's values; one press of "+" steps from
// the value shown and reaches the device once.
void TestLateDevice::levelStepStartsFromTheDeviceValue()
{
    QFETCH(int, delayMs);
    QFETCH(bool, subscribe);
    LateDemo demo(delayMs, subscribe);
    QVERIFY(demo.start(QStringLiteral("..\\Buttons\\Buttons")));
    WLevelButtons *pMusic = shownWidget<WLevelButtons>(*demo.f.model, QStringLiteral("Music Level"));
    WLevelButtons *pZone = shownWidget<WLevelButtons>(*demo.f.model, QStringLiteral("Zone Volume"));
    QVERIFY(pMusic && pZone);

    QTRY_COMPARE_WITH_TIMEOUT(pMusic->itemProperty("valueText").toString(), QStringLiteral("-10.0"),
                              Patience);
    QTRY_COMPARE_WITH_TIMEOUT(replyOf(pZone), QStringLiteral("50"), Patience);
    if (subscribe)
        QTRY_VERIFY_WITH_TIMEOUT(demo.device.subscriptions().contains(kMusic), Patience);

    const qsizetype before = demo.device.commandTexts().size();
    const int shown = pMusic->itemProperty("value").toInt();
    QVERIFY(QMetaObject::invokeMethod(pMusic, "outputValue", Q_ARG(int, shown + 1)));
    QTRY_COMPARE_WITH_TIMEOUT(demo.device.value(kMusic), QByteArray("-9.5"), Patience);
    QVERIFY(demo.barrier());
    QCOMPARE(demo.setsSince(before, kMusicSet), QList<QByteArray>{kMusicSet + "-9.5"});
}

// A drag of two seconds, as fast as the fader sends: once it is let go,
// the device gets the released position and nothing older after it.
void TestLateDevice::releasedDragIsTheLastSet()
{
    QFETCH(int, delayMs);
    QFETCH(bool, subscribe);
    LateDemo demo(delayMs, subscribe);
    QVERIFY(demo.start(QStringLiteral("..\\Demo\\Levels")));
    WSlider *pMusic = shownWidget<WSlider>(*demo.f.model, QStringLiteral("Music Level"));
    QVERIFY(pMusic);
    QTRY_COMPARE_WITH_TIMEOUT(pMusic->itemProperty("value").toInt(), -20, Patience);

    // The item's drag mode: every move is the operator's.
    int position = -40;
    constexpr int LastPosition = 19;
    qsizetype released = 0;
    QTimer hand;
    hand.setInterval(WSlider::sendDelayInterval + 5);
    QObject::connect(&hand, &QTimer::timeout, pMusic, [&]() {
        pMusic->setIsSendNeeded(true);
        pMusic->outputValue(position);
        if (++position > LastPosition) {
            hand.stop();
            released = demo.device.commandTexts().size();
        }
    });
    hand.start();
    QTRY_VERIFY_WITH_TIMEOUT(!hand.isActive(), Patience);

    const QByteArray last = kMusicSet + "9.5";
    QTRY_COMPARE_WITH_TIMEOUT(demo.device.value(kMusic), QByteArray("9.5"), Patience);
    QVERIFY(demo.barrier());
    // Once the released position is in, nothing else follows it; and
    // since the release, nothing but it and the set of the step before,
    // which may still have been on its way.
    const QList<QByteArray> sets = demo.setsSince(0, kMusicSet);
    const QList<QByteArray> fromLast = sets.mid(sets.indexOf(last));
    QCOMPARE(fromLast, QList<QByteArray>(fromLast.size(), last));
    const QList<QByteArray> after = demo.setsSince(released, kMusicSet);
    QVERIFY2(after.size() <= 2 && after.count(last) == 1,
             qPrintable(QString::fromLatin1(after.join(" | "))));
}

VR_TEST_MAIN(TestLateDevice)
#include "tst_latedevice.moc"
