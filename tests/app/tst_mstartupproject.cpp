/*
 * Tests how the program chooses its start-up project. A file is written into a designs folder that
 * the settings point to, then a MainWindow is built. The file either opens, or the demo opens and
 * one message names the file and the reason. Helpers build archives with ArchiveWriter, including
 * a zlib "bomb" whose 4-byte declared size is far below what it unpacks to. Other helpers read
 * /proc/self figures for bytes written and peak resident memory. initTestCase sends message boxes
 * and archive error reports into m_boxes, init clears it and points the settings at a folder for
 * each row, and cleanup clears the archive-folder setting.
 */
#include "TestFiles.h"
#include "VrTest.h"

#include "ArchiveFolderSetup.h"
#include "ArchiveWriter.h"
#include "FolderSnapshot.h"
#include "MarkingTranslator.h"
#include "app/DQmlMessageDialog.h"
#include "app/MModel.h"
#include "app/MainWindow.h"
#include "app/MStartupProject.h"
#include "controls/CComposite.h"
#include "project/UArchive.h"
#include "project/UArchiveFolder.h"
#include "project/UArchiveHeader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSettings>
#include <QtEndian>

#include <zlib.h>

#include <memory>

namespace {

// Gives the four bytes of value, most significant first. This is the length prefix that qCompress
// puts before its zlib stream, so bigEndian(100) plus a stream is a qCompress-style blob that
// claims 100 unpacked bytes.
QByteArray bigEndian(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A zlib stream of size zero bytes, made in steps: the bytes themselves are
// never held.
QByteArray zerosStream(qint64 size)
{
    // Zero-initialised so zalloc, zfree and opaque are null, which tells deflateInit to use its
    // default allocators.
    z_stream stream = {};
    // On failure the caller gets an empty stream, so its blob is the 4-byte prefix alone.
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return QByteArray();
    // One MiB of zeros is fed again on each step, so memory stays fixed whatever the size; 1 GiB
    // takes 1024 steps.
    QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[64 * 1024];
    qint64 left = size;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // For size 8 MiB this gives eight steps of 1 MiB, and left reaches 0 on the eighth.
        const qint64 step = qMin<qint64>(left, zeros.size());
        left -= step;
        stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
        stream.avail_in = uInt(step);
        // Z_FINISH is passed only with the last chunk, so the stream is closed exactly once; size
        // 0 finishes on the first pass.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // Deflate is called again while it fills the whole 64 KiB buffer, since more output may be
        // pending. When finishing, it is also called until it reports Z_STREAM_END, which ends the
        // outer loop too.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            // Appends only the bytes this call produced, which is the buffer size minus what is
            // left unused.
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    // Frees zlib's internal state; the collected output is independent of it.
    deflateEnd(&stream);
    return out;
}

QByteArray panelFile(const QString &scene)
{
    // A minimal panel file: one scene, named by the argument, that holds one panel "P".
    return QStringLiteral("<?xml version=\"1.0\"?><VDS><Scenes><Scene name=\"%1\"><Panels>"
                          "<Panel name=\"P\"/></Panels></Scene></Scenes></VDS>")
        .arg(scene)
        .toUtf8();
}

// A sound project whose member at name is replaced by stored bytes.
QByteArray projectWith(const QString &name, const QByteArray &stored)
{
    ArchiveWriter writer;
    writer.addFile(QStringLiteral("/Stored.cpf"), panelFile(QStringLiteral("Stored")));
    // The member's bytes go in as given, so callers supply its packed form: qCompress output, or a
    // hand-made prefix plus zlib stream.
    writer.addRaw(name, stored);
    return writer.toByteArray();
}

// One figure from a /proc/self file: "name: value ..." (kB in status).
qint64 procFigure(const char *file, const QByteArray &name)
{
    // Returns -1 when the file cannot be opened or has no such line.
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : proc.readAll().split('\n')) {
        // Matches on "name:" so that one name cannot match a longer one that starts with it.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Bytes this process has handed to write() and its kin so far.
qint64 bytesWritten()
{
    // "wchar" counts bytes passed to write calls, whether or not they reached a disk.
    return procFigure("/proc/self/io", "wchar");
}

// The resident-memory peak since the last reset, in bytes.
qint64 peakMemory()
{
    // VmHWM is in kB. An unreadable figure comes out as -1024, which the bomb test rejects through
    // its check that base > 0.
    return procFigure("/proc/self/status", "VmHWM") * 1024;
}

bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" to clear_refs resets the peak resident size. The function is true only
    // if the file opened and the one byte was written.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

class TestMStartupProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void refusedProjectOpensTheDemo_data();
    void refusedProjectOpensTheDemo();
    void soundProjectOpensWithoutABox();
    void unusualProjectsStillOpen_data();
    void unusualProjectsStillOpen();
    void startUpBombStaysWithinBounds();
    void unusableArchiveFolderOpensTheDemo_data();
    void unusableArchiveFolderOpensTheDemo();

private:
    // The designs folder of the current row, rebuilt by init.
    QString m_designs;
    // Texts of all message boxes and archive error reports since init; tests count them to prove a
    // single message.
    QStringList m_boxes;
};

void TestMStartupProject::initTestCase()
{
    // Instead of showing a box, the runner records its text and answers Ok, so no dialog waits for
    // a user.
    DQmlMessageDialog::setMessageBoxRunner([this](QMessageBox &box) {
        m_boxes.append(box.text());
        return int(QMessageBox::Ok);
    });
    // Archive errors land in the same list, so a refusal reported both as an error and as a box
    // would count as two.
    UArchive::setErrorReporter([this](const QString &message) { m_boxes.append(message); });
}

void TestMStartupProject::init()
{
    m_boxes.clear();
    // For example "designs-refusedProjectOpensTheDemo-unsafe-name": each row gets its own folder
    // name.
    m_designs = QDir::current().filePath(QStringLiteral("designs-%1-%2")
                                             .arg(QTest::currentTestFunction(), QTest::currentDataTag())
                                             .replace(' ', '-'));
    QSettings settings(QStringLiteral("Halvern"), QStringLiteral("Varolin Remote 3.1"));
    // refusedProjectOpensTheDemo checks that MModel::projectFilePath then lies in this folder.
    settings.setValue(QStringLiteral("Path/Designs"), m_designs);
}

void TestMStartupProject::cleanup()
{
    // Clears the archive folder that unusableArchiveFolderOpensTheDemo sets, so it does not carry
    // into the next test.
    setArchiveSetting(QString());
}

void TestMStartupProject::cleanupTestCase()
{
    // Removes both hooks, since their lambdas hold this, which is gone after the test case.
    DQmlMessageDialog::setMessageBoxRunner(nullptr);
    UArchive::setErrorReporter(nullptr);
}

void TestMStartupProject::refusedProjectOpensTheDemo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    // Declares 100 bytes but unpacks to 8 MiB.
    const QByteArray smallBomb = bigEndian(100) + zerosStream(8 * 1024 * 1024);
    QTest::newRow("bomb") << "download.cpn" << projectWith("/image/Logo.png", smallBomb)
                          << "\"/image/Logo.png\" unpacks to more than the 100 bytes it declares";
    QTest::newRow("unsafe name") << "download.cpn"
                                 << projectWith("/../../outside.png", qCompress("evil"))
                                 << "unsafe member name \"/../../outside.png\"";
    QByteArray brokenTable = projectWith("/image/Logo.png", qCompress("logo"));
    // The four bytes at offset 4 become 0x7FFFFFFF, big-endian; the expected reason shows the
    // reader then finds the member table running past the end of the file.
    qToBigEndian(quint32(0x7FFFFFFF), brokenTable.data() + 4);
    QTest::newRow("broken table") << "download.cpn" << brokenTable
                                  << "the member table runs past the end of the file";
    ArchiveWriter noPanel;
    noPanel.addFile(QStringLiteral("/project/Stored.vpj"), "<Project version=\"4.3\"/>");
    QTest::newRow("no panel file") << "download.cpn" << noPanel.toByteArray()
                                   << "the archive holds no panel file";
    // A .cpf file is checked as a bare panel file, not as an archive.
    QTest::newRow("panel file not XML") << "download.cpf" << QByteArray("<VDS><Scenes>not closed")
                                        << "the panel file is not well-formed XML";

    // Sound archives whose panel member cannot be shown.
    const auto withPanel = [](const QByteArray &panel) {
        ArchiveWriter writer;
        writer.addFile(QStringLiteral("/Stored.cpf"), panel);
        writer.addFile(QStringLiteral("/project/Stored.vpj"), "<Project version=\"4.3\"/>");
        writer.addFile(QStringLiteral("/image/Logo.png"), "logo");
        return writer.toByteArray();
    };
    // Only a prefix, because the line number after it differs from row to row; the test checks
    // with contains.
    const QString notXml = QStringLiteral("the panel file \"/Stored.cpf\" is not well-formed XML (line ");
    QTest::newRow("panel member of plain text") << "download.cpn" << withPanel("Stored panels\n") << notXml;
    QByteArray noise(4000, Qt::Uninitialized);
    // A fixed seed, so the noise is the same on every run.
    QRandomGenerator random(9);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::newRow("panel member of random bytes") << "download.cpn" << withPanel(noise) << notXml;
    QTest::newRow("empty panel member") << "download.cpn" << withPanel(QByteArray()) << notXml;
    const QByteArray stored = panelFile(QStringLiteral("Stored"));
    QTest::newRow("panel member cut in half")
        << "download.cpn" << withPanel(stored.left(stored.size() / 2)) << notXml;
    QTest::newRow("panel member without a panel root")
        << "download.cpn" << withPanel("<?xml version=\"1.0\"?><Project version=\"4.3\"><Nodes/></Project>")
        << "the panel file \"/Stored.cpf\" holds no panel: its document element <Project> has none of";
    // The same member name with two contents: the reader must refuse the archive rather than pick
    // one of them.
    ArchiveWriter twice;
    twice.addFile(QStringLiteral("/Stored.cpf"), stored);
    twice.addFile(QStringLiteral("/Stored.cpf"), "Not the panel that was checked.");
    QTest::newRow("panel member named twice") << "download.cpn" << twice.toByteArray()
                                              << "the archive names the member \"/Stored.cpf\" twice";
}

// Whatever is wrong with the stored project, the program starts on the
// demo and says which file it could not open and why; the stored file
// stays as it is.
void TestMStartupProject::refusedProjectOpensTheDemo()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = m_designs + QLatin1Char('/') + file;
    QVERIFY(writeFile(path, content));
    // Proves that the program looks at exactly this file as its stored project.
    QCOMPARE(MModel::projectFilePath(), path);

    MainWindow window;
    QCOMPARE(m_boxes.size(), 1);
    // The box names the absolute path in native separators.
    QVERIFY2(m_boxes.first().contains(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
             qPrintable(m_boxes.first()));
    QVERIFY2(m_boxes.first().contains(reason), qPrintable(m_boxes.first()));
    QCOMPARE(window.model()->scenes()->name(), QString("Demo.cpf"));
    QVERIFY(window.model()->currentPanel());
    // Refusing leaves the stored file byte for byte as it was.
    QCOMPARE(readAll(path), content);
    // Checked on every row; it matters for "unsafe name": nothing was written outside the designs
    // folder.
    QVERIFY(!QFileInfo::exists(m_designs + "/../outside.png"));
}

void TestMStartupProject::soundProjectOpensWithoutABox()
{
    const QString path = m_designs + QStringLiteral("/download.cpn");
    QVERIFY(writeFile(path, projectWith("/image/Logo.png", qCompress("logo"))));

    MainWindow window;
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    QCOMPARE(window.model()->scenes()->name(), QString("Stored.cpf"));
    // The demo path goes through the same check and comes back unchanged.
    QCOMPARE(MStartupProject::checked(MStartupProject::demoPath()), MStartupProject::demoPath());
}

void TestMStartupProject::unusualProjectsStillOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");

    ArchiveWriter noDesign;
    noDesign.addFile(QStringLiteral("/Stored.cpf"), panelFile(QStringLiteral("Stored")));
    QTest::newRow("no design member") << "download.cpn" << noDesign.toByteArray() << "Stored.cpf";
    ArchiveWriter deep;
    deep.addFile(QStringLiteral("/site/hall/Deep.cpf"), panelFile(QStringLiteral("Deep")));
    deep.addFile(QStringLiteral("/project/a/b/Deep.vpj"), "<Project version=\"4.3\"/>");
    deep.addFile(QStringLiteral("/image/a/b/c/Logo.png"), "logo");
    QTest::newRow("members folders deep") << "download.cpn" << deep.toByteArray() << "Deep.cpf";
    ArchiveWriter otherRoot;
    otherRoot.addFile(QStringLiteral("/Other.cpf"),
                      "<Panels><Scenes><Scene name=\"Other\"><Panels><Panel name=\"P\"/></Panels></Scene>"
                      "</Scenes></Panels>");
    QTest::newRow("document element of another name") << "download.cpn" << otherRoot.toByteArray()
                                                      << "Other.cpf";
    // A bare .cpf is shown under its own file name, while archives show their panel member's name.
    QTest::newRow("bare panel file") << "download.cpf" << panelFile(QStringLiteral("Bare")) << "download.cpf";
}

// Archives and panel files that opened before the panel member was read
// through still open, without a box.
void TestMStartupProject::unusualProjectsStillOpen()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    const QString path = m_designs + QLatin1Char('/') + file;
    QVERIFY(writeFile(path, content));

    MainWindow window;
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    QCOMPARE(window.model()->scenes()->name(), shown);
    QVERIFY(window.model()->currentPanel());
    QCOMPARE(readAll(path), content);
}

// A stored archive of 1 MB whose image unpacks to 1 GiB while declaring
// 100 bytes: the start writes next to nothing and needs no more memory
// than a normal start.
void TestMStartupProject::startUpBombStaysWithinBounds()
{
    // 1 GiB, more than ten million times the 100 bytes declared.
    constexpr qint64 BombSize = qint64(1024) * 1024 * 1024;
    // A start on the demo first, for the figures to compare with.
    qint64 demoWritten = 0;
    qint64 demoPeak = 0;
    {
        // Resets VmHWM, so the peak figure covers only this start.
        QVERIFY(resetPeakMemory());
        const qint64 before = bytesWritten();
        const qint64 base = peakMemory();
        MainWindow window;
        QCOMPARE(window.model()->scenes()->name(), QString("Demo.cpf"));
        demoWritten = bytesWritten() - before;
        demoPeak = peakMemory() - base;
    }
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));

    const QString path = m_designs + QStringLiteral("/download.cpn");
    {
        // Built inside a block, so the packed bytes are freed before any measurement.
        const QByteArray bomb = projectWith("/image/Logo.png", bigEndian(100) + zerosStream(BombSize));
        // Deflate packs at most about 1032 to 1, so 1 GiB of zeros comes to roughly 1 MB; the
        // check keeps the file small.
        QVERIFY(bomb.size() < 2 * 1024 * 1024);
        QVERIFY(writeFile(path, bomb));
    }
    QVERIFY(resetPeakMemory());
    const qint64 before = bytesWritten();
    const qint64 base = peakMemory();
    // Guards against unreadable /proc figures, which would make every difference meaningless.
    QVERIFY(before >= 0 && base > 0);
    QString shown;
    {
        // The window lives in a block, so any writes during its destruction also count in written.
        MainWindow window;
        shown = window.model()->scenes()->name();
    }
    const qint64 written = bytesWritten() - before;
    const qint64 peak = peakMemory() - base;
    qInfo("start on the demo: %lld bytes written, peak memory +%lld KiB", demoWritten, demoPeak / 1024);
    qInfo("start on the bomb: %lld bytes written, peak memory +%lld KiB", written, peak / 1024);
    // Far below the unpacking cap, let alone the bomb's real size.
    QVERIFY2(written < 16 * 1024 * 1024, qPrintable(QString::number(written)));
    QVERIFY(written < qint64(UArchiveHeader::MaxUnpackedTotal));
    // The start may grow the peak by at most 64 MiB more than the demo start did.
    QVERIFY2(peak < demoPeak + 64 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 against %2").arg(peak).arg(demoPeak)));
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().contains("unpacks to more than the 100 bytes"), qPrintable(m_boxes.first()));
    QCOMPARE(shown, QString("Demo.cpf"));
}

void TestMStartupProject::unusableArchiveFolderOpensTheDemo_data()
{
    // A folder arrangement that setUpArchiveFolder builds under base.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("stored"); // a sound project is stored
    QTest::addColumn<QString>("reason"); // {root}, {file} stand for paths

    const QString notOurs = QStringLiteral(
        "it cannot be unpacked, because the archive folder \"{root}\" holds files that this program did "
        "not put there; they are left as they are.");
    const QString belowFile = QStringLiteral(
        "it cannot be unpacked, because the archive folder \"{root}\" would lie below \"{file}\", which "
        "is a file.");
    QTest::newRow("folder left by an earlier installation") << "user files" << true << notOurs;
    QTest::newRow("setting below a file") << "file as parent" << true << belowFile;
    QTest::newRow("file where the folder goes")
        << "file as root" << true
        << "it cannot be unpacked, because a file stands where the archive folder \"{root}\" belongs.";
    // Nothing stored: the demo opens, and there is nothing to tell.
    QTest::newRow("no stored project") << "user files" << false << QString();
}

// An archive folder that cannot take the stored project is named in the
// start-up box, with its cause and no advice on rights; the demo opens,
// and the folder and the stored project stay as they are.
void TestMStartupProject::unusableArchiveFolderOpensTheDemo()
{
    QFETCH(QString, setup);
    QFETCH(bool, stored);
    QFETCH(QString, reason);
    // For example "folders/user-files", with the archive folder at its "Archive" subfolder.
    const QString base = QDir::current().filePath(QStringLiteral("folders/") + QString(setup).replace(' ', '-'));
    const QString root = base + QStringLiteral("/Archive");
    QCOMPARE(setUpArchiveFolder(setup, base), base);
    // Points the program's archive setting at base, which cleanup clears again.
    setArchiveSetting(base);
    const QString path = m_designs + QStringLiteral("/download.cpn");
    const QByteArray content = projectWith("/image/Logo.png", qCompress("logo"));
    if (stored)
        QVERIFY(writeFile(path, content));
    // Snapshot of the whole "folders" tree; it is compared again after the window is destroyed.
    const auto before = FolderSnapshot::take(QDir::current().filePath(QStringLiteral("folders")));

    {
        MainWindow window;
        QCOMPARE(window.model()->scenes()->name(), QString("Demo.cpf"));
        QVERIFY(window.model()->currentPanel());
        // The title that the interface shows is the demo's as well.
        QCOMPARE(window.model()->getInterfaceProperty("sceneTitle").toString(), QString("Demo"));
    }
    QCOMPARE(FolderSnapshot::take(QDir::current().filePath(QStringLiteral("folders"))), before);
    // With nothing stored, the unusable folder is never touched and no box appears.
    if (!stored) {
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
        return;
    }
    QCOMPARE(readAll(path), content);
    QCOMPARE(m_boxes.size(), 1);
    // The whole text is compared. {root} becomes the archive folder and {file} becomes base, which
    // the "file as parent" setup makes a file.
    const QString expected =
        QStringLiteral("The stored project cannot be opened:\n%1\n\nReason: %2\n\n"
                       "The built-in demo project is opened instead.")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                 QString(reason)
                     .replace(QStringLiteral("{root}"), QDir::toNativeSeparators(root))
                     .replace(QStringLiteral("{file}"), QDir::toNativeSeparators(base)));
    QCOMPARE(m_boxes.first(), expected);

    // The reason is the user's text: it passes through the translator.
    m_boxes.clear();
    // The expected text shows that translated strings come back wrapped in brackets, which marks
    // where the reason went through the translator.
    MarkingTranslator translator("QObject");
    // checked alone, without a window, also falls back to the demo and raises exactly one box.
    QCOMPARE(MStartupProject::checked(path), MStartupProject::demoPath());
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().contains(QStringLiteral("Reason: [it cannot be unpacked, because ")),
             qPrintable(m_boxes.first()));
}

VR_TEST_MAIN(TestMStartupProject)
#include "tst_mstartupproject.moc"
