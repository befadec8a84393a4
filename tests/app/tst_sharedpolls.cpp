#include "VrTest.h"

#include "DemoAtPorts.h"
#include "ModelFixture.h"
#include "QueuedBarrier.h"
#include "SimulatedVdsDevice.h"
#include "app/MModel.h"
#include "comms/ITcpClient.h"
#include "comms/TTransform.h"
#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "controls/WWidgetFactory.h"
#include "devices/HChassis.h"
#include "devices/HRoot.h"
#include "widgets/WLevelButtons.h"
#include "widgets/WSlider.h"

#include <QSignalSpy>
#include <QTimer>

#include <limits>

namespace {

constexpr int Patience = 10000;
// Poll ticks of 250 ms: a control asks at every fourth, so this is three
// of its cycles.
constexpr int Cycles = 12;

using Response = SimulatedVdsDevice::Response;

// The demo's music level: the fader of "Levels" and the level buttons of
// "Buttons" show it, each through a transform of its own.
const QByteArray kMusic = "GA\"Music Gain\">1";
const QByteArray kMusicSubscription = "SUB \"GA\"Music Gain\">1\"";
const QByteArray kMic = "GA\"Mic Gain\">1";
const QString kControl = QStringLiteral("Music Level");

bool show(MModel &model, const QString &page)
{
    const QString path = page == QLatin1String("Levels") ? QStringLiteral("..\\Demo\\Levels")
                                                         : QStringLiteral("..\\Buttons\\Buttons");
    return model.followLink(path) && model.currentPanel()
        && model.currentPanel()->name() == page;
}

// The value in dB that the panel's "Music Level" shows: the level
// buttons' text, or the fader's knob (in half-dB steps).
double shownDb(CComposite *pPanel)
{
    const CControl *pControl = pPanel ? pPanel->controlByName(kControl) : nullptr;
    for (WWidget *pWidget : pControl ? pControl->widgets() : QList<WWidget *>()) {
        if (auto *pButtons = qobject_cast<WLevelButtons *>(pWidget))
            return pButtons->itemProperty("valueText").toString().toDouble();
        if (auto *pFader = qobject_cast<WSlider *>(pWidget))
            return pFader->itemProperty("value").toInt() * 0.5;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// The transform of the scene's first "Music Level".
TTransform *transformOf(MModel &model, const QString &scene)
{
    CComposite *pScenes = model.scenes();
    for (int i = 0; pScenes && i < pScenes->childCount(); ++i) {
        CControl *pScene = pScenes->childAt(i);
        if (pScene->name() != scene)
            continue;
        const CControl *pControl = pScene->controlByName(kControl);
        return pControl ? pControl->transform() : nullptr;
    }
    return nullptr;
}

// Whether the device got the command after the last time it got first.
bool askedAfter(const SimulatedVdsDevice &device, const QByteArray &first, const QByteArray &then)
{
    const QList<QByteArray> texts = device.commandTexts();
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        if (texts.at(i).startsWith(then))
            return texts.mid(0, i).contains(first);
    }
    return false;
}

// The demo project against the device, connected, on its first page.
struct Demo
{
    explicit Demo(SimulatedVdsDevice &device)
    {
        const QString path = writeDemoAtPorts(device.port());
        if (path.isEmpty())
            return;
        f.openConnected(path);
        pPolling = f.model->findChild<QTimer *>(QStringLiteral("polling"));
    }
    bool isGreen() const
    {
        return f.model->getInterfaceProperty(QStringLiteral("connectInd"))
            .toString()
            .endsWith(QStringLiteral("/indicator_grn.png"));
    }
    ITcpClient *client() const
    {
        HChassis *pProcessor = demoProcessor(f.model->root());
        return pProcessor ? qobject_cast<ITcpClient *>(pProcessor->transport()) : nullptr;
    }
    ModelFixture f;
    QTimer *pPolling = nullptr;
};

} // namespace

// Controls on two pages show one parameter of the processor. Whichever
// page is shown, its control is read and follows the device: polled, the
// control that asks first this cycle polls it for all; subscribed, the
// device reports it; and a subscription the device refuses is polled
// instead.
class TestSharedPolls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void shownControlFollowsTheDevice_data();
    void shownControlFollowsTheDevice();
    void refusedSubscriptionIsPolled_data();
    void refusedSubscriptionIsPolled();
    void subscribedReportsReachEveryControl();
};

void TestSharedPolls::shownControlFollowsTheDevice_data()
{
    QTest::addColumn<QStringList>("pages");
    QTest::newRow("Levels, then Buttons") << QStringList{"Levels", "Buttons"};
    QTest::newRow("Buttons, then Levels") << QStringList{"Buttons", "Levels"};
    QTest::newRow("back and forth") << QStringList{"Levels", "Buttons", "Levels", "Buttons"};
}

// Poll mode: on each page shown the control asks the device itself, shows
// what the device holds and follows a change made there.
void TestSharedPolls::shownControlFollowsTheDevice()
{
    QFETCH(QStringList, pages);
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(false);
    Demo demo(device);
    QVERIFY(demo.pPolling);
    QTRY_VERIFY_WITH_TIMEOUT(demo.isGreen(), Patience);

    for (const QString &page : std::as_const(pages)) {
        device.setValue(kMusic, "-10.0");
        const int asked = device.commandCount(kMusic);
        QVERIFY2(show(*demo.f.model, page), qPrintable(page));
        CComposite *pPanel = demo.f.model->currentPanel();
        QTRY_VERIFY_WITH_TIMEOUT(device.commandCount(kMusic) > asked, Patience);
        QTRY_COMPARE_WITH_TIMEOUT(shownDb(pPanel), -10.0, Patience);
        device.setValue(kMusic, "-30.0");
        QTRY_COMPARE_WITH_TIMEOUT(shownDb(pPanel), -30.0, Patience);
    }
}

void TestSharedPolls::refusedSubscriptionIsPolled_data()
{
    QTest::addColumn<bool>("getsRefused");
    QTest::newRow("its subscription refused") << false;
    QTest::newRow("refused outright") << true;
}

// Subscribe mode, the device refusing the music level's subscription:
// its controls poll it, one page after the other, while the mic level
// stays subscribed. When the device refuses its gets as well, it is not
// asked again and again.
void TestSharedPolls::refusedSubscriptionIsPolled()
{
    QFETCH(bool, getsRefused);
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(true);
    device.setValue(kMusic, "-10.0");
    device.setValue(kMic, "-20.0");
    device.setResponse(kMusicSubscription, Response::refuse());
    if (getsRefused)
        device.setResponse(kMusic, Response::refuse());
    Demo demo(device);
    QVERIFY(demo.pPolling);
    QTRY_VERIFY_WITH_TIMEOUT(demo.isGreen(), Patience);
    QVERIFY(show(*demo.f.model, QStringLiteral("Levels")));
    CComposite *pLevels = demo.f.model->currentPanel();
    QVERIFY(pLevels);
    QTRY_VERIFY_WITH_TIMEOUT(device.subscriptions().contains(kMic), Patience);
    // Asked for after the refusal.
    QTRY_VERIFY_WITH_TIMEOUT(askedAfter(device, kMusicSubscription, kMusic), Patience);
    QSignalSpy ticks(demo.pPolling, &QTimer::timeout);

    if (getsRefused) {
        QVERIFY2(demo.client() && queuedAllReached(*demo.client(), device, Patience),
                 "the processor's queue written out");
        const int asked = device.commandCount(kMusic);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= Cycles, Patience);
        QCOMPARE(device.commandCount(kMusic), asked);
        QCOMPARE(device.commandCount(kMusicSubscription), 1);
        QVERIFY(demo.isGreen());
        return;
    }

    QTRY_COMPARE_WITH_TIMEOUT(shownDb(pLevels), -10.0, Patience);
    // The device reports nothing of it: only a poll finds the change.
    device.setValue(kMusic, "-30.0");
    QTRY_COMPARE_WITH_TIMEOUT(shownDb(pLevels), -30.0, Patience);
    const int subscribed = device.commandCount(kMusicSubscription);
    const int asked = device.commandCount(kMusic);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= Cycles, Patience);
    QVERIFY(device.commandCount(kMusic) > asked);
    QCOMPARE(device.commandCount(kMusicSubscription), subscribed);

    QVERIFY(show(*demo.f.model, QStringLiteral("Buttons")));
    CComposite *pButtons = demo.f.model->currentPanel();
    device.setValue(kMusic, "-25.0");
    QTRY_COMPARE_WITH_TIMEOUT(shownDb(pButtons), -25.0, Patience);
    QVERIFY(!device.subscriptions().contains(kMusic));
    QVERIFY(device.subscriptions().contains(kMic));
    QVERIFY(demo.isGreen());
}

// Subscribe mode: the music level is subscribed by the control that shows
// it, not again with every cycle, and what the device reports reaches
// both controls, the one on the page left behind as well.
void TestSharedPolls::subscribedReportsReachEveryControl()
{
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setSubscriptionAccepted(true);
    device.setValue(kMusic, "-10.0");
    Demo demo(device);
    QVERIFY(demo.pPolling);
    QTRY_VERIFY_WITH_TIMEOUT(demo.isGreen(), Patience);
    TTransform *pFader = transformOf(*demo.f.model, QStringLiteral("Demo"));
    TTransform *pButtons = transformOf(*demo.f.model, QStringLiteral("Buttons"));
    QVERIFY(pFader && pButtons && pFader != pButtons);

    QVERIFY(show(*demo.f.model, QStringLiteral("Levels")));
    CComposite *pLevels = demo.f.model->currentPanel();
    QTRY_VERIFY_WITH_TIMEOUT(device.subscriptions().contains(kMusic), Patience);
    device.push(device.replyLine(kMusic));
    QTRY_COMPARE_WITH_TIMEOUT(shownDb(pLevels), -10.0, Patience);

    QVERIFY(show(*demo.f.model, QStringLiteral("Buttons")));
    CComposite *pButtonsPanel = demo.f.model->currentPanel();
    QSignalSpy ticks(demo.pPolling, &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= Cycles, Patience);
    // What the page asked for may still wait in the queue on a busy
    // machine: counted once it has all reached the device.
    QVERIFY2(demo.client() && queuedAllReached(*demo.client(), device, Patience),
             "the processor's queue written out");
    const int subscribed = device.commandCount(kMusicSubscription);
    const int asked = device.commandCount(kMusic);
    // At most once by each control that shows it.
    QVERIFY2(subscribed >= 1 && subscribed <= 2, qPrintable(QString::number(subscribed)));

    device.setValue(kMusic, "-30.0");
    device.push(device.replyLine(kMusic));
    QTRY_COMPARE_WITH_TIMEOUT(shownDb(pButtonsPanel), -30.0, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(pFader->replyText(), QStringLiteral("-30.0"), Patience);
    QCOMPARE(pButtons->replyText(), QStringLiteral("-30.0"));

    ticks.clear();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= Cycles, Patience);
    QVERIFY2(demo.client() && queuedAllReached(*demo.client(), device, Patience),
             "the processor's queue written out");
    QCOMPARE(device.commandCount(kMusicSubscription), subscribed);
    QCOMPARE(device.commandCount(kMusic), asked);
}

VR_TEST_MAIN(TestSharedPolls)
#include "tst_sharedpolls.moc"
