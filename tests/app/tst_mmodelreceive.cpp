/*
 * Drives the model's receive mode end to end and checks what it stores, unpacks and shows
 * afterwards. A ScriptedSender pushes scripted bytes over TCP to the model's receive server, while
 * one SimulatedVdsDevice, listening for the whole test case, answers the projects' processor. init
 * points the designs folder setting at a fresh folder for each test and builds the old archive.
 * makeModel stores that archive as the project and opens it with connections on. Every message box
 * and archive error is captured into m_boxes rather than shown, and each receive test starts its
 * sender from the wait hook, because the server port is only known once the server listens.
 */
#include "TestFiles.h"
#include "VrTest.h"

#include "ArchiveFolderSetup.h"
#include "ArchiveWriter.h"
#include "FolderSnapshot.h"
#include "ModelFixture.h"
#include "ScriptedSender.h"
#include "SimulatedVdsDevice.h"
#include "SourceTree.h"
#include "TestDevices.h"
#include "app/DQmlMessageDialog.h"
#include "app/MConnections.h"
#include "app/MModel.h"
#include "app/MQmlInterface.h"
#include "comms/IComposite.h"
#include "comms/ITcpServer.h"
#include "comms/PProtocol.h"
#include "controls/CComposite.h"
#include "devices/HChassis.h"
#include "devices/HRoot.h"
#include "project/UArchive.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

QByteArray sourceFile(const QString &relative)
{
    // The path is relative to the demo resources folder of the source tree.
    return SourceTree::read(QStringLiteral("resources/demo/") + relative);
}

// A demo file with its processor moved to a test port.
QByteArray atPort(const QString &relative, quint16 port)
{
    QByteArray content = sourceFile(relative);
    // replace changes every occurrence of that text in the file, wherever it appears.
    content.replace("10055", QByteArray::number(port));
    return content;
}

QByteArray designAt(quint16 port)
{
    // The design file gets the same port as the panels, so the devices it describes reach the same
    // simulated device.
    return atPort("project/Demo.vpj", port);
}

// The demo project as the design software would push it, its processor
// at a test port.
QByteArray demoArchive(quint16 port)
{
    // Member names start with a slash and images go under /image/; toByteArray yields the archive
    // exactly as a sender would push it.
    ArchiveWriter writer;
    writer.addFile("/Demo.cpf", atPort("Demo.cpf", port));
    writer.addFile("/project/Demo.vpj", designAt(port));
    for (const char *image : {"Demo.png", "MusicPlayer.png", "HandheldMic.png"})
        writer.addFile(QStringLiteral("/image/") + image, sourceFile(QStringLiteral("image/") + image));
    return writer.toByteArray();
}

// The project shown before a receive: one scene "Only", same processor.
QByteArray oldArchive(quint16 port)
{
    ArchiveWriter writer;
    // The old panel comes from TestDevices and gives the single scene "Only", while the design is
    // the demo's, so the old project talks to the same device as the new one.
    writer.addFile("/Old.cpf", TestDevices::oneFaderPanel());
    writer.addFile("/project/Old.vpj", designAt(port));
    return writer.toByteArray();
}

// A member as it goes into a pushed archive: its content, or (raw) its
// stored bytes as they are.
struct PushedMember
{
    // Path of the member inside the archive, with a leading slash.
    QString name;
    // Content to be packed, or with raw set the stored bytes written as they are.
    QByteArray bytes;
    // Raw members let a test place a malformed length header or a broken stream in the archive.
    bool raw = false;
};

QByteArray archiveOf(const QList<PushedMember> &members)
{
    // Members are written in list order and duplicates are passed on as given; the rows that name
    // a member twice rely on this.
    ArchiveWriter writer;
    for (const PushedMember &member : members) {
        if (member.raw)
            writer.addRaw(member.name, member.bytes);
        else
            writer.addFile(member.name, member.bytes);
    }
    return writer.toByteArray();
}

QByteArray bigEndian(quint32 value)
{
    char bytes[4];
    // The most significant byte comes first, so 100 gives the bytes 00 00 00 64.
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Stored bytes that declare a length other than what the stream gives.
QByteArray declaring(quint32 length, const QByteArray &content)
{
    // qCompress output begins with the uncompressed length as four big-endian bytes, followed by
    // the zlib stream. mid(4) drops that header and the chosen length takes its place, so 16 MiB
    // of zeros can declare only 100 bytes.
    return bigEndian(length) + qCompress(content).mid(4);
}

void setDesignsFolder(const QString &folder)
{
    // The same organization and application names are used on every call, so each call overwrites
    // the value left by the last one.
    QSettings settings(QStringLiteral("Halvern"), QStringLiteral("Varolin Remote 3.1"));
    settings.setValue(QStringLiteral("Path/Designs"), folder);
}

void pressCancel(QMessageBox *pBox)
{
    // Nothing happens when the box is gone (a cleared QPointer passes null) or when it has no
    // Cancel button.
    if (QAbstractButton *pButton = pBox ? pBox->button(QMessageBox::Cancel) : nullptr)
        pButton->click();
}

} // namespace

// Each private slot is a QtTest function. A slot ending in _data supplies the rows for the slot of
// the same name, and init and cleanup run around every row.
class TestMModelReceive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pushedProjectReplacesTheOldOne();
    void barePanelFileIsTaken();
    void failedPushKeepsTheOldProject_data();
    void failedPushKeepsTheOldProject();
    void pushedArchiveIsCheckedWhole_data();
    void pushedArchiveIsCheckedWhole();
    void archiveFolderThatCannotTakeThePush_data();
    void archiveFolderThatCannotTakeThePush();
    void secondClientIsNotHeard();
    void unmakeableDesignsFolderFailsBeforeListening();
    void targetThatCannotBeReplaced();
    void secondReceiveIsRefused();
    void lostConnectionSubscribesAgainAfterCancel();
    void lossDuringReceiveReachesTheProtocol();
    void newProjectAsksOnceForItsSubscription_data();
    void newProjectAsksOnceForItsSubscription();

private:
    // A model showing the old project with its connections on, receiving
    // on 127.0.0.1 at a free port.
    std::unique_ptr<ModelFixture> makeModel();
    // Returns true only if every check below holds, and logs each failed one by name so a failure
    // says which part of the old project changed.
    bool keptTheOldProject(ModelFixture &f);

    // Shared by all tests and listening from initTestCase; its connection count keeps growing
    // across tests, so tests compare against counts taken beforehand.
    SimulatedVdsDevice m_device;
    // Two levels below a folder named after the test, which cleanup removes as a whole.
    QString m_designs;
    // The stored project file that a receive replaces and that tests compare with the pushed
    // bytes.
    QString m_target;
    // Bytes of the old project archive, written to m_target by makeModel and compared by
    // keptTheOldProject.
    QByteArray m_old;
    // Text of every message box and archive error report since init.
    QStringList m_boxes;
};

void TestMModelReceive::initTestCase()
{
    // The device must listen first, because every archive built later embeds its port.
    QVERIFY(m_device.listen());
    // The demo's gain is answered and may be subscribed to.
    m_device.setValueStoreEnabled(true);
    m_device.setValue("GA\"Music Gain\">0", "-6.0");
    // The runner records the text and returns Ok without showing the box, so no test blocks on a
    // modal dialog.
    DQmlMessageDialog::setMessageBoxRunner([this](QMessageBox &box) {
        m_boxes.append(box.text());
        return int(QMessageBox::Ok);
    });
    // Archive errors go into the same list, so a count of m_boxes covers both kinds of report.
    UArchive::setErrorReporter([this](const QString &message) { m_boxes.append(message); });
}

void TestMModelReceive::init()
{
    // Cleared per test and per data row, so each test sees only its own reports.
    m_boxes.clear();
    // Missing levels: the first receive has to make them all.
    m_designs = QDir::current().filePath(QStringLiteral("designs-%1/a/b").arg(QTest::currentTestFunction()));
    setDesignsFolder(m_designs);
    m_target = m_designs + "/download.cpn";
    // Built here rather than once, because lossDuringReceiveReachesTheProtocol rebuilds it for its
    // own device's port.
    m_old = oldArchive(m_device.port());
}

void TestMModelReceive::cleanup()
{
    // The address source is static on MModel, so it is reset to keep one test's source out of the
    // next.
    MModel::setAddressSource(nullptr);
    // Removes designs-<test>, the folder above m_designs, together with the a/b levels below it.
    QDir(QDir::current().filePath(QStringLiteral("designs-%1").arg(QTest::currentTestFunction())))
        .removeRecursively();
}

std::unique_ptr<ModelFixture> TestMModelReceive::makeModel()
{
    auto f = std::make_unique<ModelFixture>();
    // mkpath creates all the missing levels; the old project is written only if the folder could
    // be made.
    if (QDir().mkpath(m_designs))
        writeFile(m_target, m_old);
    f->openConnected(MModel::projectFilePath());
    // Port 0 lets the system choose a free port; tests read the chosen one from
    // receiveServer()->serverPort() inside the wait hook.
    f->model->receiveMode().setPort(0);
    f->model->receiveMode().setListenAddress(QHostAddress::LocalHost);
    // Two addresses are reported for the box text; pushedProjectReplacesTheOldOne sets a single
    // one so it can compare that text exactly.
    MModel::setAddressSource([] {
        return QList<QHostAddress>{QHostAddress("192.0.2.7"), QHostAddress::LocalHost};
    });
    return f;
}

bool TestMModelReceive::keptTheOldProject(ModelFixture &f)
{
    MModel &model = *f.model;
    bool ok = true;
    auto check = [&ok](bool condition, const char *what) {
        if (!condition)
            qWarning("not kept: %s", what);
        ok = ok && condition;
    };
    check(readAll(m_target) == m_old, "stored project");
    // The temporary file is the target's name with "t" appended; a failed receive must not leave
    // it behind.
    check(!QFileInfo::exists(m_target + "t"), "no temporary file left");
    check(model.scenes()->name() == "Old.cpf", "panels shown");
    check(model.getInterfaceProperty("sceneTitle").toString() == "Only", "scene shown");
    check(model.pollingTimer()->isActive(), "polling runs");
    check(model.isPollingActive(), "panel polls");
    check(model.receiveServer() == nullptr, "server gone");
    check(!model.isReceiving(), "receive mode over");
    return ok;
}

void TestMModelReceive::pushedProjectReplacesTheOldOne()
{
    // The designs folder and its parents do not exist yet: the receive
    // makes them all. The old project comes from elsewhere.
    QVERIFY(!QFileInfo::exists(m_designs.section('/', 0, -3)));
    auto f = std::make_unique<ModelFixture>();
    // The old project is opened from outside the designs folder, so m_target does not exist before
    // the receive.
    const QString oldPath = QDir::current().filePath("old.cpz");
    QVERIFY(writeFile(oldPath, m_old));
    f->openConnected(oldPath);
    f->model->receiveMode().setPort(0);
    f->model->receiveMode().setListenAddress(QHostAddress::LocalHost);
    MModel::setAddressSource([] { return QList<QHostAddress>{QHostAddress("192.0.2.7")}; });
    QCOMPARE(f->model->scenes()->name(), QString("Old.cpf"));
    // The connection count is read only after the old project has connected, so the later
    // comparison sees only the reconnection made after the receive.
    QTRY_COMPARE(f->model->interfaces()->connectedCount(), 1);
    const int connectionsBefore = m_device.connectionCount();

    const QByteArray pushed = demoArchive(m_device.port());
    ScriptedSender sender;
    // The archive goes out in 4000-byte writes, and then the sender closes the connection.
    sender.writeInChunks(pushed, 4000).close();
    QString boxText;
    // The hook runs while the receive box is up. By then polling must have stopped, and only now
    // does the server have a port to start the sender on.
    f->model->receiveMode().setWaitHook([&](QMessageBox *pBox) {
        QVERIFY(pBox);
        boxText = pBox->text();
        QVERIFY(!f->model->pollingTimer()->isActive());
        sender.start(f->model->receiveServer()->serverPort());
    });

    // The menu entry runs the whole receive, and the sender has already finished when it returns.
    QVERIFY(f->model->showMenu("Receive..."));
    QVERIFY(sender.finished());
    QCOMPARE(boxText, QString("Mobile IP Address:\n\n192.0.2.7\n"));
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    // The stored file must hold the pushed archive byte for byte.
    QCOMPARE(readAll(m_target), pushed);
    QVERIFY(!QFileInfo::exists(m_target + "t"));
    QCOMPARE(f->model->scenes()->name(), QString("Demo.cpf"));
    QCOMPARE(f->model->getInterfaceProperty("sceneTitle").toString(), QString("Demo"));
    QCOMPARE(f->model->currentPanel()->name(), QString("Overview"));
    QVERIFY(f->model->pollingTimer()->isActive());
    QCOMPARE(f->model->receiveServer(), nullptr);
    QVERIFY(!f->model->isReceiving());
    // The new project's processor is reached again, and so is the proxy
    // through which its ARX amplifier is reached (the same device here).
    QCOMPARE(f->model->interfaces()->interfaceCount(), 2);
    QTRY_COMPARE(f->model->interfaces()->connectedCount(), 2);
    QVERIFY(m_device.connectionCount() > connectionsBefore);
    QTRY_VERIFY(f->model->getInterfaceProperty("connectInd").toString().endsWith("/indicator_grn.png"));
}

void TestMModelReceive::barePanelFileIsTaken()
{
    auto f = makeModel();
    QByteArray panel = TestDevices::oneFaderPanel();
    // Renaming the scene makes the shown title prove that the pushed panel was loaded rather than
    // the old "Only" scene.
    panel.replace("<Scene name=\"Only\">", "<Scene name=\"Bare\">");
    ScriptedSender sender;
    // A bare panel file instead of an archive, sent in 100-byte writes.
    sender.writeInChunks(panel, 100).close();
    f->model->receiveMode().setWaitHook(
        [&](QMessageBox *) { sender.start(f->model->receiveServer()->serverPort()); });

    QVERIFY(f->model->receiveAndLoadDesign());
    // The bare panel is stored exactly as sent.
    QCOMPARE(readAll(m_target), panel);
    QCOMPARE(f->model->getInterfaceProperty("sceneTitle").toString(), QString("Bare"));
    QVERIFY(m_boxes.isEmpty());
}

void TestMModelReceive::failedPushKeepsTheOldProject_data()
{
    QTest::addColumn<QString>("how");
    // Any other text must appear in the single box that is reported.
    QTest::addColumn<QString>("boxText"); // "" no box, "*" either way
    QTest::newRow("empty push") << "empty" << "";
    QTest::newRow("cut short, closed") << "short" << "not a usable project";
    // A reset may or may not end in a box, so the row accepts either outcome.
    QTest::newRow("cut short, connection reset") << "reset" << "*";
    QTest::newRow("not a project") << "garbage" << "not a usable project";
    QTest::newRow("cancel part-way") << "cancel" << "";
    // The cap in the text matches the setSizeLimit(1000) set for this row.
    QTest::newRow("more than the cap") << "oversized" << "more than 1000 bytes";
    QTest::newRow("temporary file cannot be made") << "blocked" << "Cannot open file at";
    QTest::newRow("port taken by another program") << "port taken" << "Cannot listen on port";
}

void TestMModelReceive::failedPushKeepsTheOldProject()
{
    QFETCH(QString, how);
    QFETCH(QString, boxText);
    auto f = makeModel();
    QCOMPARE(f->model->scenes()->name(), QString("Old.cpf"));
    const QByteArray pushed = demoArchive(m_device.port());

    ScriptedSender sender;
    QPointer<QMessageBox> pBox;
    bool waited = false;
    if (how == "empty") {
        sender.close();
    } else if (how == "short") {
        // Half of the archive, sent in 3000-byte writes, then a normal close.
        sender.writeInChunks(pushed.left(pushed.size() / 2), 3000).close();
    } else if (how == "reset") {
        // The same half, then 100 ms of waiting and a connection reset instead of a close.
        sender.writeInChunks(pushed.left(pushed.size() / 2), 3000).wait(100).reset();
    } else if (how == "garbage") {
        sender.write("<VDS><Scenes>not closed").close();
    } else if (how == "cancel") {
        // Two 2500-byte writes, then 100 ms, then Cancel on the box the hook captured. The
        // QPointer lets pressCancel see null if that box has already been destroyed.
        sender.writeInChunks(pushed.left(5000), 2500).wait(100).then([&] { pressCancel(pBox); });
        // What still comes after the cancel goes nowhere.
        sender.write(pushed.mid(5000)).close();
    } else if (how == "oversized") {
        f->model->receiveMode().setSizeLimit(1000);
        // With 700-byte writes against a 1000-byte limit, the second write takes the total to 1400
        // and crosses the cap.
        sender.writeInChunks(pushed, 700).close();
    } else if (how == "blocked") {
        // A folder takes the temporary file's name, so that file cannot be opened. No data is
        // scripted, and the hook is expected not to run.
        QVERIFY(QDir().mkpath(m_target + "t"));
    }
    // Declared outside the branch so that it keeps holding its port for the whole receive.
    QTcpServer other;
    if (how == "port taken") {
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        f->model->receiveMode().setPort(other.serverPort());
    }
    f->model->receiveMode().setWaitHook([&](QMessageBox *pReceiveBox) {
        waited = true;
        pBox = pReceiveBox;
        sender.start(f->model->receiveServer()->serverPort());
    });

    QVERIFY(!f->model->receiveAndLoadDesign());
    // Only the blocked and port-taken rows fail before the receive box appears.
    QCOMPARE(waited, how != "blocked" && how != "port taken");
    if (how == "blocked")
        QVERIFY(QDir().rmdir(m_target + "t"));
    QVERIFY(keptTheOldProject(*f));
    if (boxText.isEmpty())
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    else if (boxText != "*") {
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().contains(boxText), qPrintable(m_boxes.first()));
        QVERIFY(m_boxes.first().startsWith("Receive Mode Failure: "));
        // Rights can only explain a file that cannot be written.
        QCOMPARE(m_boxes.first().contains("Administrator"), how == "blocked");
    }
    // The program goes on with the old panels.
    QVERIFY(f->model->selectSceneByIndex(0));
    QTRY_COMPARE(f->model->interfaces()->connectedCount(), 1);
}

void TestMModelReceive::pushedArchiveIsCheckedWhole_data()
{
    QTest::addColumn<QByteArray>("pushed");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("refusal"); // empty: the push is taken
    QTest::addColumn<QStringList>("unpacked"); // of a push that is taken

    const quint16 port = m_device.port();
    const PushedMember panel{"/Demo.cpf", atPort("Demo.cpf", port)};
    const PushedMember design{"/project/Demo.vpj", designAt(port)};
    const PushedMember image{"/image/Demo.png", sourceFile("image/Demo.png")};
    const QString unusable = QStringLiteral("The received file is not a usable project: ");
    const QStringList none;

    // 16 MiB of zeros declaring 100 bytes must be refused with the member named, instead of being
    // unpacked in full.
    QTest::newRow("bomb with a small declared length")
        << archiveOf({panel, design,
                      {"/image/Demo.png", declaring(100, QByteArray(16 * 1024 * 1024, '\0')), true}})
        << false << unusable + "\"/image/Demo.png\" unpacks to more than the 100 bytes it declares" << none;
    QTest::newRow("broken zlib stream")
        << archiveOf({{"/Demo.cpf", bigEndian(quint32(panel.bytes.size())) + "no zlib stream", true},
                      design, image})
        << false << unusable + "\"/Demo.cpf\" holds broken zlib data" << none;
    // An empty archive and one without a panel member get the same refusal.
    QTest::newRow("no members") << archiveOf({}) << false << unusable + "the archive holds no panel file"
                                << none;
    QTest::newRow("no panel member")
        << archiveOf({design, image}) << false << unusable + "the archive holds no panel file" << none;
    // The declared length is one byte more than the stream yields, so a length that is too large
    // is caught as well as one that is too small.
    QTest::newRow("declared length larger than the output")
        << archiveOf({{"/Demo.cpf", declaring(quint32(panel.bytes.size()) + 1, panel.bytes), true},
                      design, image})
        << false << unusable + "\"/Demo.cpf\" unpacks to" << none;
    // Every byte arrives, but the reset still refuses the push, with a connection failure rather
    // than an archive error.
    QTest::newRow("reset after all bytes")
        << archiveOf({panel, design, image}) << true
        << QStringLiteral("The connection to the sender failed.") << none;
    // A push without a design member is taken. The listing shows folders with a trailing slash and
    // one entry that was not pushed.
    QTest::newRow("no design member") << archiveOf({panel, image}) << false << QString()
                                      << QStringList({"/.varolin-archive", "/Demo.cpf", "/image/", "/image/Demo.png"});
    // Members nested several levels deep are unpacked, and every intermediate folder appears in
    // the listing.
    QTest::newRow("members folders deep")
        << archiveOf({{"/site/hall/Demo.cpf", panel.bytes}, design, {"/image/a/b/Demo.png", image.bytes}})
        << false << QString()
        << QStringList({"/.varolin-archive", "/image/", "/image/a/", "/image/a/b/", "/image/a/b/Demo.png",
                        "/project/", "/project/Demo.vpj", "/site/", "/site/hall/", "/site/hall/Demo.cpf"});

    // Sound as archives, but their panel member cannot be shown.
    const QString panelNot = unusable + "the panel file \"/Demo.cpf\" ";
    // Swaps in only the panel member and keeps the demo design and image.
    const auto withPanel = [&](const QByteArray &bytes) { return archiveOf({{"/Demo.cpf", bytes}, design, image}); };
    QTest::newRow("panel member of plain text")
        << withPanel("This is the panel, honestly.\n") << false << panelNot + "is not well-formed XML (line 1"
        << none;
    QByteArray noise(5000, Qt::Uninitialized);
    // The fixed seed gives the same 5000 bytes on every run, so the expected error is the same
    // each time.
    QRandomGenerator random(3);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::newRow("panel member of random bytes")
        << withPanel(noise) << false << panelNot + "is not well-formed XML (line " << none;
    QTest::newRow("empty panel member")
        << withPanel(QByteArray()) << false << panelNot + "is not well-formed XML (line 1" << none;
    QTest::newRow("panel member cut in half")
        << withPanel(panel.bytes.left(panel.bytes.size() / 2)) << false
        << panelNot + "is not well-formed XML (line " << none;
    // The design file is well-formed XML whose root is <Project>, so it is refused for holding no
    // panel rather than as broken XML.
    QTest::newRow("panel member without a panel root")
        << withPanel(designAt(port)) << false
        << panelNot + "holds no panel: its document element <Project> has none of" << none;

    // Sound as archives, but their design member cannot be read: the
    // project would load without its devices.
    const QString designNot = unusable + "the design file \"/project/Demo.vpj\" is not well-formed XML (line ";
    const auto withDesign = [&](const QByteArray &bytes) {
        return archiveOf({panel, {"/project/Demo.vpj", bytes}, image});
    };
    const QByteArray nodes = designAt(port);
    // Three nested searches, each starting one past the last hit, find the first, second and third
    // "<Node "; one is added to the third position. A missing node makes indexOf return -1, so the
    // result is 0 and the check below fails.
    const qsizetype thirdNode = nodes.indexOf("<Node ", nodes.indexOf("<Node ", nodes.indexOf("<Node ") + 1) + 1);
    QVERIFY(thirdNode > 0);
    QTest::newRow("design member cut inside a node")
        << withDesign(nodes.left(thirdNode + 30)) << false << designNot << none;
    QTest::newRow("design member of plain text")
        << withDesign("These are the devices, honestly.\n") << false << designNot + "1" << none;
    QTest::newRow("empty design member") << withDesign(QByteArray()) << false << designNot + "1" << none;
    QTest::newRow("design member of random bytes") << withDesign(noise) << false << designNot << none;

    // Unpacked, the later of two members of one name overwrites the earlier.
    QTest::newRow("panel member named twice")
        << archiveOf({panel, design, image, {"/Demo.cpf", "Not the panel that was checked."}}) << false
        << unusable + "the archive names the member \"/Demo.cpf\" twice" << none;
    QTest::newRow("image named twice")
        << archiveOf({panel, design, image, image}) << false
        << unusable + "the archive names the member \"/image/Demo.png\" twice" << none;
    // Every member's folders are made first: the panel file could not be written.
    QTest::newRow("panel member named as a folder")
        << archiveOf({panel, design, {"/Demo.cpf/Demo.png", image.bytes}}) << false
        << unusable + "the panel file \"/Demo.cpf\" cannot be unpacked: \"/Demo.cpf/Demo.png\" needs a folder "
                      "of that name"
        << none;
}

// A pushed archive replaces the stored project only when it is whole: the
// stored project, the unpacked files and the panels shown stay exactly as
// they were otherwise.
void TestMModelReceive::pushedArchiveIsCheckedWhole()
{
    QFETCH(QByteArray, pushed);
    QFETCH(bool, reset);
    QFETCH(QString, refusal);
    QFETCH(QStringList, unpacked);
    auto f = makeModel();
    // The folder holding the old project's unpacked files, which makeModel's open has filled.
    const QString root = UArchive::instance().extractionRoot();
    QVERIFY(QFileInfo::exists(root + "/Old.cpf"));
    // Taken before the receive and compared after a refusal, to prove the unpacked files were left
    // untouched.
    const auto unpackedBefore = FolderSnapshot::take(root);

    ScriptedSender sender;
    sender.writeInChunks(pushed, 4000);
    if (reset)
        sender.wait(100).reset();
    else
        sender.close();
    f->model->receiveMode().setWaitHook(
        [&](QMessageBox *) { sender.start(f->model->receiveServer()->serverPort()); });

    const bool taken = f->model->receiveAndLoadDesign();
    QVERIFY(sender.finished());
    if (refusal.isEmpty()) {
        QVERIFY(taken);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
        QCOMPARE(readAll(m_target), pushed);
        // The listing is compared in full, so after a taken push no file of the old project may
        // remain under the root.
        QCOMPARE(FolderSnapshot::names(root), unpacked);
        QCOMPARE(f->model->scenes()->name(), QString("Demo.cpf"));
        QCOMPARE(f->model->getInterfaceProperty("sceneTitle").toString(), QString("Demo"));
        QVERIFY(f->model->currentPanel());
        return;
    }
    QVERIFY(!taken);
    QVERIFY(keptTheOldProject(*f));
    QVERIFY(FolderSnapshot::take(root) == unpackedBefore);
    QCOMPARE(m_boxes.size(), 1);
    // The refusal must follow the fixed prefix directly, so the row's text is the start of the
    // message.
    QVERIFY2(m_boxes.first().startsWith("Receive Mode Failure: " + refusal), qPrintable(m_boxes.first()));
    // Neither a refused archive nor a sender that broke off is a matter of rights.
    QVERIFY2(!m_boxes.first().contains("Administrator"), qPrintable(m_boxes.first()));
}

void TestMModelReceive::archiveFolderThatCannotTakeThePush_data()
{
    QTest::addColumn<QString>("setup");
    // The placeholders are filled in with native separators before the comparison.
    QTest::addColumn<QString>("cause"); // {root}, {file} stand for paths

    QTest::newRow("folder left by an earlier installation")
        << "user files"
        << "the archive folder \"{root}\" holds files that this program did not put there; they are left "
           "as they are";
    QTest::newRow("setting below a file")
        << "file as parent" << "the archive folder \"{root}\" would lie below \"{file}\", which is a file";
}

// A sound push that the archive folder cannot take is refused like any
// other: the box names the folder and the cause, with no advice on rights,
// and the stored project, its unpacked files and the panels shown stay.
void TestMModelReceive::archiveFolderThatCannotTakeThePush()
{
    QFETCH(QString, setup);
    QFETCH(QString, cause);
    auto f = makeModel();
    const QString oldRoot = UArchive::instance().extractionRoot();
    const auto unpackedBefore = FolderSnapshot::take(oldRoot);
    // Each row gets its own base below "folders", with spaces in the row name turned into hyphens.
    const QString base = QDir::current().filePath(QStringLiteral("folders/") + QString(setup).replace(' ', '-'));
    const QString root = base + QStringLiteral("/Archive");
    // The helper prepares the row's situation under base and must return base itself.
    QCOMPARE(setUpArchiveFolder(setup, base), base);
    setArchiveSetting(base);
    // A snapshot of the whole "folders" tree, so the check below catches anything created or
    // removed anywhere in it.
    const auto folderBefore = FolderSnapshot::take(QDir::current().filePath(QStringLiteral("folders")));

    ScriptedSender sender;
    sender.writeInChunks(demoArchive(m_device.port()), 4000).close();
    f->model->receiveMode().setWaitHook(
        [&](QMessageBox *) { sender.start(f->model->receiveServer()->serverPort()); });
    const bool taken = f->model->receiveAndLoadDesign();
    // The archive setting is reset straight after the receive, before any check can end the test
    // early.
    setArchiveSetting(QString());

    QVERIFY(sender.finished());
    QVERIFY(!taken);
    QVERIFY(keptTheOldProject(*f));
    QVERIFY(FolderSnapshot::take(oldRoot) == unpackedBefore);
    QVERIFY(FolderSnapshot::take(QDir::current().filePath(QStringLiteral("folders"))) == folderBefore);
    QCOMPARE(m_boxes.size(), 1);
    // The whole message is compared, not only its start, so it must contain no advice on rights.
    QCOMPARE(m_boxes.first(), "Receive Mode Failure: The received file is not a usable project: it cannot be "
                              "unpacked, because "
                                  + QString(cause)
                                        .replace(QStringLiteral("{root}"), QDir::toNativeSeparators(root))
                                        .replace(QStringLiteral("{file}"), QDir::toNativeSeparators(base)));
}

void TestMModelReceive::secondClientIsNotHeard()
{
    auto f = makeModel();
    ScriptedSender first;
    ScriptedSender second;
    // Set by the hook and read later by the first sender's step that starts the second sender.
    quint16 port = 0;
    // The first client says nothing; a second one tries to push a whole
    // project meanwhile; then the first leaves.
    first.then([&] { second.start(port); }).wait(500).close();
    second.write(demoArchive(m_device.port())).close();
    f->model->receiveMode().setWaitHook([&](QMessageBox *) {
        port = f->model->receiveServer()->serverPort();
        first.start(port);
    });

    // The silent first client counts as an empty push and ends the receive; the second client's
    // archive is never taken.
    QVERIFY(!f->model->receiveAndLoadDesign());
    QVERIFY(first.finished());
    QVERIFY(keptTheOldProject(*f));
    // As with any empty push, no box is shown.
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
}

void TestMModelReceive::unmakeableDesignsFolderFailsBeforeListening()
{
    auto f = makeModel();
    // A file where a folder level should be: the folder cannot be made.
    const QString blocker = QDir::current().filePath("blocker-file");
    QVERIFY(writeFile(blocker, "x"));
    // One level of the designs path is a plain file, so mkpath cannot create the folder.
    setDesignsFolder(blocker + "/designs");
    bool waited = false;
    f->model->receiveMode().setWaitHook([&](QMessageBox *) { waited = true; });

    // The receive fails before any server listens, so the wait hook never runs.
    QVERIFY(!f->model->showMenu("Receive..."));
    QVERIFY(!waited);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().startsWith("Receive Mode Failure: Cannot create the folder"),
             qPrintable(m_boxes.first()));
    QVERIFY(m_boxes.first().contains("blocker-file"));
    setDesignsFolder(m_designs);
    QVERIFY(keptTheOldProject(*f));
    QFile::remove(blocker);
}

void TestMModelReceive::targetThatCannotBeReplaced()
{
    auto f = makeModel();
    // The stored project's name is taken by a folder with content: the
    // rename fails, and so must the receive.
    QVERIFY(QFile::remove(m_target));
    QVERIFY(QDir().mkpath(m_target + "/inside"));
    ScriptedSender sender;
    sender.write(demoArchive(m_device.port())).close();
    f->model->receiveMode().setWaitHook(
        [&](QMessageBox *) { sender.start(f->model->receiveServer()->serverPort()); });

    QVERIFY(!f->model->receiveAndLoadDesign());
    // The folder survives and no temporary file is left next to it.
    QVERIFY(QFileInfo(m_target).isDir());
    QVERIFY(!QFileInfo::exists(m_target + "t"));
    QCOMPARE(f->model->scenes()->name(), QString("Old.cpf"));
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().contains("Cannot replace"), qPrintable(m_boxes.first()));
    QVERIFY(QDir(m_target).removeRecursively());
}

void TestMModelReceive::secondReceiveIsRefused()
{
    auto f = makeModel();
    const QByteArray pushed = demoArchive(m_device.port());
    ScriptedSender sender;
    ITcpServer *pServer = nullptr;
    // Both start true, so a false result proves the calls were made and refused.
    bool lowerCase = true;
    bool again = true;
    // The step runs after every chunk is written and before the close, while the receive is still
    // waiting.
    sender.writeInChunks(pushed, 5000)
        .then([&] {
            // The menu is still served during the wait.
            lowerCase = f->model->showMenu("receive...");
            again = f->model->showMenu("Receive...");
            // The running receive keeps its server; no second server replaces it.
            QCOMPARE(f->model->receiveServer(), pServer);
        })
        .close();
    int waits = 0;
    f->model->receiveMode().setWaitHook([&](QMessageBox *) {
        ++waits;
        pServer = f->model->receiveServer();
        sender.start(pServer->serverPort());
    });

    QVERIFY(f->model->showMenu("Receive..."));
    // The hook ran once, so neither menu call started a receive of its own.
    QCOMPARE(waits, 1);
    QVERIFY(!lowerCase);
    QVERIFY(!again);
    QCOMPARE(readAll(m_target), pushed);
    QCOMPARE(f->model->scenes()->name(), QString("Demo.cpf"));
}

void TestMModelReceive::lostConnectionSubscribesAgainAfterCancel()
{
    const int connectionsBefore = m_device.connectionCount();
    auto f = makeModel();
    // Counts the value subscriptions ("SUB \"" commands) that the device saw on one connection
    // number.
    auto subscriptionsOn = [this](int connection) {
        int count = 0;
        for (const SimulatedVdsDevice::Command &command : m_device.commands()) {
            if (command.connection == connection && command.text.startsWith("SUB \""))
                ++count;
        }
        return count;
    };
    QTRY_VERIFY(m_device.connectionCount() > connectionsBefore);
    // Connections are numbered by count, so the newest connection's number equals the current
    // count.
    const int firstConnection = m_device.connectionCount();
    QTRY_VERIFY_WITH_TIMEOUT(subscriptionsOn(firstConnection) > 0, 10000);

    // During the receive the processor drops the line and is reached
    // again; then the user cancels.
    QPointer<QMessageBox> pBox;
    f->model->receiveMode().setWaitHook([&](QMessageBox *pReceiveBox) {
        pBox = pReceiveBox;
        // Dropping every client makes the model reconnect during the receive.
        m_device.dropClients();
    });
    QMetaObject::Connection reconnected =
        connect(&m_device, &SimulatedVdsDevice::clientConnected, this, [&] {
            // Cancel follows 300 ms after the reconnect, so the reconnect happens while the
            // receive is still running.
            QTimer::singleShot(300, this, [&] { pressCancel(pBox); });
        });

    QVERIFY(!f->model->receiveAndLoadDesign());
    // Disconnected so that later connections to the shared device do not press Cancel again.
    disconnect(reconnected);
    const int secondConnection = m_device.connectionCount();
    QVERIFY(secondConnection > firstConnection);
    QVERIFY(keptTheOldProject(*f));
    // The panel's values are subscribed again on the new connection.
    QTRY_VERIFY_WITH_TIMEOUT(subscriptionsOn(secondConnection) > 0, 10000);
}

void TestMModelReceive::lossDuringReceiveReachesTheProtocol()
{
    // A device of its own, so stopping it leaves the shared device listening for other tests;
    // m_old is rebuilt for this device's port.
    SimulatedVdsDevice device;
    QVERIFY(device.listen());
    m_old = oldArchive(device.port());
    auto f = makeModel();
    QTRY_COMPARE(f->model->interfaces()->connectedCount(), 1);
    // The first child of the root is taken as the old project's chassis.
    auto *pChassis = qobject_cast<HChassis *>(f->model->root()->childAt(0));
    QVERIFY(pChassis && pChassis->protocol());
    QSignalSpy online(pChassis->protocol(), &PProtocol::onlineStateChanged);

    // The processor goes away during the receive and stays away.
    QPointer<QMessageBox> pBox;
    f->model->receiveMode().setWaitHook([&](QMessageBox *pReceiveBox) {
        pBox = pReceiveBox;
        // Stopping the listener first keeps the model from reaching the processor again.
        device.stopListening();
        device.dropClients();
    });
    connect(pChassis->transport(), &IInterface::interfaceStateChanged, this, [&](bool isConnected) {
        // Once the transport reports the line down, Cancel follows 100 ms later.
        if (!isConnected)
            QTimer::singleShot(100, this, [&] { pressCancel(pBox); });
    });
    QSignalSpy changed(f->model.get(), &MModel::changedStatusIndicator);

    QVERIFY(!f->model->receiveAndLoadDesign());
    QVERIFY(keptTheOldProject(*f));
    // The status indicator is changed exactly once, after the receive is over.
    QCOMPARE(changed.size(), 1);
    // Held back while receiving, told once it is over: the panels show the
    // processor off line.
    QCOMPARE(online.size(), 1);
    // The one report the protocol gets is that it is off line.
    QCOMPARE(online.first().first().toBool(), false);
    QVERIFY(f->model->getInterfaceProperty("connectInd").toString().endsWith("/indicator_red.png"));
}

void TestMModelReceive::newProjectAsksOnceForItsSubscription_data()
{
    QTest::addColumn<bool>("received");
    QTest::newRow("start-up") << false;
    QTest::newRow("received project") << true;
}

// Turning the connections on and listing the transports, at start and after
// a received project, reports no device lost before it has answered: its
// protocol is told nothing of the kind, and each new connection asks for
// its subscription once ("SUB"), then subscribes the values shown.
void TestMModelReceive::newProjectAsksOnceForItsSubscription()
{
    QFETCH(bool, received);
    std::unique_ptr<ModelFixture> f;
    // Each entry is one online report made to a protocol of the new project.
    QList<bool> told; // what the new project's protocols are told of their line
    // Locals are destroyed in reverse order, so watch goes first and takes its connections with it
    // while told still exists.
    QObject watch;    // goes before what the watch writes to
    const auto listen = [&](MModel &model) {
        // Connects to the protocol of every chassis, skipping any chassis without one.
        for (HChassis *pChassis : MConnections::chassisOf(model.root())) {
            if (PProtocol *pProtocol = pChassis->protocol())
                connect(pProtocol, &PProtocol::onlineStateChanged, &watch,
                        [&told](bool online) { told.append(online); });
        }
    };
    int firstNew = 0;
    if (!received) {
        // As the main window starts.
        QVERIFY(QDir().mkpath(m_designs));
        QVERIFY(writeFile(m_target, demoArchive(m_device.port())));
        // The number the next device connection will get, since connections are numbered by count.
        firstNew = m_device.connectionCount() + 1;
        f = std::make_unique<ModelFixture>();
        MModel &model = *f->model;
        // The calls follow the order of a main window start-up: load, an extra refresh,
        // connections on, rebuild the interfaces, refresh the panel.
        model.loadProject(MModel::projectFilePath());
        model.onExtraRefreshTimerTimeout();
        // Listening starts before the connections are turned on, so any lost-device report made
        // while connecting is caught.
        listen(model);
        model.setConnectionsEnabled(true);
        model.rebuildInterfaceSet();
        model.refreshCurrentPanel();
    } else {
        f = makeModel();
        QTRY_COMPARE(f->model->interfaces()->connectedCount(), 1);
        // The old project is connected first, so firstNew is the first connection of the received
        // project.
        firstNew = m_device.connectionCount() + 1;
        ScriptedSender sender;
        sender.writeInChunks(demoArchive(m_device.port()), 4000).close();
        f->model->receiveMode().setWaitHook(
            [&](QMessageBox *) { sender.start(f->model->receiveServer()->serverPort()); });
        QVERIFY(f->model->receiveAndLoadDesign());
        QCOMPARE(f->model->scenes()->name(), QString("Demo.cpf"));
        // Made while the reports were held; what reaches them from here on.
        listen(*f->model);
    }
    // The link opens the Levels panel of the Demo scene, whose values are the ones subscribed.
    QVERIFY(f->model->followLink(QStringLiteral("..\\Demo\\Levels")));

    // The processor and the proxy line of the ARX amplifier, on one device.
    QTRY_COMPARE(f->model->interfaces()->connectedCount(), 2);
    const auto subscriptionsFrom = [this](int connection) {
        int count = 0;
        for (const QByteArray &text : m_device.commandTextsOn(connection))
            count += text.startsWith("SUB \"") ? 1 : 0;
        return count;
    };
    // Waits until at least one value subscription reaches either of the two new connections.
    QTRY_VERIFY_WITH_TIMEOUT(subscriptionsFrom(firstNew) + subscriptionsFrom(firstNew + 1) > 0, 10000);
    QVERIFY2(!told.contains(false), qPrintable(QStringLiteral("told %1 times offline").arg(told.count(false))));
    // Exactly two new connections, so nothing was lost and reached again.
    QCOMPARE(m_device.connectionCount(), firstNew + 1);
    for (int connection = firstNew; connection <= firstNew + 1; ++connection) {
        const QList<QByteArray> texts = m_device.commandTextsOn(connection);
        qsizetype first = 0;
        while (first < texts.size() && !texts.at(first).startsWith("SUB \""))
            ++first;
        // count("SUB") counts only entries that are exactly "SUB", so each connection must ask for
        // its subscription once before the first value subscription.
        QVERIFY2(texts.mid(0, first).count("SUB") == 1,
                 qPrintable(QStringLiteral("connection %1: %2")
                                .arg(connection)
                                .arg(QString::fromUtf8(texts.join(" | ")))));
    }
}

VR_TEST_MAIN(TestMModelReceive)
#include "tst_mmodelreceive.moc"
