/*
 * Tests the project-file checks by building archives in memory with ArchiveWriter, writing them
 * under the sandbox's "in" folder and calling UProjectFileCheck::isLoadable, isWhole or
 * UArchive::checkArchive on them. Each data row pairs an input with an expected refusal text, or
 * an empty one for a file that is taken. Refusals are matched by prefix where the message goes on
 * with a position, and matched exactly otherwise. initTestCase must run first: it points the
 * archive setting at the sandbox's "panels" folder and turns every UArchive error report into a
 * test failure. Where a check must unpack nothing, a FolderSnapshot taken before is compared with
 * one taken after.
 */
#include "VrTest.h"

#include "ArchiveFolderSetup.h"
#include "ArchiveWriter.h"
#include "FolderSnapshot.h"
#include "SourceTree.h"
#include "TestFiles.h"
#include "project/UArchive.h"
#include "project/UArchiveInflater.h"
#include "project/UProjectFileCheck.h"

#include <QDir>
#include <QRandomGenerator>

namespace {

// Encodes text as UTF-16 big-endian, the way the design tool writes panel files: a byte-order
// mark, then each code unit high byte first, so 'A' (0x0041) becomes 0x00 0x41.
QByteArray utf16BigEndian(const QString &text)
{
    // The length is passed so that the two mark bytes are taken as they stand and are not read up
    // to a terminator.
    QByteArray out("\xFE\xFF", 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

QByteArray sourceFile(const QString &relative)
{
    // Paths are relative to resources/demo/ in the source tree, so "project/Demo.vpj" reads
    // resources/demo/project/Demo.vpj.
    return SourceTree::read(QStringLiteral("resources/demo/") + relative);
}

// The generator is seeded, so a given size and seed give the same bytes on every run and a failing
// row can be repeated; bounded(256) yields 0 to 255, covering every byte value.
QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// A panel file as the design tool writes it (UTF-16, big-endian) with many
// controls whose names are not ASCII: it spans several unpacked pieces, and
// characters straddle their borders.
QByteArray largePanel(int controls)
{
    // The scene and panel names hold non-ASCII letters, so multi-byte text appears before the
    // first control.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<VDS>\n\t<Scenes>\n"
                                  "\t\t<Scene name=\"Große Halle\">\n\t\t\t<Panels>\n"
                                  "\t\t\t\t<Panel name=\"Übersicht\" type=\"complete\">\n"
                                  "\t\t\t\t\t<Controls>\n");
    // Each control repeats its index in its name, id and text; x is i % 500, so control 1234 sits
    // at x 234.
    for (int i = 0; i < controls; ++i) {
        text += QStringLiteral("\t\t\t\t\t\t<Control name=\"Pegel %1 – čtvrtý 音量\" type=\"Label\">"
                               "<id>%1</id><Property name=\"widget\"><label><x>%2</x><y>10</y>"
                               "<text>Kanal %1</text></label></Property></Control>\n")
                    .arg(i)
                    .arg(i % 500);
    }
    // Closes every element opened in the header, so an uncut result is well-formed XML.
    text += QStringLiteral("\t\t\t\t\t</Controls>\n\t\t\t\t</Panel>\n\t\t\t</Panels>\n\t\t</Scene>\n"
                           "\t</Scenes>\n</VDS>\n");
    return utf16BigEndian(text);
}

// Only the panel member's name and content vary between rows; the design-project file and the
// image are always the demo's, so a refusal can only come from the panel.
QByteArray archiveWithPanel(const QString &name, const QByteArray &panel)
{
    ArchiveWriter writer;
    writer.addFile(name, panel);
    writer.addFile(QStringLiteral("/project/Demo.vpj"), sourceFile(QStringLiteral("project/Demo.vpj")));
    writer.addFile(QStringLiteral("/image/Demo.png"), sourceFile(QStringLiteral("image/Demo.png")));
    return writer.toByteArray();
}

} // namespace

// Each _data slot fills the rows that QTest runs through the slot of the same name, one run per
// row.
class TstUProjectFileCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void panelMember_data();
    void panelMember();
    void designMember_data();
    void designMember();
    void barePanelFile_data();
    void barePanelFile();
    void memberNames_data();
    void memberNames();
    void memberIsReadAsItUnpacks();
    void archiveFolderIsLookedAt_data();
    void archiveFolderIsLookedAt();

private:
    // Inputs are written under "in", outside both the "panels" and "folders" trees that the tests
    // snapshot, so writing an input never shows up as a change in those trees.
    QString inputPath(const QString &name) const { return m_sandbox + QStringLiteral("/in/") + name; }

    // Empty until initTestCase sets it; every path in the tests is built from it.
    QString m_sandbox;
};

void TstUProjectFileCheck::initTestCase()
{
    // Stops the run when there is no sandbox, before any path is built from it.
    QVERIFY(TestSandbox::current());
    m_sandbox = TestSandbox::current()->path();
    // The "panels" folder set here is the archive folder that panelMember snapshots.
    setArchiveSetting(m_sandbox + QStringLiteral("/panels"));
    // Any message UArchive reports fails the running test with that text, so an error that a check
    // only reports, without refusing, still fails the test.
    UArchive::setErrorReporter([](const QString &message) { QFAIL(qPrintable(message)); });
}

void TstUProjectFileCheck::panelMember_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("panel");
    QTest::addColumn<QString>("refusal"); // empty: the archive is taken

    const QByteArray demo = sourceFile(QStringLiteral("Demo.cpf"));
    // Guards against a missing or short resource, which would make the rows built from it test
    // next to nothing.
    QVERIFY(demo.size() > 1000);
    const QByteArray large = largePanel(2000);
    // The large panel must exceed four unpacked pieces, so that characters cross piece borders.
    QVERIFY(large.size() > 4 * UArchiveInflater::ChunkSize);
    // Only the start of the message is given, because the line and column that follow depend on
    // the input; panelMember compares by prefix.
    const QString notXml = QStringLiteral("the panel file \"/Demo.cpf\" is not well-formed XML (line ");
    const QString notPanel =
        QStringLiteral("the panel file \"/Demo.cpf\" holds no panel: its document element <%1> "
                       "has none of Version, Connections, Canvas, Project, Scenes");

    QTest::newRow("the demo's panel file") << "/Demo.cpf" << demo << QString();
    QTest::newRow("UTF-8") << "/Demo.cpf"
                           << QByteArray("<?xml version=\"1.0\"?><VDS><Scenes><Scene name=\"S\"/></Scenes></VDS>")
                           << QString();
    QTest::newRow("larger than several pieces") << "/Demo.cpf" << large << QString();
    // The reader takes any name for the document element.
    QTest::newRow("document element of another name")
        << "/Demo.cpf" << QByteArray("<Panels><Canvas/><Scenes/></Panels>") << QString();
    // Any one of the listed children is enough: Canvas alone is taken.
    QTest::newRow("canvas only") << "/Demo.cpf" << QByteArray("<VDS><Canvas/></VDS>") << QString();
    // The panel member is still found when it sits two folders below the archive's top.
    QTest::newRow("two folders down") << "/site/hall/Demo.cpf" << demo << QString();

    QTest::newRow("plain text") << "/Demo.cpf" << QByteArray("Hello, this is not a panel.\n") << notXml;
    QTest::newRow("random bytes") << "/Demo.cpf" << randomBytes(3000, 11) << notXml;
    QTest::newRow("empty") << "/Demo.cpf" << QByteArray() << notXml;
    QTest::newRow("cut in half") << "/Demo.cpf" << demo.left(demo.size() / 2) << notXml;
    QTest::newRow("large one cut in half") << "/Demo.cpf" << large.left(large.size() / 2) << notXml;
    QTest::newRow("last byte missing") << "/Demo.cpf" << demo.left(demo.size() - 3) << notXml;
    // The design file is well-formed XML, but its document element is Project and it has none of
    // the listed children.
    QTest::newRow("design-project file") << "/Demo.cpf" << sourceFile(QStringLiteral("project/Demo.vpj"))
                                         << notPanel.arg("Project");
    QTest::newRow("other XML") << "/Demo.cpf"
                               << QByteArray("<html><body><p>Scenes</p></body></html>")
                               << notPanel.arg("html");
    QTest::newRow("document element alone") << "/Demo.cpf" << QByteArray("<VDS/>") << notPanel.arg("VDS");
    // Scenes counts only as a direct child of the document element; one level deeper, it is
    // refused.
    QTest::newRow("parts one level too deep")
        << "/Demo.cpf" << QByteArray("<VDS><Wrapper><Scenes/></Wrapper></VDS>") << notPanel.arg("VDS");
}

// The panel member is read through before the archive is taken; the check
// unpacks nothing.
void TstUProjectFileCheck::panelMember()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, panel);
    QFETCH(QString, refusal);

    const QString path = inputPath(QStringLiteral("pushed.cpz"));
    // The archive is rewritten for each row under the same name.
    QVERIFY(writeFile(path, archiveWithPanel(name, panel)));
    const auto before = FolderSnapshot::take(m_sandbox + QStringLiteral("/panels"));
    QString reason;
    const bool loadable = UProjectFileCheck::isLoadable(path, &reason);
    // The snapshots must match whether the archive is taken or refused, so no row may write into
    // the archive folder.
    QCOMPARE(FolderSnapshot::take(m_sandbox + QStringLiteral("/panels")), before);
    if (refusal.isEmpty()) {
        QVERIFY2(loadable, qPrintable(reason));
        return;
    }
    QVERIFY(!loadable);
    // Passes reason to QVERIFY2 so that a wrong message is printed when the test fails.
    QVERIFY2(reason.startsWith(refusal), qPrintable(reason));
}

void TstUProjectFileCheck::designMember_data()
{
    // The design-project members, in table order.
    QTest::addColumn<QList<QByteArray>>("designs");
    QTest::addColumn<QString>("refusal"); // of the whole check; empty: taken

    const QByteArray demo = sourceFile(QStringLiteral("project/Demo.vpj"));
    // %1 is the member's index in the table, as designMember names them; every refused row here
    // refuses member 0.
    const QString notXml = QStringLiteral("the design file \"/project/Demo%1.vpj\" is not well-formed XML (line ");
    QTest::newRow("the demo's design file") << QList<QByteArray>{demo} << QString();
    QTest::newRow("none") << QList<QByteArray>() << QString();
    QTest::newRow("cut in half") << QList<QByteArray>{demo.left(demo.size() / 2)} << notXml.arg(0);
    QTest::newRow("plain text") << QList<QByteArray>{"The devices.\n"} << notXml.arg(0);
    QTest::newRow("empty") << QList<QByteArray>{QByteArray()} << notXml.arg(0);
    // The loader reads the first one only.
    QTest::newRow("a broken second one") << QList<QByteArray>{demo, "<Project><Nodes>"} << QString();
    // A broken first member refuses the archive even though a sound one follows it.
    QTest::newRow("a broken first one") << QList<QByteArray>{"<Project><Nodes>", demo} << notXml.arg(0);
}

// The whole check, for a received project, also reads the design-project
// member through; the check of the project chosen at start does not.
void TstUProjectFileCheck::designMember()
{
    QFETCH(QList<QByteArray>, designs);
    QFETCH(QString, refusal);
    ArchiveWriter writer;
    writer.addFile(QStringLiteral("/Demo.cpf"), sourceFile(QStringLiteral("Demo.cpf")));
    for (int i = 0; i < designs.size(); ++i)
        writer.addFile(QStringLiteral("/project/Demo%1.vpj").arg(i), designs.at(i));
    const QString path = inputPath(QStringLiteral("designed.cpz"));
    QVERIFY(writer.writeTo(path));

    QString reason;
    // isLoadable must take every row here, since the designs do not decide it; only isWhole may
    // refuse.
    QVERIFY2(UProjectFileCheck::isLoadable(path, &reason), qPrintable(reason));
    const bool whole = UProjectFileCheck::isWhole(path, &reason);
    if (refusal.isEmpty()) {
        QVERIFY2(whole, qPrintable(reason));
        return;
    }
    QVERIFY(!whole);
    QVERIFY2(reason.startsWith(refusal), qPrintable(reason));
}

// For a bare file the messages carry no member name, as the refusal texts below show.
void TstUProjectFileCheck::barePanelFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refusal"); // empty: the file is taken

    const QByteArray demo = sourceFile(QStringLiteral("Demo.cpf"));
    QTest::newRow("the demo's panel file") << demo << QString();
    QTest::newRow("UTF-8") << QByteArray("<?xml version=\"1.0\"?><VDS><Scenes/></VDS>") << QString();
    QTest::newRow("cut in half") << demo.left(demo.size() / 2)
                                 << "the panel file is not well-formed XML (line ";
    QTest::newRow("not closed") << QByteArray("<VDS><Scenes>not closed")
                                << "the panel file is not well-formed XML (line ";
    QTest::newRow("design-project file")
        << sourceFile(QStringLiteral("project/Demo.vpj"))
        << "the panel file holds no panel: its document element <Project> has none of";
}

void TstUProjectFileCheck::barePanelFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);

    const QString path = inputPath(QStringLiteral("bare.cpf"));
    QVERIFY(writeFile(path, content));
    // Makes sure the file is checked as a bare panel file, not as an archive.
    QVERIFY(!UArchive::isArchive(path));
    QString reason;
    const bool loadable = UProjectFileCheck::isLoadable(path, &reason);
    if (refusal.isEmpty()) {
        QVERIFY2(loadable, qPrintable(reason));
        return;
    }
    QVERIFY(!loadable);
    QVERIFY2(reason.startsWith(refusal), qPrintable(reason));
}

void TstUProjectFileCheck::memberNames_data()
{
    QTest::addColumn<QStringList>("names"); // each holds the demo's panel file
    QTest::addColumn<QString>("refusal");   // empty: the archive is taken

    // The refusal names the member that appears twice.
    QTest::newRow("panel named twice") << QStringList({"/Demo.cpf", "/image/a.png", "/Demo.cpf"})
                                       << "the archive names the member \"/Demo.cpf\" twice";
    QTest::newRow("image named twice") << QStringList({"/Demo.cpf", "/image/a.png", "/image/a.png"})
                                       << "the archive names the member \"/image/a.png\" twice";
    // A member below "/Demo.cpf/" would need a folder where the panel file is unpacked.
    QTest::newRow("panel named as a folder")
        << QStringList({"/Demo.cpf", "/Demo.cpf/a.png"})
        << "the panel file \"/Demo.cpf\" cannot be unpacked: \"/Demo.cpf/a.png\" needs a folder of that name";
    // A name that only shares the panel's name as a prefix, with no folder separator after it, is
    // taken.
    QTest::newRow("a name that starts like the panel's") << QStringList({"/Demo.cpf", "/Demo.cpfx"})
                                                         << QString();
    // The clash counts only at the panel's own path; the same name as a folder elsewhere is taken.
    QTest::newRow("the panel's name as a folder elsewhere")
        << QStringList({"/Demo.cpf", "/image/Demo.cpf/a.png"}) << QString();
    // One file where the file system folds case, two where it does not.
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    const QString caseRefusal = QStringLiteral("the archive names the member \"/demo.CPF\" twice");
#else
    // Empty, so on file systems that keep case apart the two names are taken.
    const QString caseRefusal;
#endif
    QTest::newRow("names differing in case") << QStringList({"/Demo.cpf", "/demo.CPF"}) << caseRefusal;
}

// Two members that unpacking would write to one path are refused, like
// a panel member that another member's folder would stand in for.
void TstUProjectFileCheck::memberNames()
{
    QFETCH(QStringList, names);
    QFETCH(QString, refusal);

    ArchiveWriter writer;
    // Every member holds the demo's panel content, so only the names can cause a refusal.
    for (const QString &name : std::as_const(names))
        writer.addFile(name, sourceFile(QStringLiteral("Demo.cpf")));
    const QString path = inputPath(QStringLiteral("names.cpz"));
    QVERIFY(writer.writeTo(path));
    QString reason;
    const bool loadable = UProjectFileCheck::isLoadable(path, &reason);
    if (refusal.isEmpty()) {
        QVERIFY2(loadable, qPrintable(reason));
        return;
    }
    QVERIFY(!loadable);
    // Compared exactly: these messages carry no position.
    QCOMPARE(reason, refusal);
}

// A member handed to a content check reads, in reads of any size, exactly
// as it unpacks, and ends where it ends.
void TstUProjectFileCheck::memberIsReadAsItUnpacks()
{
    // Three full pieces plus 17 bytes, so reads cross piece borders and the member ends in a short
    // piece.
    const QByteArray content = randomBytes(3 * int(UArchiveInflater::ChunkSize) + 17, 5);
    ArchiveWriter writer;
    // A member before the big one checks that reading starts at the right member.
    writer.addFile(QStringLiteral("/image/first.png"), "first");
    writer.addFile(QStringLiteral("/image/Big.png"), content);
    // Its name also holds the fragment, yet the comparisons below require that this member is not
    // handed to the check.
    writer.addFile(QStringLiteral("/image/Big.png.bak"), "a later member with the fragment");
    const QString path = inputPath(QStringLiteral("big.cpz"));
    QVERIFY(writer.writeTo(path));

    // Reads smaller than a piece, exactly one piece and 1 MiB check that the device gives the same
    // bytes whatever the read size.
    for (const qint64 step : {qint64(1000), qint64(UArchiveInflater::ChunkSize), qint64(1) << 20}) {
        QByteArray read;
        QString seen;
        UArchive::ContentCheck check;
        check.fragment = QStringLiteral("Big.png");
        check.check = [&](const QString &name, QIODevice &device, QString *) {
            seen = name;
            while (!device.atEnd()) {
                const QByteArray piece = device.read(step);
                if (piece.isEmpty())
                    return false;
                read += piece;
            }
            // Once atEnd holds, a further read must give nothing, so the member ends exactly where
            // it ends when unpacked.
            return device.read(1).isEmpty();
        };
        QString reason;
        QVERIFY2(UArchive::checkArchive(path, &reason, nullptr, {check}), qPrintable(reason));
        QCOMPARE(seen, QString("/image/Big.png"));
        QCOMPARE(read.size(), content.size());
        QVERIFY(read == content);
    }

    // What the content check says refuses the archive.
    UArchive::ContentCheck refuse;
    // ".png" matches first.png before Big.png, so the refusal comes from the first matching member
    // in archive order.
    refuse.fragment = QStringLiteral(".png");
    refuse.check = [](const QString &name, QIODevice &, QString *pReason) {
        *pReason = QStringLiteral("refused %1").arg(name);
        return false;
    };
    QString reason;
    QVERIFY(!UArchive::checkArchive(path, &reason, nullptr, {refuse}));
    // The check's own reason is passed through unchanged.
    QCOMPARE(reason, QString("refused /image/first.png"));
}

void TstUProjectFileCheck::archiveFolderIsLookedAt_data()
{
    QTest::addColumn<QString>("setup");
    // {root} becomes the archive folder and {file} the row's base path, both with native
    // separators.
    QTest::addColumn<QString>("refusal"); // empty: taken; {root}, {file} stand for paths

    const QString lead = QStringLiteral("it cannot be unpacked, because ");
    QTest::newRow("folder with the user's files")
        << "user files"
        << lead + "the archive folder \"{root}\" holds files that this program did not put there; they "
                  "are left as they are";
    QTest::newRow("file where the folder goes")
        << "file as root" << lead + "a file stands where the archive folder \"{root}\" belongs";
    QTest::newRow("setting below a file")
        << "file as parent" << lead + "the archive folder \"{root}\" would lie below \"{file}\", which is a file";
    QTest::newRow("setting two levels below a file")
        << "file further up"
        << lead + "the archive folder \"{root}\" would lie below \"{file}\", which is a file";
    // An empty folder, one this program marked as its own, or one not yet made all take the
    // archive.
    QTest::newRow("empty folder") << "empty folder" << "";
    QTest::newRow("the program's own folder") << "marked folder" << "";
    QTest::newRow("folder not made yet") << "nothing" << "";
}

// A sound archive is refused when its folder cannot take it, with the
// folder and the cause named; nothing is written, and a bare panel file,
// which is not unpacked, is taken all the same.
void TstUProjectFileCheck::archiveFolderIsLookedAt()
{
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    // Each row gets its own base; spaces become dashes, so "file as root" becomes
    // ".../folders/file-as-root".
    const QString base = m_sandbox + QStringLiteral("/folders/") + QString(setup).replace(' ', '-');
    // The helper builds the state the row names and returns the folder to use; an empty result
    // means the setup failed.
    const QString folder = setUpArchiveFolder(setup, base);
    QVERIFY(!folder.isEmpty());
    // Messages name this path, the Archive folder inside the set folder.
    const QString root = folder + QStringLiteral("/Archive");
    setArchiveSetting(folder);

    const QString archive = inputPath(QStringLiteral("folder.cpz"));
    QVERIFY(writeFile(archive, archiveWithPanel(QStringLiteral("/Demo.cpf"),
                                                 sourceFile(QStringLiteral("Demo.cpf")))));
    const QString panel = inputPath(QStringLiteral("folder.cpf"));
    QVERIFY(writeFile(panel, sourceFile(QStringLiteral("Demo.cpf"))));
    // The snapshot covers the whole "folders" tree, so it also catches writes above the row's own
    // folder.
    const auto before = FolderSnapshot::take(m_sandbox + QStringLiteral("/folders"));
    QString reason;
    const bool loadable = UProjectFileCheck::isLoadable(archive, &reason);
    QString panelReason;
    // A bare panel file is not unpacked, so it is taken whatever state the archive folder is in.
    QVERIFY2(UProjectFileCheck::isLoadable(panel, &panelReason), qPrintable(panelReason));
    QCOMPARE(FolderSnapshot::take(m_sandbox + QStringLiteral("/folders")), before);
    // Restores the setting from initTestCase, so that later tests look at "panels" again.
    setArchiveSetting(m_sandbox + QStringLiteral("/panels"));
    if (refusal.isEmpty()) {
        QVERIFY2(loadable, qPrintable(reason));
        return;
    }
    QVERIFY(!loadable);
    // Refusals are compared exactly, after the placeholders have been replaced with this row's
    // paths.
    QCOMPARE(reason, QString(refusal)
                         .replace(QStringLiteral("{root}"), QDir::toNativeSeparators(root))
                         .replace(QStringLiteral("{file}"), QDir::toNativeSeparators(base)));
}

VR_TEST_MAIN(TstUProjectFileCheck)
#include "tst_uprojectfilecheck.moc"
