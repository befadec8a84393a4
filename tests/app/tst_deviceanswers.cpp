#include "VrTest.h"

#include "DemoAtPorts.h"
#include "FakeHostProbe.h"
#include "ModelFixture.h"
#include "SimulatedVdsDevice.h"
#include "app/MModel.h"
#include "comms/IComposite.h"
#include "comms/ITcpClient.h"
#include "comms/PProtocol.h"
#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "controls/WWidgetFactory.h"
#include "devices/HChassis.h"
#include "devices/HRoot.h"
#include "widgets/WSlider.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

constexpr int Patience = 10000;

// The line's quiet interval here: the program's 30 s become 300 ms, so two
// minutes of a quiet line are four of its checks.
constexpr int QuietMs = 300;

const QByteArray kMusic = "GA\"Music Gain\">1";
const QByteArray kMic = "GA\"Mic Gain\">1";

// How the simulated processor takes the connection subscription "SUB".
enum class Subscription { Accepted, Refused, Ignored };

// Commands that are exactly the text (a prefix count would also take the
// subscriptions of single values for the line probe "SUB").
int exactly(const SimulatedVdsDevice &device, const QByteArray &text)
{
    return int(device.commandTexts().count(text));
}

int subscriptionsOfValues(const SimulatedVdsDevice &device)
{
    return device.commandCount("SUB \"");
}

// The demo project with its processor on the simulated device, started as
// the program starts, the "Levels" panel shown with its two faders. The
// proxy line of its ARX amplifier goes to a device of its own that answers
// as it should, so that the processor alone is judged.
class Demo
{
public:
    Demo()
    {
        device.setValueStoreEnabled(true);
        device.setValue(kMusic, "-10.0");
        device.setValue(kMic, "-20.0");
        proxy.setValueStoreEnabled(true);
    }

    bool start()
    {
        const QString path = writeDemoAtPorts(device.port(), 0, proxy.port());
        if (path.isEmpty())
            return false;
        f.openConnected(path);
        f.model->refreshCurrentPanel();
        for (ITcpClient *pClient : clients()) {
            pClient->setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
            pClient->setHostStatusInterval(QuietMs);
        }
        return processor() && clients().size() == 2 && showLevels();
    }

    bool showLevels()
    {
        return f.model->followLink(QStringLiteral("..\\Demo\\Levels")) && faders().size() == 2;
    }

    // The opening page: no control of the processor on it.
    bool showOverview()
    {
        return f.model->followLink(QStringLiteral("..\\Demo\\Overview")) && faders().isEmpty();
    }

    HChassis *processor() const { return demoProcessor(f.model->root()); }
    ITcpClient *client() const { return qobject_cast<ITcpClient *>(processor()->transport()); }
    PProtocol *protocol() const { return processor()->protocol(); }

    // Every TCP client the indicator counts.
    QList<ITcpClient *> clients() const
    {
        QList<ITcpClient *> list;
        IComposite *pSet = f.model->interfaces();
        for (int i = 0; i < pSet->interfaceCount(); ++i) {
            if (auto *pClient = qobject_cast<ITcpClient *>(pSet->interfaceAt(i)))
                list.append(pClient);
        }
        return list;
    }

    bool isGreen() const
    {
        return f.model->getInterfaceProperty(QStringLiteral("connectInd"))
            .toString()
            .endsWith(QStringLiteral("/indicator_grn.png"));
    }

    QList<WSlider *> faders() const
    {
        QList<WSlider *> found;
        const CComposite *pPanel = f.model->currentPanel();
        for (int i = 0; pPanel && i < pPanel->childCount(); ++i) {
            const auto *pControl = qobject_cast<const CControl *>(pPanel->childAt(i));
            for (WWidget *pWidget : pControl ? pControl->widgets() : QList<WWidget *>()) {
                if (auto *pFader = qobject_cast<WSlider *>(pWidget))
                    found.append(pFader);
            }
        }
        return found;
    }

    QString shownText() const
    {
        QStringList values;
        for (int value : shown())
            values.append(QString::number(value));
        return QStringLiteral("indicator %1, faders at %2")
            .arg(f.model->getInterfaceProperty(QStringLiteral("connectInd")).toString(),
                 values.join(QLatin1Char(' ')));
    }

    // The faders' positions in half-dB steps, music first.
    QList<int> shown() const
    {
        QList<int> values;
        for (const QString &name : {QStringLiteral("Music Level"), QStringLiteral("Mic Level")}) {
            for (WSlider *pFader : faders()) {
                if (pFader->control()->name() == name)
                    values.append(pFader->itemProperty("value").toInt());
            }
        }
        return values;
    }

    // Green, and the faders showing the device's values: polled, or
    // subscribed to and then reported by the device.
    bool settle(bool subscribed)
    {
        if (!QTest::qWaitFor([this]() { return isGreen(); }, Patience))
            return false;
        if (subscribed) {
            const auto both = [this]() {
                return device.subscriptions().contains(kMusic) && device.subscriptions().contains(kMic)
                    && client()->isSubscribed();
            };
            if (!QTest::qWaitFor(both, Patience))
                return false;
            device.push(device.replyLine(kMusic) + device.replyLine(kMic));
        }
        return QTest::qWaitFor([this]() { return shown() == QList<int>{-20, -40}; }, Patience);
    }

    // A change of the music level at the device reaches its fader: polled,
    // or reported to the subscribed connection.
    bool followsMusicChange(bool subscribed)
    {
        if (subscribed && !QTest::qWaitFor([this]() { return client()->isSubscribed(); }, Patience))
            return false;
        device.setValue(kMusic, "-4.0");
        if (subscribed) {
            if (!QTest::qWaitFor([this]() { return device.subscriptions().contains(kMusic); }, Patience))
                return false;
            device.push(device.replyLine(kMusic));
        }
        return QTest::qWaitFor([this]() { return shown() == QList<int>{-8, -40}; }, Patience);
    }

    SimulatedVdsDevice device;
    SimulatedVdsDevice proxy;
    ModelFixture f;
};

// Every report of the connection while it runs: the clients' states, the
// indicator's announcements and what the processor's widgets are told.
class Reports
{
public:
    explicit Reports(const Demo &demo)
        : m_indicator(demo.f.model.get(), &MModel::changedStatusIndicator)
        , m_online(demo.protocol(), &PProtocol::onlineStateChanged)
    {
        for (ITcpClient *pClient : demo.clients())
            m_states.push_back(std::make_unique<QSignalSpy>(pClient, &IInterface::interfaceStateChanged));
    }

    int states() const
    {
        int count = 0;
        for (const auto &pSpy : m_states)
            count += int(pSpy->size());
        return count;
    }
    bool none() const { return states() == 0 && m_indicator.isEmpty() && m_online.isEmpty(); }
    QString text() const
    {
        return QStringLiteral("%1 state changes, %2 indicator changes, %3 online reports")
            .arg(states())
            .arg(m_indicator.size())
            .arg(m_online.size());
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_states;
    QSignalSpy m_indicator;
    QSignalSpy m_online;
};

} // namespace

// A device is judged by its answers: whatever it answers makes it
// connected, an answer that comes late keeps it so, and only one that does
// not come at all takes it out of the count.
class TestDeviceAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WWidgetFactory::registerWidgetTypes(); }
    void answersDecide_data();
    void answersDecide();
    void lateAnswersKeepTheConnection_data();
    void lateAnswersKeepTheConnection();
    void hungDeviceLeavesGreenAndComesBack_data();
    void hungDeviceLeavesGreenAndComesBack();
    void reconnectWithoutControlsShown_data();
    void reconnectWithoutControlsShown();
    void ignoredSubOnTheOverview();
};

void TestDeviceAnswers::answersDecide_data()
{
    QTest::addColumn<Subscription>("subscription");
    QTest::addColumn<bool>("answers");
    QTest::newRow("accepts SUB") << Subscription::Accepted << true;
    QTest::newRow("refuses SUB") << Subscription::Refused << true;
    // It answers every get and leaves "SUB" unanswered.
    QTest::newRow("ignores SUB, answers gets") << Subscription::Ignored << true;
    QTest::newRow("never answers anything") << Subscription::Accepted << false;
}

// A device that answers is used and shown: green, its values on the faders,
// subscribed when it accepts and polled otherwise, on its first
// connection. One that answers nothing at all is never shown green.
void TestDeviceAnswers::answersDecide()
{
    QFETCH(Subscription, subscription);
    QFETCH(bool, answers);
    Demo demo;
    demo.device.setSubscriptionAccepted(subscription != Subscription::Refused);
    demo.device.setSubscriptionIgnored(subscription == Subscription::Ignored);
    demo.device.setSilent(!answers);
    bool everGreen = false;
    QObject watch; // goes before what the watch writes to
    connect(demo.f.model.get(), &MModel::changedStatusIndicator, &watch,
            [&]() { everGreen = everGreen || demo.isGreen(); });
    QVERIFY(demo.start());

    if (!answers) {
        // Asked and left unanswered long enough to be given up and asked
        // again on a new connection.
        QTRY_VERIFY_WITH_TIMEOUT(demo.device.connectionCount() >= 2, 3 * Patience);
        QVERIFY(!everGreen);
        QVERIFY(!demo.isGreen());
        QVERIFY(!demo.client()->isConnected());
        QCOMPARE(demo.shown(), (QList<int>{0, 0}));
        return;
    }

    const bool subscribed = subscription == Subscription::Accepted;
    QVERIFY2(demo.settle(subscribed), qPrintable(demo.shownText()));
    // Some seconds on: still the first connection, still green, each value
    // subscribed to once, or asked for again and again.
    const int gets = demo.device.commandCount(kMusic);
    const int probes = exactly(demo.device, "SUB");
    Reports reports(demo);
    if (subscribed)
        QTRY_VERIFY_WITH_TIMEOUT(exactly(demo.device, "SUB") >= probes + 4, 3 * Patience);
    else
        QTRY_VERIFY_WITH_TIMEOUT(demo.device.commandCount(kMusic) >= gets + 8, 3 * Patience);
    QVERIFY2(reports.none(), qPrintable(reports.text()));
    QCOMPARE(demo.device.connectionCount(), 1);
    QVERIFY(demo.isGreen());
    QCOMPARE(demo.client()->isSubscribed(), subscribed);
    QCOMPARE(demo.device.subscriptions().contains(kMusic), subscribed);
    // The device's own changes reach the faders, reported or polled.
    demo.device.setValue(kMusic, "-4.0");
    if (subscribed)
        demo.device.push(demo.device.replyLine(kMusic));
    QTRY_COMPARE_WITH_TIMEOUT(demo.shown(), (QList<int>{-8, -40}), Patience);
}

void TestDeviceAnswers::lateAnswersKeepTheConnection_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("150 ms late") << 150;
    QTest::newRow("190 ms late") << 190;
    QTest::newRow("300 ms late") << 300;
    QTest::newRow("1 s late") << 1000;
}

// Subscribed and with nothing moving, a device whose answers come late is
// slow, never lost: the line's checks over what stands for more than two
// minutes find it answering, so it keeps its one connection, nothing is
// reported, and nothing is subscribed or read again.
void TestDeviceAnswers::lateAnswersKeepTheConnection()
{
    QFETCH(int, delayMs);
    Demo demo;
    QVERIFY(demo.start());
    QVERIFY2(demo.settle(true), qPrintable(demo.shownText()));
    const int connections = demo.device.connectionCount();
    const int subscriptions = subscriptionsOfValues(demo.device);
    const int gets = demo.device.commandCount("GA");
    const int probes = exactly(demo.device, "SUB");
    Reports reports(demo);

    demo.device.setReplyDelay(delayMs);
    // A check goes out only once the last one has its answer: the fifth
    // shows that four were answered.
    QTRY_VERIFY_WITH_TIMEOUT(exactly(demo.device, "SUB") >= probes + 5, 3 * Patience);
    QVERIFY2(reports.none(), qPrintable(reports.text()));
    QCOMPARE(demo.device.connectionCount(), connections);
    QCOMPARE(subscriptionsOfValues(demo.device), subscriptions);
    QCOMPARE(demo.device.commandCount("GA"), gets);
    QVERIFY(demo.isGreen());
    QVERIFY(demo.client()->isSubscribed());
}

void TestDeviceAnswers::hungDeviceLeavesGreenAndComesBack_data()
{
    QTest::addColumn<bool>("subscribed");
    QTest::addColumn<bool>("controlsShown");
    // Nothing is asked: only the line's check finds it out.
    QTest::newRow("subscribed") << true << true;
    // Every get goes unanswered.
    QTest::newRow("polled") << false << true;
    // The opening page shows nothing of the device: nothing is written,
    // and the device's last answer is all the line's check has to go by.
    QTest::newRow("subscribed, page without controls") << true << false;
    QTest::newRow("polled, page without controls") << false << false;
}

// A device whose application hangs with its TCP connection open leaves
// green within a quiet interval, the probe's answer span and the renewal,
// and is green again, its faders following it, once it answers.
void TestDeviceAnswers::hungDeviceLeavesGreenAndComesBack()
{
    QFETCH(bool, subscribed);
    QFETCH(bool, controlsShown);
    Demo demo;
    demo.device.setSubscriptionAccepted(subscribed);
    QVERIFY(demo.start());
    QVERIFY2(demo.settle(subscribed), qPrintable(demo.shownText()));
    if (!controlsShown) {
        QVERIFY(demo.showOverview());
        // Long enough for a check of the line that the device answers.
        const int probes = exactly(demo.device, "SUB");
        QTRY_VERIFY_WITH_TIMEOUT(exactly(demo.device, "SUB") >= probes + 2, Patience);
        QVERIFY(demo.isGreen());
    }

    demo.device.setSilent(true);
    // A quiet interval, the probe's answer span of seconds and the renewal.
    QTRY_VERIFY_WITH_TIMEOUT(!demo.isGreen(), QuietMs + 3 * Patience);
    QVERIFY(!demo.protocol()->isOnline());

    demo.device.setSilent(false);
    QTRY_VERIFY_WITH_TIMEOUT(demo.isGreen(), Patience);
    QVERIFY(demo.protocol()->isOnline());
    if (!controlsShown)
        QVERIFY(demo.showLevels());
    QVERIFY2(demo.followsMusicChange(subscribed), "the music fader never showed the device's -4.0");
}

void TestDeviceAnswers::reconnectWithoutControlsShown_data()
{
    QTest::addColumn<Subscription>("subscription");
    QTest::newRow("accepts SUB") << Subscription::Accepted;
    QTest::newRow("refuses SUB") << Subscription::Refused;
    // Known to answer gets, so it is asked one.
    QTest::newRow("ignores SUB, answers gets") << Subscription::Ignored;
}

// A device that drops its connection while the page shown asks it nothing
// is green again soon after the reconnect, whatever it makes of "SUB", and
// its faders follow it once they are shown.
void TestDeviceAnswers::reconnectWithoutControlsShown()
{
    QFETCH(Subscription, subscription);
    const bool subscribed = subscription == Subscription::Accepted;
    Demo demo;
    demo.device.setSubscriptionAccepted(subscription != Subscription::Refused);
    demo.device.setSubscriptionIgnored(subscription == Subscription::Ignored);
    QVERIFY(demo.start());
    QVERIFY2(demo.settle(subscribed), qPrintable(demo.shownText()));
    QVERIFY(demo.showOverview());
    QVERIFY(demo.isGreen());

    demo.device.dropClients();
    QTRY_VERIFY_WITH_TIMEOUT(!demo.isGreen(), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(demo.device.connectionCount() >= 2, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(demo.isGreen(), Patience);
    QVERIFY(demo.protocol()->isOnline());
    QCOMPARE(demo.device.connectionCount(), 2);
    // Asked what it answers: "SUB", or a get it answered before.
    const QList<QByteArray> asked = demo.device.commandTextsOn(2);
    QVERIFY(!asked.isEmpty());
    if (subscription == Subscription::Ignored) {
        QVERIFY2(asked.first() == kMusic || asked.first() == kMic, asked.first().constData());
        QVERIFY(!asked.contains("SUB"));
    } else {
        QCOMPARE(asked.first(), QByteArray("SUB"));
    }

    QVERIFY(demo.showLevels());
    QVERIFY2(demo.followsMusicChange(subscribed), "the music fader never showed the device's -4.0");
    QCOMPARE(demo.device.connectionCount(), 2);
}

// The demo started on its Overview, which asks the processor nothing,
// against a device that leaves "SUB" unanswered and answers everything
// else, its ARX amplifier's line on the same device as in the demo: both
// connections are judged by a get of the project's, and the indicator turns
// green without a page being opened.
void TestDeviceAnswers::ignoredSubOnTheOverview()
{
    SimulatedVdsDevice device;
    device.setValueStoreEnabled(true);
    device.setValue(kMusic, "-10.0");
    device.setValue(kMic, "-20.0");
    device.setSubscriptionIgnored(true);
    const QString path = writeDemoAtPorts(device.port());
    QVERIFY(!path.isEmpty());
    ModelFixture f;
    f.openConnected(path);
    f.model->refreshCurrentPanel();
    const auto isGreen = [&f]() {
        return f.model->getInterfaceProperty(QStringLiteral("connectInd"))
            .toString()
            .endsWith(QStringLiteral("/indicator_grn.png"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(isGreen(), Patience);
    QVERIFY(device.connectionCount() >= 2);
    // Asked "SUB" first, then the get.
    QVERIFY(exactly(device, "SUB") >= 1);
    QVERIFY(device.commandCount("GA\"") >= 1);
}

VR_TEST_MAIN(TestDeviceAnswers)
#include "tst_deviceanswers.moc"
