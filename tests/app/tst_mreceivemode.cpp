/*
 * Tests MReceiveMode, which listens for a project file from the design software, stores it in the
 * designs folder and hands over to a loader. While it does so, MConnections polling is stopped and
 * reports are held. init routes message boxes through a runner that records title and text and
 * answers Ok. The receive wait is driven by a hook that either starts a scripted sender or presses
 * Cancel. The cases cover a successful receive, a cancel or a port already in use (each with
 * polling on or off beforehand), and a designs folder that cannot be made.
 */
#include "TestFiles.h"
#include "VrTest.h"

#include "MarkingTranslator.h"
#include "ScriptedSender.h"
#include "TestDevices.h"
#include "app/DQmlMessageDialog.h"
#include "app/MConnections.h"
#include "app/MNetworkInfo.h"
#include "app/MReceiveMode.h"
#include "comms/ITcpServer.h"
#include "project/FolderSettings.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

// Writes the designs folder into the settings that FolderSettings names, so that received files go
// there.
void setDesignsFolder(const QString &folder)
{
    QSettings(FolderSettings::organisation(), FolderSettings::application())
        .setValue(FolderSettings::designsFolderKey(), folder);
}

// Clicks Cancel if the box has that button; a null box, or one without Cancel, is left alone.
void pressCancel(QMessageBox *pBox)
{
    if (QAbstractButton *pButton = pBox ? pBox->button(QMessageBox::Cancel) : nullptr)
        pButton->click();
}

// Receive mode over a connection service of its own, listening on
// 127.0.0.1 at a free port, its designs folder in the test's folder.
struct Rig
{
    Rig()
    {
        setDesignsFolder(QDir::current().filePath("designs"));
        connections.setUpPolling(nullptr);
        // Port 0 lets the system pick a free port when listening starts.
        mode.setPort(0);
        mode.setListenAddress(QHostAddress::LocalHost);
    }

    // connections is declared before mode, so it is built first and destroyed after mode, which is
    // constructed from it.
    MConnections connections;
    MReceiveMode mode{connections};
};

} // namespace

class TestMReceiveMode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void receivedProjectIsStoredThenLoaded();
    void cancelResumesPollingAsItWas_data();
    void cancelResumesPollingAsItWas();
    void failuresShowInTheirBox();

private:
    // Each box shown through the runner, recorded as "title|text".
    QStringList m_boxes;
};

void TestMReceiveMode::init()
{
    // Each case starts without the designs folder, so the receive must create it.
    QDir(QDir::current().filePath("designs")).removeRecursively();
    m_boxes.clear();
    // No box blocks the test: each is recorded and answered Ok.
    DQmlMessageDialog::setMessageBoxRunner([this](QMessageBox &box) {
        m_boxes.append(box.windowTitle() + "|" + box.text());
        return int(QMessageBox::Ok);
    });
    // A fixed address makes the receive box text predictable.
    MNetworkInfo::setAddressSource([] { return QList<QHostAddress>{QHostAddress("192.0.2.7")}; });
}

void TestMReceiveMode::cleanup()
{
    DQmlMessageDialog::setMessageBoxRunner(nullptr);
    MNetworkInfo::setAddressSource(nullptr);
}

// The file goes to the designs folder (made on the way); the project is
// loaded while the reports are still held, and once the receive has ended
// the indicator is announced. Polling stays stopped: bringing the new
// project on line is the loader's.
void TestMReceiveMode::receivedProjectIsStoredThenLoaded()
{
    Rig rig;
    // Polling starts on, so the case can see that it stops during the wait and is not restarted
    // afterwards.
    rig.connections.pollingTimer()->start(MConnections::PollingIntervalMs);
    const QByteArray panel = TestDevices::oneFaderPanel();
    ScriptedSender sender;
    // The panel goes out in 100-byte chunks, and closing the connection ends the file.
    sender.writeInChunks(panel, 100).close();
    QString boxTitle;
    QString boxText;
    // The hook runs while the receive box is up. It checks that polling has stopped, then connects
    // the sender to the port the server actually got.
    rig.mode.setWaitHook([&](QMessageBox *pBox) {
        boxTitle = pBox ? pBox->windowTitle() : QString();
        boxText = pBox ? pBox->text() : QString();
        QVERIFY(!rig.connections.pollingTimer()->isActive());
        sender.start(rig.mode.receiveServer()->serverPort());
    });
    QSignalSpy announced(&rig.connections, &MConnections::changedStatusIndicator);
    int loads = 0;
    // The path is taken before the receive so that the loader can read the file there.
    const QString target = rig.mode.receivedDesignPath(false);

    // The loader runs once inside receiveAndLoad, while receiving is still true and reports are
    // held. At that point the file is complete and nothing has been announced yet.
    QVERIFY(rig.mode.receiveAndLoad([&] {
        ++loads;
        QVERIFY(rig.mode.isReceiving());
        QVERIFY(rig.connections.isHoldingReports());
        QCOMPARE(readAll(target), panel);
        QCOMPARE(announced.size(), 0);
    }));
    QCOMPARE(loads, 1);
    QCOMPARE(boxTitle, QString("Receive Control Panel..."));
    QCOMPARE(boxText, QString("Mobile IP Address:\n\n192.0.2.7\n"));
    QCOMPARE(target, QDir::current().filePath("designs") + "/download.cpn");
    QVERIFY(!rig.mode.isReceiving());
    QVERIFY(!rig.connections.isHoldingReports());
    QCOMPARE(announced.size(), 1);
    QCOMPARE(rig.mode.receiveServer(), nullptr);
    QVERIFY(!rig.connections.pollingTimer()->isActive());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
}

void TestMReceiveMode::cancelResumesPollingAsItWas_data()
{
    QTest::addColumn<bool>("polling");
    QTest::addColumn<bool>("portTaken");
    QTest::newRow("polling before") << true << false;
    QTest::newRow("stopped before") << false << false;
    // Another program listens on the port: no receive box and no wait,
    // but a box that says so.
    QTest::newRow("port in use") << true << true;
    QTest::newRow("port in use, stopped before") << false << true;
}

// Nothing is loaded; polling is as it was before the receive.
void TestMReceiveMode::cancelResumesPollingAsItWas()
{
    QFETCH(bool, polling);
    QFETCH(bool, portTaken);
    Rig rig;
    QTcpServer other;
    // Another QTcpServer holds a port, and the rig is pointed at it, so listening fails with a
    // logged warning.
    if (portTaken) {
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        rig.mode.setPort(other.serverPort());
        QTest::ignoreMessage(QtWarningMsg, "Failed to open receive mode server.");
    }
    if (polling)
        rig.connections.pollingTimer()->start(MConnections::PollingIntervalMs);
    bool waited = false;
    rig.mode.setWaitHook([&waited](QMessageBox *pBox) {
        waited = true;
        pressCancel(pBox);
    });
    QSignalSpy announced(&rig.connections, &MConnections::changedStatusIndicator);
    int loads = 0;

    // Both outcomes return false. The hook runs only when listening succeeded.
    QVERIFY(!rig.mode.receiveAndLoad([&] { ++loads; }));
    QCOMPARE(waited, !portTaken);
    QCOMPARE(rig.mode.receiveServer(), nullptr);
    QCOMPARE(loads, 0);
    // The timer returns to its earlier state, while isPollingActive is true in every row.
    QCOMPARE(rig.connections.pollingTimer()->isActive(), polling);
    QVERIFY(rig.connections.isPollingActive());
    QCOMPARE(announced.size(), 1);
    QVERIFY(!QFile::exists(rig.mode.receivedDesignPath(false)));
    if (!portTaken) {
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
        return;
    }
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first(), QStringLiteral("Receive Control Panel...|Receive Mode Failure: Cannot listen on "
                                             "port %1 for a project from the design software. Another "
                                             "program on this computer may be using that port.")
                                  .arg(other.serverPort()));

    // The operator's text passes through the translator.
    m_boxes.clear();
    // With the marking translator for MModel, the title, the failure prefix and the message each
    // come out bracketed, so each is translated on its own.
    MarkingTranslator translator("MModel");
    QTest::ignoreMessage(QtWarningMsg, "Failed to open receive mode server.");
    QVERIFY(!rig.mode.receiveDesign());
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().startsWith(QStringLiteral("[Receive Control Panel...]|[Receive Mode Failure: ]"
                                                       "[Cannot listen on port %1 ")
                                            .arg(other.serverPort())),
             qPrintable(m_boxes.first()));
}

// A designs folder that cannot be made fails before anything listens; the
// failure box carries the text and the advice.
void TestMReceiveMode::failuresShowInTheirBox()
{
    Rig rig;
    // An ordinary file sits where the designs folder's parent must be, so the folder cannot be
    // made.
    QFile blocker(QDir::current().filePath("blocker-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setDesignsFolder(blocker.fileName() + "/designs");
    bool waited = false;
    rig.mode.setWaitHook([&](QMessageBox *) { waited = true; });

    // The failure is also logged as a warning. The pattern matches only its start, since the rest
    // carries the path.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Receive Mode Failure: Cannot create the folder"));
    QVERIFY(!rig.mode.receiveDesign());
    QVERIFY(!waited);
    QCOMPARE(rig.mode.receiveServer(), nullptr);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().startsWith("Receive Control Panel...|Receive Mode Failure: Cannot create the folder"),
             qPrintable(m_boxes.first()));
    QVERIFY(m_boxes.first().endsWith("\n\nTry both re-installing and running this application with "
                                     "Administrator priveleges."));
}

VR_TEST_MAIN(TestMReceiveMode)
#include "tst_mreceivemode.moc"
