#include "VrTest.h"

#include "BarColours.h"
#include "ClosedPort.h"
#include "MeterRig.h"
#include "SimulatedArxAmplifier.h"

#include "amplifiers/ArxFeedReopener.h"
#include "amplifiers/ArxModelRepository.h"
#include "amplifiers/ArxRestApiRepository.h"
#include "comms/IArxAddress.h"
#include "controls/WWidgetFactory.h"
#include "devices/HChassis.h"
#include "widgets/WMeter.h"
#include "widgets/WMeterImage.h"

#include <QSignalSpy>

namespace {

constexpr int Patience = 8000; // ms; generous for loaded machines

// An ARX amplifier's chassis online, as the program has it, with a bar and a
// lamp meter on an output at full scale; the amplifier sends 50 frames a
// second and answers its REST poll.
struct OnlineAmplifier
{
    OnlineAmplifier()
    {
        IArxAddress::setPort(amplifier.port());
        amplifier.setOutputRms(1, 40.0);
        amplifier.startFeed(50);
        pChassis = new HChassis;
        NodeProperties::read(*pChassis, {"title=ARX-4800", "label=Stage Amplifier", "deviceType=ARX-4800",
                                         "ipAddress=127.0.0.1"});
        rig.device.addChild(pChassis);
        pChassis->finishParsing();
        pRepository = pChassis->arxModelRepository();
        pRepository->setSilenceInterval(300);
        pReopener = pRepository->feedReopener();
        HNode *pBarCard = rig.addCard(HAudioIO::Output, 1, {"title=Amp Output", "label=Out"}, pChassis);
        HNode *pLampCard = rig.addCard(HAudioIO::Output, 1, {"title=Amp Output", "label=Out"}, pChassis);
        pBar = MeterRig::bind<WMeter>(rig.addMeter("meter", pBarCard, {}));
        pLamp = MeterRig::bind<WMeterImage>(rig.addMeter("meterimage", pLampCard, {}));
        pChassis->setOnline(true);
    }
    ~OnlineAmplifier() { IArxAddress::setPort(closedLocalPort()); }

    bool lit() const { return BarColours::of(pBar) == BarColours::Orange && pLamp->picture() == WMeterImage::OrangePicture; }
    bool dark() const { return BarColours::of(pBar) == BarColours::Unlit && pLamp->picture() == WMeterImage::GreyPicture; }

    SimulatedArxAmplifier amplifier;
    MeterRig rig;
    HChassis *pChassis = nullptr;
    ArxModelRepository *pRepository = nullptr;
    ArxFeedReopener *pReopener = nullptr;
    WMeter *pBar = nullptr;
    WMeterImage *pLamp = nullptr;
};

// The reopener's pauses as it schedules them, each with the attempts made
// before it.
struct PaceLog
{
    explicit PaceLog(ArxFeedReopener *pReopener)
        : reopens(pReopener, &ArxFeedReopener::reopenDue)
    {
        QObject::connect(pReopener, &ArxFeedReopener::attemptScheduled, &context, [this](int pauseMs) {
            pauses << pauseMs;
            attemptsBeforePause << int(reopens.size());
        });
    }

    QSignalSpy reopens;
    QList<int> pauses;
    QList<int> attemptsBeforePause;
    // Last, so that the connection ends before the lists do.
    QObject context;
};

} // namespace

// An amplifier's meter feed that closes, breaks or stalls is opened again
// for as long as its chassis is online: at once while the amplifier answers
// its REST poll, else at a growing pace; its meters go dark meanwhile and
// light with the new feed's first frame.
class TestArxFeedReopen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }

    void brokenFeedIsReopened_data();
    void brokenFeedIsReopened();
    void goneAmplifierIsAskedAtAGrowingPace();
    void feedDroppedAfterAFrameIsAskedAtAGrowingPace();
    void amplifierBackIsReopenedAtItsAnswer();
    void offlineChassisLeavesTheFeedClosed();
};

void TestArxFeedReopen::brokenFeedIsReopened_data()
{
    QTest::addColumn<QString>("how");
    // The amplifier closes its feed with a close frame, as a restarting web
    // service does, and takes new connections at once.
    QTest::newRow("close frame") << "close";
    // The link drops for a moment: no close frame.
    QTest::newRow("dropped connection") << "drop";
    // Half a frame and then nothing, the socket left open.
    QTest::newRow("half frame") << "half";
}

void TestArxFeedReopen::brokenFeedIsReopened()
{
    QFETCH(QString, how);
    OnlineAmplifier a;
    QVERIFY(a.pBar && a.pLamp);
    QTRY_VERIFY2_WITH_TIMEOUT(a.lit(), "the meters lit by the feed", Patience);
    QTRY_VERIFY_WITH_TIMEOUT(a.pChassis->arxRestApiRepository()->isAnswering(), Patience);
    QCOMPARE(a.amplifier.feedConnectionCount(), 1);
    const int attempts = a.pReopener->attemptCount();

    // How the meters look when the feed is found gone: the meters are told
    // before this.
    QList<bool> darkWhenGone;
    const auto lookAtMeters = [&] { darkWhenGone << a.dark(); };
    connect(a.pRepository, &ArxModelRepository::websocketDisconnect, this, lookAtMeters);
    connect(a.pRepository, &ArxModelRepository::feedStalled, this, lookAtMeters);
    const auto breakFeed = [&] {
        if (how == "close")
            a.amplifier.closeFeeds();
        else if (how == "drop")
            a.amplifier.dropFeeds();
        else
            QCOMPARE(a.amplifier.stallFeedsHalfway(), 1);
    };
    breakFeed();

    QTRY_VERIFY2_WITH_TIMEOUT(a.amplifier.feedConnectionCount() == 2, "a second feed connection", Patience);
    QTRY_VERIFY2_WITH_TIMEOUT(a.lit(), "the meters lit by the new feed", Patience);
    QVERIFY(!darkWhenGone.isEmpty());
    QVERIFY(darkWhenGone.first());
    QVERIFY(a.pRepository->isWebSocketConnected());
    QCOMPARE(a.pReopener->attemptCount(), attempts + 1);
    QVERIFY(!a.pReopener->isDown());
    QCOMPARE(a.amplifier.feedConnectionCount(), 2);

    // Once the new feed has worked for an attempt's span, its loss is met
    // at once again: with pauses of ten minutes, nothing else reopens it.
    a.pReopener->setTiming(10 * 60 * 1000, 10 * 60 * 1000, 2000);
    const int frames = a.pRepository->frameCount();
    // 50 frames a second: 2.4 s of them.
    QTRY_VERIFY2_WITH_TIMEOUT(a.pRepository->frameCount() >= frames + 120, "frames for 2.4 s", Patience);
    breakFeed();
    QTRY_VERIFY2_WITH_TIMEOUT(a.amplifier.feedConnectionCount() == 3, "a third feed connection", Patience);
    QTRY_VERIFY2_WITH_TIMEOUT(a.lit(), "the meters lit by the third feed", Patience);
}

// An amplifier that has gone for good is asked again after pauses that
// double up to the longest, one attempt after each, and never more often.
void TestArxFeedReopen::goneAmplifierIsAskedAtAGrowingPace()
{
    OnlineAmplifier a;
    QTRY_VERIFY2_WITH_TIMEOUT(a.lit(), "the meters lit by the feed", Patience);
    a.pReopener->setTiming(40, 320, 2000);
    PaceLog pace(a.pReopener);

    a.amplifier.leave();
    QTRY_VERIFY2_WITH_TIMEOUT(pace.pauses.size() >= 7, "seven pauses between attempts", Patience);
    QVERIFY(a.dark());
    // Its REST poll answered last: the feed's loss is met with an attempt at
    // once, and every failed attempt with a longer pause.
    QCOMPARE(pace.pauses.mid(0, 7), (QList<int>{40, 80, 160, 320, 320, 320, 320}));
    QCOMPARE(pace.attemptsBeforePause.mid(0, 7), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
}

// An amplifier that answers its REST poll but drops each feed once it has
// brought a frame: one attempt at once, then the growing pace, not a new
// feed as fast as the network goes.
void TestArxFeedReopen::feedDroppedAfterAFrameIsAskedAtAGrowingPace()
{
    OnlineAmplifier a;
    QTRY_VERIFY2_WITH_TIMEOUT(a.lit(), "the meters lit by the feed", Patience);
    QTRY_VERIFY_WITH_TIMEOUT(a.pChassis->arxRestApiRepository()->isAnswering(), Patience);
    a.pReopener->setTiming(40, 320, 2000);
    PaceLog pace(a.pReopener);
    connect(a.pRepository, &ArxModelRepository::audioModelUpdate, this, [&] {
        QMetaObject::invokeMethod(&a.amplifier, [&] { a.amplifier.closeFeeds(); }, Qt::QueuedConnection);
    });

    a.amplifier.closeFeeds();
    QTRY_VERIFY2_WITH_TIMEOUT(pace.pauses.size() >= 5, "five pauses between attempts", Patience);
    QCOMPARE(pace.pauses.mid(0, 5), (QList<int>{40, 80, 160, 320, 320}));
    QCOMPARE(pace.attemptsBeforePause.mid(0, 5), (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(a.amplifier.feedConnectionCount() <= pace.reopens.size() + 1);
}

// An amplifier that comes back is given its feed as soon as its REST poll
// answers, however long the pause the feed would wait otherwise.
void TestArxFeedReopen::amplifierBackIsReopenedAtItsAnswer()
{
    OnlineAmplifier a;
    QTRY_VERIFY2_WITH_TIMEOUT(a.lit(), "the meters lit by the feed", Patience);
    a.pReopener->setTiming(10 * 60 * 1000, 10 * 60 * 1000, 2000);
    ArxRestApiRepository *pRest = a.pChassis->arxRestApiRepository();
    pRest->setTransferTimeout(500);
    QSignalSpy scheduled(a.pReopener, &ArxFeedReopener::attemptScheduled);

    a.amplifier.leave();
    QTRY_VERIFY2_WITH_TIMEOUT(!scheduled.isEmpty(), "a pause after the failed attempt", Patience);
    QTRY_VERIFY_WITH_TIMEOUT(pRest->outstandingCount() == 0, Patience);
    pRest->pollNow();
    QTRY_VERIFY2_WITH_TIMEOUT(!pRest->isAnswering(), "the amplifier's poll unanswered", Patience);
    const int attempts = a.pReopener->attemptCount();
    QVERIFY(a.dark());

    QVERIFY(a.amplifier.listen(a.amplifier.port()));
    QTRY_VERIFY_WITH_TIMEOUT(pRest->outstandingCount() == 0, Patience);
    pRest->pollNow();
    QTRY_VERIFY2_WITH_TIMEOUT(a.lit(), "the meters lit by the new feed", Patience);
    QCOMPARE(a.pReopener->attemptCount(), attempts + 1);
    QCOMPARE(scheduled.size(), 1);
}

// A chassis gone offline closes its feed and leaves it closed.
void TestArxFeedReopen::offlineChassisLeavesTheFeedClosed()
{
    OnlineAmplifier a;
    QTRY_VERIFY2_WITH_TIMEOUT(a.lit(), "the meters lit by the feed", Patience);
    a.pReopener->setTiming(20, 20, 2000);
    a.pChassis->setOnline(false);
    QTRY_COMPARE_WITH_TIMEOUT(a.amplifier.feedClientCount(), 0, Patience);
    QVERIFY(a.dark());
    QSignalSpy reopens(a.pReopener, &ArxFeedReopener::reopenDue);
    // Time for several attempts, were any due.
    QVERIFY(!reopens.wait(300));
    QCOMPARE(a.amplifier.feedConnectionCount(), 1);
}

VR_TEST_MAIN(TestArxFeedReopen)
#include "tst_arxfeedreopen.moc"
