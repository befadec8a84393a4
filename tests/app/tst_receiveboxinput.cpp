#include "TestFiles.h"
#include "VrTest.h"

#include "ClosedPort.h"
#include "DemoAtPorts.h"
#include "QuickItemSearch.h"
#include "ScriptedSender.h"
#include "ShownControls.h"
#include "SimulatedVdsDevice.h"
#include "app/DQmlMessageDialog.h"
#include "app/MModel.h"
#include "app/MainWindow.h"
#include "app/VQmlFrame.h"
#include "comms/IComposite.h"
#include "comms/ITcpServer.h"
#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "controls/WPanelLink.h"
#include "controls/WRegion.h"
#include "project/FolderSettings.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int Patience = 10000;
// The first argument that makes this test program run the program itself.
const char kProgramArgument[] = "--program-closed-while-receiving";
// What the child program prints once its receive box is up.
const QByteArray kBoxUp = "receive box up";
// What it prints when it closes its window after part of a project.
const QByteArray kClosing = "closing the window after";
// The archive the child program pushes part of; the stored project is
// another.
const QString kPushedFile = QStringLiteral("pushed.cpz");

const QByteArray kMusicGainKey = "GA\"Music Gain\">1";
const QByteArray kMusicGainSet = "SA \"Music Gain\">1=";
constexpr double kMusicGainAtDevice = -10.0;
constexpr double kMusicGainStep = 0.5;

// A click as the window system hands it to the application, which refuses
// it while a modal box blocks the window; false without an item.
bool click(QQuickWindow *pView, const QQuickItem *pItem)
{
    if (!pView || !pItem)
        return false;
    // Offscreen, positioners lay out only for a frame: draw one, so that
    // the click hits what an operator would see.
    pView->grabWindow();
    const QPointF centre = pItem->mapToScene(QPointF(pItem->width() / 2, pItem->height() / 2));
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

// The entry of a pop-up menu that shows the text, or null.
QQuickItem *menuEntry(QQuickItem *pMenu, const QString &text)
{
    const int count = pMenu ? pMenu->property("count").toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QQuickItem *pEntry = findQuickItem(pMenu, QStringLiteral("menuEntry%1").arg(i));
        if (pEntry && pEntry->property("text").toString() == text)
            return pEntry;
    }
    return nullptr;
}

// The system menu opened with its button, and "Receive..." chosen, as the
// operator does; false when an item was missing or the menu did not open.
// Works outside a test function too (the child program uses it).
bool chooseReceive(MainWindow &window)
{
    QQuickView *pView = window.view();
    QQuickItem *pRoot = pView ? pView->rootObject() : nullptr;
    QQuickItem *pMenu = findQuickItem(pRoot, QStringLiteral("setupMenu"));
    if (!pMenu || !click(pView, findQuickItem(pRoot, QStringLiteral("menuButton"))))
        return false;
    if (!QTest::qWaitFor([pMenu] { return pMenu->isVisible(); }, Patience))
        return false;
    return click(pView, menuEntry(pMenu, QStringLiteral("Receive...")));
}

void pressCancel(QMessageBox *pBox)
{
    if (QAbstractButton *pButton = pBox ? pBox->button(QMessageBox::Cancel) : nullptr)
        pButton->click();
}

QString shownPanel(const MModel *pModel)
{
    return pModel->currentPanel() ? pModel->currentPanel()->name() : QString();
}

// Whether the link or region took a click: it jumps a moment later.
bool jumpPending(const WWidget *pWidget)
{
    if (const auto *pLink = qobject_cast<const WPanelLink *>(pWidget))
        return pLink->jumpTimer().isActive();
    if (const auto *pRegion = qobject_cast<const WRegion *>(pWidget))
        return pRegion->isJumpPending();
    return false;
}

// The program as main() runs it, from the stored project in the designs
// folder, its receive mode on 127.0.0.1 at a free port; its window is
// closed while the receive box is up, at once or once part of a project
// has come. Run as a child process by the test.
int runProgramClosedWhileReceiving(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray how = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    MainWindow window;
    window.setApplication(&app);
    window.show();

    MModel *pModel = window.model();
    pModel->receiveMode().setPort(0);
    pModel->receiveMode().setListenAddress(QHostAddress::LocalHost);
    ScriptedSender sender;
    pModel->receiveMode().setWaitHook([&](QMessageBox *) {
        std::printf("%s\n", kBoxUp.constData());
        std::fflush(stdout);
        if (how == "part") {
            const QByteArray part = readAll(kPushedFile).left(3000);
            sender.writeInChunks(part, 1000).wait(50).then([&window, size = part.size()] {
                std::printf("%s %lld bytes\n", kClosing.constData(), qlonglong(size));
                std::fflush(stdout);
                window.close();
            });
            sender.start(pModel->receiveServer()->serverPort());
        } else {
            QTimer::singleShot(0, &window, [&] { window.close(); });
        }
    });
    // Worked from the running event loop, as the operator works it.
    QTimer::singleShot(0, &window, [&] {
        if (!QTest::qWaitForWindowExposed(&window) || !chooseReceive(window)) {
            std::fprintf(stderr, "the system menu could not be worked\n");
            app.exit(3);
        }
    });
    return app.exec();
}

} // namespace

// While the receive box is up, whatever the operator clicks in the window
// neither ends the program nor acts on values that nobody reads; closing
// the window ends the reception and the program.
class TestReceiveBoxInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void linkWhileTheBoxIsUp_data();
    void linkWhileTheBoxIsUp();
    void levelStepWhileTheBoxIsUp();
    void windowClosedWhileTheBoxIsUp_data();
    void windowClosedWhileTheBoxIsUp();

private:
    // The program's window on the stored demo, its processor on line.
    std::unique_ptr<MainWindow> startProgram();
    // "Receive..." chosen in the system menu; whileUp runs while the
    // receive box is up, then the box's Cancel is pressed.
    void receiveWith(MainWindow &window, const std::function<void()> &whileUp);
    // The values the processor was sent for the music gain in this test
    // function, in order.
    QList<double> musicGainSets() const;

    SimulatedVdsDevice m_device;
    QString m_designs;
    QString m_target;
    QByteArray m_stored;
    QStringList m_boxes;
    qsizetype m_firstCommand = 0;
};

void TestReceiveBoxInput::initTestCase()
{
    m_device.setValueStoreEnabled(true);
    QVERIFY(m_device.listen());
    const QString pushed = writeDemoAtPorts(closedLocalPort());
    QVERIFY(!pushed.isEmpty());
    QVERIFY(QFile::rename(pushed, QDir::current().filePath(kPushedFile)));
    const QString stored = writeDemoAtPorts(m_device.port());
    QVERIFY(!stored.isEmpty());
    m_stored = readAll(stored);
    QVERIFY(!m_stored.isEmpty());
    m_designs = QDir::current().filePath(QStringLiteral("designs"));
    m_target = m_designs + QStringLiteral("/download.cpn");
    QSettings(FolderSettings::organisation(), FolderSettings::application())
        .setValue(FolderSettings::designsFolderKey(), m_designs);
    MModel::setAddressSource([] { return QList<QHostAddress>{QHostAddress::LocalHost}; });
    DQmlMessageDialog::setMessageBoxRunner([this](QMessageBox &box) {
        m_boxes.append(box.text());
        return int(QMessageBox::Ok);
    });
    MModel::setWarningBoxRunner([this](QMessageBox &box) {
        m_boxes.append(box.text());
        return int(QMessageBox::Ok);
    });
}

void TestReceiveBoxInput::init()
{
    m_boxes.clear();
    m_firstCommand = m_device.commands().size();
    m_device.setValue(kMusicGainKey, QByteArray::number(kMusicGainAtDevice, 'f', 1));
    QVERIFY(QDir().mkpath(m_designs));
    QVERIFY(writeFile(m_target, m_stored));
}

void TestReceiveBoxInput::cleanup()
{
    QDir(m_designs).removeRecursively();
}

std::unique_ptr<MainWindow> TestReceiveBoxInput::startProgram()
{
    auto pWindow = std::make_unique<MainWindow>();
    pWindow->show();
    if (!QTest::qWaitForWindowExposed(pWindow.get()))
        return nullptr;
    MModel *pModel = pWindow->model();
    pModel->receiveMode().setPort(0);
    pModel->receiveMode().setListenAddress(QHostAddress::LocalHost);
    if (!QTest::qWaitFor(
            [pModel] { return pModel->interfaces()->connectedCount() == pModel->interfaces()->interfaceCount(); },
            Patience))
        return nullptr;
    return pWindow;
}

void TestReceiveBoxInput::receiveWith(MainWindow &window, const std::function<void()> &whileUp)
{
    MModel *pModel = window.model();
    bool reached = false;
    pModel->receiveMode().setWaitHook([&](QMessageBox *pBox) {
        reached = true;
        if (pBox && pBox->isVisible())
            whileUp();
        else
            QFAIL("the receive box is not shown");
        pressCancel(pBox);
    });
    QVERIFY2(chooseReceive(window), "the system menu offers no \"Receive...\"");
    QTRY_VERIFY2_WITH_TIMEOUT(reached, "the receive box", Patience);
    QTRY_VERIFY2_WITH_TIMEOUT(!pModel->isReceiving(), "the end of the reception", Patience);
    pModel->receiveMode().setWaitHook({});
}

QList<double> TestReceiveBoxInput::musicGainSets() const
{
    QList<double> values;
    const QList<SimulatedVdsDevice::Command> commands = m_device.commands();
    for (const SimulatedVdsDevice::Command &command : commands.mid(m_firstCommand)) {
        if (command.text.startsWith(kMusicGainSet))
            values.append(command.text.mid(kMusicGainSet.size()).toDouble());
    }
    return values;
}

void TestReceiveBoxInput::linkWhileTheBoxIsUp_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("target");
    QTest::newRow("panel link") << "Go to Levels" << "Levels";
    QTest::newRow("link to another scene") << "Go to Zones" << "Music Zone";
    QTest::newRow("region") << "Audience" << "Mic Zone";
}

// A link or region clicked while the box is up: the program stays, and the
// page shown either follows the link or stays as it was; once the box has
// gone the link works as before.
void TestReceiveBoxInput::linkWhileTheBoxIsUp()
{
    QFETCH(QString, control);
    QFETCH(QString, target);
    std::unique_ptr<MainWindow> pWindow = startProgram();
    QVERIFY2(pWindow, "the program on line");
    MModel *pModel = pWindow->model();
    QCOMPARE(shownPanel(pModel), QStringLiteral("Overview"));

    bool followed = false;
    receiveWith(*pWindow, [&] {
        WWidget *pLink = shownWidget(*pModel, control);
        QVERIFY(pLink && pLink->item());
        QVERIFY(click(pWindow->view(), pLink->item()));
        followed = jumpPending(pLink);
        if (followed)
            QTRY_COMPARE_WITH_TIMEOUT(shownPanel(pModel), target, Patience);
        else
            QCOMPARE(shownPanel(pModel), QStringLiteral("Overview"));
    });
    QVERIFY(pWindow->isVisible());
    QCOMPARE(shownPanel(pModel), followed ? target : QStringLiteral("Overview"));
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    QCOMPARE(readAll(m_target), m_stored);

    if (!followed) {
        QVERIFY(click(pWindow->view(), shownWidget(*pModel, control)->item()));
        QTRY_COMPARE_WITH_TIMEOUT(shownPanel(pModel), target, Patience);
    }
}

// The "Buttons" scene chosen from the scene menu while the box is up, then
// the music gain's "+": the processor is sent nothing, or a step from the
// value it holds. Once the box has gone the same choice and press step
// from the processor's value: that set comes on the same connection after
// any set made while the box was up.
void TestReceiveBoxInput::levelStepWhileTheBoxIsUp()
{
    std::unique_ptr<MainWindow> pWindow = startProgram();
    QVERIFY2(pWindow, "the program on line");
    MModel *pModel = pWindow->model();
    QQuickView *pView = pWindow->view();
    QQuickItem *pRoot = pView->rootObject();
    QQuickItem *pSceneMenu = findQuickItem(pRoot, QStringLiteral("sceneMenu"));
    QQuickItem *pSceneTitle = findQuickItem(pRoot, QStringLiteral("sceneTitleArea"));
    QVERIFY(pSceneMenu && pSceneTitle);
    const auto chooseButtonsScene = [&] {
        QVERIFY(click(pView, pSceneTitle));
        if (pSceneMenu->isVisible())
            QVERIFY(click(pView, menuEntry(pSceneMenu, QStringLiteral("Buttons"))));
    };
    const auto pressPlus = [&] {
        WWidget *pLevel = shownWidget(*pModel, QStringLiteral("Music Level"));
        QVERIFY(pLevel);
        QVERIFY(click(pView, findQuickItem(pLevel->item(), QStringLiteral("upButton"))));
    };

    receiveWith(*pWindow, [&] {
        chooseButtonsScene();
        if (pModel->getInterfaceProperty("sceneTitle").toString() == QLatin1String("Buttons"))
            pressPlus();
    });
    QVERIFY(pWindow->isVisible());

    // Shown and read as at any other time.
    chooseButtonsScene();
    QTRY_COMPARE_WITH_TIMEOUT(pModel->getInterfaceProperty("sceneTitle").toString(), QStringLiteral("Buttons"),
                              Patience);
    WWidget *pLevel = shownWidget(*pModel, QStringLiteral("Music Level"));
    QVERIFY(pLevel);
    QTRY_COMPARE_WITH_TIMEOUT(pLevel->itemProperty("valueText").toString(),
                              QString::number(m_device.value(kMusicGainKey).toDouble(), 'f', 1), Patience);
    // It takes presses once it has the processor's value.
    QTRY_VERIFY2_WITH_TIMEOUT(!pLevel->isInputBlocked(), "the level read", Patience);
    const qsizetype setsBefore = musicGainSets().size();
    pressPlus();
    QTRY_VERIFY2_WITH_TIMEOUT(musicGainSets().size() > setsBefore, "the set after the box", Patience);

    // Each set steps from what the processor held then.
    double held = kMusicGainAtDevice;
    for (const double sent : musicGainSets()) {
        QVERIFY2(qFuzzyCompare(sent, held + kMusicGainStep),
                 qPrintable(QStringLiteral("sent %1 while the processor held %2").arg(sent).arg(held)));
        held = sent;
    }
}

void TestReceiveBoxInput::windowClosedWhileTheBoxIsUp_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("nothing received yet") << "waiting";
    QTest::newRow("part of a project received") << "part";
}

// The window closed while the box is up: the reception ends as with
// Cancel, the program ends, and the stored project is as it was.
void TestReceiveBoxInput::windowClosedWhileTheBoxIsUp()
{
    QFETCH(QString, how);
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&program, &QProcess::readyRead, this, [&] { output += program.readAll(); });
    QSignalSpy finished(&program, &QProcess::finished);
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kProgramArgument), how});

    const auto stop = [&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(Patience);
        }
    };
    QTRY_VERIFY2_WITH_TIMEOUT(output.contains(kBoxUp) || !finished.isEmpty(),
                              "the program's receive box", 3 * Patience);
    if (!output.contains(kBoxUp)) {
        stop();
        QFAIL(qPrintable(QStringLiteral("the program ended before its receive box was up:\n")
                         + QString::fromLocal8Bit(output)));
    }
    // It may have ended already: a wait would then be for a second end.
    if (finished.isEmpty() && !finished.wait(Patience)) {
        stop();
        QFAIL("the program kept running after its window was closed");
    }
    if (how == QLatin1String("part"))
        QVERIFY2(output.contains(kClosing + " 3000 bytes"), output.constData());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(QString::fromLocal8Bit(output)));
    QCOMPARE(readAll(m_target), m_stored);
    QVERIFY(!QFileInfo::exists(m_target + QLatin1Char('t')));
}

VR_TEST_MAIN_WITH_CHILD(TestReceiveBoxInput, kProgramArgument, runProgramClosedWhileReceiving)
#include "tst_receiveboxinput.moc"
