/*
 * Tests the UArchive singleton. Each test builds an archive in memory with ArchiveWriter, writes
 * it into the test sandbox, opens it, and checks the extraction root on disk, the answers of
 * extractedPath and resolveFileUrl, and how malformed or badly placed archives are refused. The
 * singleton keeps its project from one test to the next, so init() reopens one base archive before
 * every test, and verifyBaseIntact() shows that a refused open left that project alone. Error
 * boxes go through an installed reporter into m_errors. Unpacking faults are expected as warnings
 * matched by RefusalWarning, not as reporter messages.
 */
#include "VrTest.h"

#include "ArchiveFolderSetup.h"
#include "ArchiveWriter.h"
#include "FolderSnapshot.h"
#include "TestFiles.h"
#include "project/UArchive.h"
#include "project/UArchiveFolder.h"
#include "project/UArchiveInflater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>

namespace {

// A member with this name is refused as reserved. After a successful open the file sits in the
// root beside the members, as each expected folder listing shows.
const QString Marker = UArchiveFolder::markerFileName();
// A Qt resource path, so the demo archive is read from the test binary and not from the sandbox.
const QString DemoArchive = QStringLiteral(":/data/Varolin/Demo.cpz");
// Anchored at the start. malformed() appends ".*" and the escaped reason, so a warning matches
// only if it starts with this text and contains that reason.
const QString RefusalWarning = QStringLiteral("^UArchive: refused the archive");

// Four-byte big-endian encoding of value, used to build stored member data by hand: a declared
// length followed by a zlib stream.
QByteArray bigEndian(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Takes the bytes by value and overwrites the four bytes at position with value, big-endian.
// position + 4 must not exceed the size. For example, patched(good, 4, 0xFFFFFFFF) replaces the
// member count.
QByteArray patched(QByteArray bytes, int position, quint32 value)
{
    qToBigEndian(value, bytes.data() + position);
    return bytes;
}

// Writes a FE FF byte-order mark, then each UTF-16 unit high byte first, so "<A" becomes FE FF 00
// 3C 00 41. Panel files are stored in this form.
QByteArray utf16BigEndian(const QString &text)
{
    QByteArray out("\xFE\xFF", 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

// Turns a local path into a file URL string, the form resolveFileUrl writes back into its
// argument.
QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

// Slots ending in _data fill QtTest tables, and QtTest runs the matching slot once for each row.
// Every slot runs between init() and the next init().
class TstUArchive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void isArchive_data();
    void isArchive();
    void isArchiveMissingOrFolder();
    void roundTrip();
    void resolveFileUrl_data();
    void resolveFileUrl();
    void extractedPathIgnoresRoot_data();
    void extractedPathIgnoresRoot();
    void emptyArchive();
    void demoArchive();
    void archiveSetting_data();
    void archiveSetting();
    void defaultRootWhenUnset();
    void extractionFolder_data();
    void extractionFolder();
    void builtInProjectFallsBack_data();
    void builtInProjectFallsBack();
    void malformed_data();
    void malformed();
    void bareFileKeepsProject_data();
    void bareFileKeepsProject();
    void deepMember();
    void unusualButSoundMembers_data();
    void unusualButSoundMembers();
    void memberFileCannotBeCreated();

private:
    // All test inputs go to the sandbox's "in" folder, which initTestCase creates. It is kept
    // apart from the extraction folders that snapshots compare.
    QString inputPath(const QString &name) const { return m_sandbox + QStringLiteral("/in/") + name; }
    QString openWritten(const ArchiveWriter &writer, const QString &name);
    void verifyBaseIntact();

    // Sandbox root path, read once in initTestCase.
    QString m_sandbox;
    // Path of the base archive that init() reopens before every test.
    QString m_basePath;
    // Extraction root expected for the base archive under the default setting: the sandbox's
    // "panels" folder plus "/Archive".
    QString m_baseRoot;
    // Exact bytes of the base panel file, compared after extraction to prove the files were not
    // touched.
    QByteArray m_basePanel;
    // Every message given to the error reporter since the last init(). Tests check it is empty, or
    // holds exactly one box text.
    QStringList m_errors;
};

// Returns the extraction root on success. It returns an empty string if either writing or opening
// fails, so callers that compare the result with an expected root see a failed open as a mismatch.
QString TstUArchive::openWritten(const ArchiveWriter &writer, const QString &name)
{
    const QString path = inputPath(name);
    if (!writer.writeTo(path))
        return QString();
    return UArchive::instance().open(path) ? UArchive::instance().extractionRoot() : QString();
}

// The project opened in init() still answers and its files are still there.
void TstUArchive::verifyBaseIntact()
{
    // Each check below goes through the singleton, whose project is the one init() opened.
    UArchive &archive = UArchive::instance();
    QCOMPARE(archive.extractionRoot(), m_baseRoot);
    QCOMPARE(archive.extractedPath(QStringLiteral(".cpf")), m_baseRoot + QStringLiteral("/Base.cpf"));
    QCOMPARE(readAll(m_baseRoot + QStringLiteral("/Base.cpf")), m_basePanel);
    // The path's folder "pictures" differs from the member's folder "image", so this passes only
    // because resolving goes by the file name after the last slash.
    QString name = QStringLiteral("C:/Work/pictures/Base.png");
    QVERIFY(archive.resolveFileUrl(name));
    QCOMPARE(name, fileUrl(m_baseRoot + QStringLiteral("/image/Base.png")));
}

void TstUArchive::initTestCase()
{
    // Without a sandbox every path below would be wrong, so the whole case stops here.
    QVERIFY(TestSandbox::current());
    m_sandbox = TestSandbox::current()->path();
    QVERIFY(QDir().mkpath(m_sandbox + QStringLiteral("/in")));
    // The lambda captures this. cleanupTestCase() removes it again so that no later call reaches a
    // destroyed object.
    UArchive::setErrorReporter([this](const QString &message) { m_errors << message; });

    m_basePanel = utf16BigEndian(QStringLiteral("<?xml version=\"1.0\"?><Canvas/>"));
    // The base archive has three members, at the top level and in two folders, so both
    // extractedPath and resolveFileUrl have something to find.
    ArchiveWriter base;
    base.addFile(QStringLiteral("/Base.cpf"), m_basePanel);
    base.addFile(QStringLiteral("/project/Base.vpj"), "<Project/>");
    base.addFile(QStringLiteral("/image/Base.png"), "base image");
    m_basePath = inputPath(QStringLiteral("base.cpz"));
    QVERIFY(base.writeTo(m_basePath));
    // Matches setArchiveSetting(sandbox + "/panels") in init(), because the root is the setting
    // plus "/Archive".
    m_baseRoot = m_sandbox + QStringLiteral("/panels/Archive");
}

// Every test starts with the same project open, so that a failed open can be
// seen to leave it alone.
void TstUArchive::init()
{
    // Tests change the setting and the open project, so both are reset here before the base
    // archive is reopened.
    m_errors.clear();
    setArchiveSetting(m_sandbox + QStringLiteral("/panels"));
    QVERIFY(UArchive::instance().open(m_basePath));
    QCOMPARE(UArchive::instance().extractionRoot(), m_baseRoot);
}

void TstUArchive::cleanupTestCase()
{
    UArchive::setErrorReporter(nullptr);
}

void TstUArchive::isArchive_data()
{
    // Only the leading bytes are written to the probe file. The column says whether isArchive
    // should accept them.
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("archive");

    // The same four bytes that ArchiveWriter output starts with, as the next row shows for a
    // complete empty archive.
    QTest::newRow("format word 16") << QByteArray("\x10\x00\x00\x00", 4) << true;
    QTest::newRow("whole archive") << ArchiveWriter().toByteArray() << true;
    // Text files in the encodings a panel file may have, with or without a byte-order mark, must
    // not be mistaken for archives.
    QTest::newRow("UTF-8 <?xm") << QByteArray("<?xml version=\"1.0\"?>") << false;
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF\x3C", 4) << false;
    QTest::newRow("UTF-16LE BOM") << QByteArray("\xFF\xFE\x3C\x00", 4) << false;
    QTest::newRow("UTF-16BE BOM") << QByteArray("\xFE\xFF\x00\x3C", 4) << false;
    QTest::newRow("UTF-16BE no BOM") << QByteArray("\x00\x3C\x00\x3F", 4) << false;
    QTest::newRow("UTF-16LE no BOM") << QByteArray("\x3C\x00\x3F\x00", 4) << false;
    // A file shorter than four bytes is never an archive, even when its bytes start like the
    // format word.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("1 byte") << QByteArray("\x10", 1) << false;
    QTest::newRow("2 bytes") << QByteArray("\x10\x00", 2) << false;
    QTest::newRow("3 bytes") << QByteArray("\x10\x00\x00", 3) << false;
}

void TstUArchive::isArchive()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, archive);

    // Every row rewrites the same file, so no earlier row's content can affect the check.
    const QString path = inputPath(QStringLiteral("probe.bin"));
    QVERIFY(writeFile(path, start));
    QCOMPARE(UArchive::isArchive(path), archive);
}

void TstUArchive::isArchiveMissingOrFolder()
{
    const QString missing = m_sandbox + QStringLiteral("/no-such-file.cpz");
    // A missing path and a folder are neither archives nor openable. Neither case raises an error
    // box, and the base project stays open.
    QVERIFY(!UArchive::isArchive(missing));
    QVERIFY(!UArchive::isArchive(m_sandbox));
    QVERIFY(!UArchive::instance().open(missing));
    QVERIFY(!UArchive::instance().open(m_sandbox));
    verifyBaseIntact();
    QVERIFY(m_errors.isEmpty());
}

void TstUArchive::roundTrip()
{
    // 64 KiB of bytes from a fixed seed, 42, so each run stores the same barely compressible data.
    QByteArray photo(64 * 1024, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char &c : photo)
        c = char(random.bounded(256));

    // An empty member is included, so a zero-length file must also come out intact.
    const QList<QPair<QString, QByteArray>> members = {
        {QStringLiteral("/Round.cpf"), utf16BigEndian(QStringLiteral("<?xml version=\"1.0\"?><Canvas/>"))},
        {QStringLiteral("/project/Round.vpj"), QByteArray("<?xml version=\"1.0\"?><Project/>")},
        {QStringLiteral("/image/Photo.png"), photo},
        {QStringLiteral("/image/Empty.png"), QByteArray()},
    };
    ArchiveWriter writer;
    for (const auto &member : members)
        writer.addFile(member.first, member.second);

    const QString root = openWritten(writer, QStringLiteral("round.cpz"));
    // The base project used the same root, so the open reused and emptied it before writing the
    // new members.
    QCOMPARE(root, m_baseRoot);
    for (const auto &member : members)
        QCOMPARE(readAll(root + member.first), member.second);
    // The previous project's files are gone; only the members and the marker remain.
    QCOMPARE(FolderSnapshot::names(root),
             QStringList({QStringLiteral("/") + Marker, QStringLiteral("/Round.cpf"),
                          QStringLiteral("/image/"), QStringLiteral("/image/Empty.png"),
                          QStringLiteral("/image/Photo.png"), QStringLiteral("/project/"),
                          QStringLiteral("/project/Round.vpj")}));

    UArchive &archive = UArchive::instance();
    QCOMPARE(archive.extractedPath(QStringLiteral(".cpf")), root + QStringLiteral("/Round.cpf"));
    QCOMPARE(archive.extractedPath(QStringLiteral(".vpj")), root + QStringLiteral("/project/Round.vpj"));
    // "Base" appeared only in the previous project's member names. An empty answer shows that its
    // table was dropped with its files.
    QCOMPARE(archive.extractedPath(QStringLiteral("Base")), QString());
    QVERIFY(m_errors.isEmpty());
}

void TstUArchive::resolveFileUrl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("member"); // empty: no match

    // Rule shown by these rows: the name needs a '/'; the text after the last '/' is compared,
    // case-sensitively, with member file names; the first matching member in table order wins.
    // Only '/' counts as a separator.
    QTest::newRow("foreign full path") << "D:/any/folder/image/Demo.png" << "/image/Demo.png";
    QTest::newRow("relative path") << "../pictures/Demo.png" << "/image/Demo.png";
    QTest::newRow("first in table order") << "X:/Same.png" << "/image/a/Same.png";
    QTest::newRow("no slash") << "Demo.png" << "";
    QTest::newRow("other case") << "D:/any/folder/image/demo.png" << "";
    QTest::newRow("no such member") << "../images/skins/Light/mute_off.png" << "";
    QTest::newRow("backslashes only") << "D:\\any\\image\\Demo.png" << "";
    // An empty text after the last '/', or a folder name such as "image", matches no member file.
    QTest::newRow("trailing slash") << "D:/any/image/" << "";
    QTest::newRow("folder of a member") << "D:/any/image" << "";
}

void TstUArchive::resolveFileUrl()
{
    QFETCH(QString, name);
    QFETCH(QString, member);

    ArchiveWriter writer;
    writer.addFile(QStringLiteral("/Demo.cpf"), "<Canvas/>");
    writer.addFile(QStringLiteral("/image/Demo.png"), "demo");
    writer.addFile(QStringLiteral("/image/a/Same.png"), "a");
    writer.addFile(QStringLiteral("/image/b/Same.png"), "b");
    const QString root = openWritten(writer, QStringLiteral("images.cpz"));
    QVERIFY(!root.isEmpty());

    // resolveFileUrl edits its argument in place. On no match the text must stay exactly as given.
    QString resolved = name;
    QCOMPARE(UArchive::instance().resolveFileUrl(resolved), !member.isEmpty());
    if (member.isEmpty()) {
        QCOMPARE(resolved, name);
    } else {
        QCOMPARE(resolved, fileUrl(root + member));
        // The file must exist under the root, so the URL points at extracted data and not only at
        // a computed path.
        QVERIFY(resolved.startsWith(QStringLiteral("file:///")));
        QVERIFY(QFile::exists(QUrl(resolved).toLocalFile()));
    }
}

void TstUArchive::extractedPathIgnoresRoot_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("member"); // empty: no answer

    // Fragments are searched in member names relative to the root, as "/project/" matching
    // "/project/p.vpj" shows. The match is case-sensitive, and the first member that matches is
    // taken.
    QTest::newRow("panel") << ".cpf" << "/panel.cpf";
    QTest::newRow("project") << ".vpj" << "/project/p.vpj";
    QTest::newRow("folder") << "/project/" << "/project/p.vpj";
    QTest::newRow("image") << "Logo" << "/image/Logo.png";
    QTest::newRow("only in root") << "Demo" << "";
    // The fragment occurs only in the root's own path, never in a member name, so no answer is
    // expected.
    QTest::newRow("root folder name") << "Archive" << "";
    QTest::newRow("other case") << "logo" << "";
}

void TstUArchive::extractedPathIgnoresRoot()
{
    QFETCH(QString, fragment);
    QFETCH(QString, member);

    // A root whose own path holds "Demo", ".cpf" and ".vpj".
    setArchiveSetting(m_sandbox + QStringLiteral("/Demo.cpf.vpj"));
    ArchiveWriter writer;
    writer.addFile(QStringLiteral("/panel.cpf"), "<Canvas/>");
    writer.addFile(QStringLiteral("/project/p.vpj"), "<Project/>");
    writer.addFile(QStringLiteral("/image/Logo.png"), "logo");
    const QString root = openWritten(writer, QStringLiteral("root.cpz"));
    QCOMPARE(root, m_sandbox + QStringLiteral("/Demo.cpf.vpj/Archive"));

    QCOMPARE(UArchive::instance().extractedPath(fragment),
             member.isEmpty() ? QString() : root + member);
}

void TstUArchive::emptyArchive()
{
    // An empty member table is sound: the root is still emptied and marked, and both lookups then
    // find nothing.
    const QString root = openWritten(ArchiveWriter(), QStringLiteral("empty.cpz"));
    QCOMPARE(root, m_baseRoot);
    // Emptied and kept, with nothing but the marker.
    QCOMPARE(FolderSnapshot::names(root), QStringList(QStringLiteral("/") + Marker));
    QCOMPARE(UArchive::instance().extractedPath(QStringLiteral(".cpf")), QString());
    QCOMPARE(UArchive::instance().extractedPath(QStringLiteral(".vpj")), QString());
    QString name = QStringLiteral("C:/Work/pictures/Base.png");
    // The base image went with the emptied root, so resolving its old name now fails.
    QVERIFY(!UArchive::instance().resolveFileUrl(name));
}

void TstUArchive::demoArchive()
{
    QVERIFY(UArchive::isArchive(DemoArchive));

    // The table of six members ends where the panel file's data begin.
    const QByteArray bytes = readAll(DemoArchive);
    // Makes sure that every read in the loop below stays inside the data.
    QVERIFY(bytes.size() > 384);
    // The word at byte 4 is the member count. The table starts at byte 8.
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + 4), 7u);
    qsizetype position = 8;
    quint32 firstOffset = 0;
    // Each entry is a 4-byte name length, two bytes for each name unit, a 4-byte data offset and a
    // 4-byte size. A name of 8 units therefore takes 4 + 16 + 8 = 28 bytes. The first entry's
    // offset is read just after its name.
    for (int i = 0; i < 7; ++i) {
        const quint32 nameLength = qFromBigEndian<quint32>(bytes.constData() + position);
        position += 4 + 2 * qsizetype(nameLength);
        if (i == 0)
            firstOffset = qFromBigEndian<quint32>(bytes.constData() + position);
        position += 8;
    }
    // The table's end and the first member's data start at the same byte, 384, so no gap lies
    // between the table and the data.
    QCOMPARE(position, qsizetype(384));
    QCOMPARE(firstOffset, 384u);

    UArchive &archive = UArchive::instance();
    QVERIFY(archive.open(DemoArchive));
    const QString root = archive.extractionRoot();
    QCOMPARE(root, m_baseRoot);
    QCOMPARE(archive.extractedPath(QStringLiteral(".cpf")), root + QStringLiteral("/Demo.cpf"));
    QCOMPARE(archive.extractedPath(QStringLiteral(".vpj")), root + QStringLiteral("/project/Demo.vpj"));
    // The extracted panel file must start with the UTF-16 big-endian mark and '<', so its bytes
    // were written unchanged.
    QVERIFY(readAll(root + QStringLiteral("/Demo.cpf")).startsWith(QByteArray("\xFE\xFF\x00\x3C", 4)));
    for (const char *pImage : {"Demo.png", "MusicPlayer.png", "HandheldMic.png",
                               "VarolinRemoteDemoProjectLogoBannerWide.png"}) {
        QVERIFY2(QFile::exists(root + QStringLiteral("/image/") + QLatin1String(pImage)), pImage);
    }
    // A drop list's list file, beside the panel file.
    QVERIFY(QFile::exists(root + QStringLiteral("/Sources.txt")));
    // The demo archive's own image is found from a foreign absolute path, the way a panel file
    // names its pictures.
    QString name = QStringLiteral("D:/any/folder/image/Demo.png");
    QVERIFY(archive.resolveFileUrl(name));
    QCOMPARE(name, fileUrl(root + QStringLiteral("/image/Demo.png")));
}

void TstUArchive::archiveSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("root");

    // Each row sets a different form of folder path. The root must always come out with forward
    // slashes, no trailing separator and "/Archive" added.
    const QString backslashed = QString(m_sandbox).replace(QLatin1Char('/'), QLatin1Char('\\'));
    QTest::newRow("backslashes, trailing backslash")
        << backslashed + "\\Panels A\\" << m_sandbox + "/Panels A/Archive";
    QTest::newRow("trailing backslash") << m_sandbox + "/PanelsB\\" << m_sandbox + "/PanelsB/Archive";
    QTest::newRow("trailing slash") << m_sandbox + "/PanelsC/" << m_sandbox + "/PanelsC/Archive";
    QTest::newRow("no trailing separator") << m_sandbox + "/PanelsD" << m_sandbox + "/PanelsD/Archive";
}

void TstUArchive::archiveSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, root);

    setArchiveSetting(setting);
    QVERIFY(UArchive::instance().open(m_basePath));
    QCOMPARE(UArchive::instance().extractionRoot(), root);
    QCOMPARE(UArchive::instance().extractedPath(QStringLiteral(".cpf")), root + QStringLiteral("/Base.cpf"));
    QCOMPARE(readAll(root + QStringLiteral("/Base.cpf")), m_basePanel);
    // The marker is what later lets the program treat this folder as its own and empty it.
    QVERIFY(QFile::exists(root + QLatin1Char('/') + Marker));
    // The setting is only read.
    QCOMPARE(QSettings(QStringLiteral("Halvern"), QStringLiteral("Varolin Remote 3.1"))
                 .value(QStringLiteral("Path/Archive")).toString(),
             setting);
}

void TstUArchive::defaultRootWhenUnset()
{
    // A folder of the user's called "Archive" in the working folder.
    const QString userArchive = QDir::currentPath() + QStringLiteral("/Archive");
    // This file must survive. An unset setting must not lead the program to take over a folder
    // called "Archive" in the working folder.
    QVERIFY(writeFile(userArchive + QStringLiteral("/mine.txt"), "keep me"));
    setArchiveSetting(QString());

    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Halvern/Varolin Remote 3.1/Archive");
    // The test environment must put the generic data location inside the sandbox, so this test
    // never writes to the real one.
    QVERIFY(expected.startsWith(m_sandbox + QLatin1Char('/')));
    QVERIFY(UArchive::instance().open(m_basePath));
    QCOMPARE(UArchive::instance().extractionRoot(), expected);
    QCOMPARE(readAll(expected + QStringLiteral("/Base.cpf")), m_basePanel);
    // Only the user's file remains in that folder. Nothing was added or removed.
    QCOMPARE(FolderSnapshot::names(userArchive), QStringList(QStringLiteral("/mine.txt")));

    // Opened again, the program's own folder is reused.
    QCOMPARE(openWritten(ArchiveWriter(), QStringLiteral("empty.cpz")), expected);
    // The second open found its own marker in the default root, emptied it and left only the
    // marker there.
    QCOMPARE(FolderSnapshot::names(expected), QStringList(QStringLiteral("/") + Marker));
    QCOMPARE(readAll(userArchive + QStringLiteral("/mine.txt")), QByteArray("keep me"));
    QVERIFY(m_errors.isEmpty());
}

void TstUArchive::extractionFolder_data()
{
    QTest::addColumn<QString>("setup");
    // Each setup string tells setUpArchiveFolder what to build at the base path. The row's
    // expected box text uses {root} and {file} as placeholders.
    QTest::addColumn<QString>("error"); // empty: the open succeeds; {root}, {file} stand for paths

    const QString lead = QStringLiteral("The project cannot be opened: it cannot be unpacked, because ");
    const QString notOurs = lead
        + "the archive folder \"{root}\" holds files that this program did not put there; they are left as "
          "they are.";
    // In both rows that use this text, the blocking file sits at the base path, which is put in
    // for {file}.
    const QString belowFile = lead + "the archive folder \"{root}\" would lie below \"{file}\", which is a file.";
    QTest::newRow("user's files") << "user files" << notOurs;
    QTest::newRow("user's hidden file") << "hidden file" << notOurs;
    QTest::newRow("file where the folder goes")
        << "file as root" << lead + "a file stands where the archive folder \"{root}\" belongs.";
    QTest::newRow("file in the parent chain") << "file as parent" << belowFile;
    QTest::newRow("file further up") << "file further up" << belowFile;
    QTest::newRow("empty folder is taken over") << "empty folder" << "";
    QTest::newRow("own folder is emptied") << "marked folder" << "";
    // The link points at the folder of a file outside the root. Emptying the root must remove the
    // link without deleting through it.
    QTest::newRow("own folder with a link out") << "marked with link" << "";
    QTest::newRow("missing parents are made") << "nothing" << "";
}

// A folder the program did not make, or a path below a file, is named in
// the box with that reason; nothing in it advises administrator rights.
void TstUArchive::extractionFolder()
{
    QFETCH(QString, setup);
    QFETCH(QString, error);

    // Spaces in the setup name become dashes, so each row gets its own folder under "rows".
    const QString base = m_sandbox + QStringLiteral("/rows/") + QString(setup).replace(' ', '-');
    const QString folder = setUpArchiveFolder(setup, base);
    QVERIFY(!folder.isEmpty());
    const QString root = folder + QStringLiteral("/Archive");
    const QString outside = m_sandbox + QStringLiteral("/outside/keep.txt");
    QVERIFY(writeFile(outside, "outside"));
    if (setup == QLatin1String("marked with link")) {
        // An empty marker makes the root count as the program's own. The link is added to that
        // marked root.
        QVERIFY(writeFile(root + QLatin1Char('/') + Marker, ""));
        QVERIFY(QFile::link(QFileInfo(outside).absolutePath(), root + QStringLiteral("/link")));
    }
    setArchiveSetting(folder);

    // The snapshot covers the whole sandbox, so a refusal can be shown to have changed nothing
    // anywhere under it.
    const auto before = FolderSnapshot::take(m_sandbox);
    const bool opened = UArchive::instance().open(m_basePath);
    // Checked on both paths: whether the open succeeds or fails, the file behind the link keeps
    // its content.
    QCOMPARE(readAll(outside), QByteArray("outside"));

    if (!error.isEmpty()) {
        QVERIFY(!opened);
        QCOMPARE(m_errors.size(), 1);
        // Placeholders become native-separator paths, the form the box shows on each platform.
        QCOMPARE(m_errors.first(), QString(error)
                                       .replace(QStringLiteral("{root}"), QDir::toNativeSeparators(root))
                                       .replace(QStringLiteral("{file}"), QDir::toNativeSeparators(base)));
        QVERIFY(!m_errors.first().contains(QStringLiteral("Administrator")));
        // A refusal must leave the folder tree exactly as before, and the base project must still
        // be open.
        QCOMPARE(FolderSnapshot::take(m_sandbox), before);
        verifyBaseIntact();
        return;
    }
    QVERIFY(opened);
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(UArchive::instance().extractionRoot(), root);
    // A taken-over empty folder, an emptied marked folder, a folder with a link and newly made
    // parents all end with only the marker and the base members.
    QCOMPARE(FolderSnapshot::names(root),
             QStringList({QStringLiteral("/") + Marker, QStringLiteral("/Base.cpf"),
                          QStringLiteral("/image/"), QStringLiteral("/image/Base.png"),
                          QStringLiteral("/project/"), QStringLiteral("/project/Base.vpj")}));
}

// The program's own project opens whatever the folder: where the archive
// folder cannot take it, a folder of the process's own does, without a
// box, and the archive folder stays as it was.
void TstUArchive::builtInProjectFallsBack_data()
{
    // Each row names a setup for setUpArchiveFolder. Two of them are cases that extractionFolder
    // shows a normal open refuses.
    QTest::addColumn<QString>("setup");
    QTest::newRow("user's files") << "user files";
    QTest::newRow("file as parent") << "file as parent";
    QTest::newRow("usable folder") << "usable";
}

void TstUArchive::builtInProjectFallsBack()
{
    QFETCH(QString, setup);
    const QString folder =
        setUpArchiveFolder(setup, m_sandbox + QStringLiteral("/fallback/") + QString(setup).replace(' ', '-'));
    QVERIFY(!folder.isEmpty());
    const QString root = folder + QStringLiteral("/Archive");
    setArchiveSetting(folder);
    const auto before = FolderSnapshot::take(m_sandbox);

    UArchive &archive = UArchive::instance();
    // With ProcessFolder, the refusals seen in extractionFolder neither block the open nor raise a
    // box.
    QVERIFY(archive.open(DemoArchive, UArchive::FolderFallback::ProcessFolder));
    QVERIFY(m_errors.isEmpty());
    QVERIFY(QFileInfo(archive.extractedPath(QStringLiteral(".cpf"))).isFile());
    QString image = QStringLiteral("D:/any/folder/image/Demo.png");
    QVERIFY(archive.resolveFileUrl(image));
    // Resolving must also point at an existing file, wherever the files were unpacked.
    QVERIFY(QFileInfo(QUrl(image).toLocalFile()).isFile());
    // Only a usable folder is used as the normal root. The other rows go on to check the fallback
    // location.
    if (setup == QLatin1String("usable")) {
        QCOMPARE(archive.extractionRoot(), root);
        return;
    }
    QVERIFY(!archive.extractionRoot().startsWith(m_sandbox));
    // The fallback lies under the system temporary folder and outside the sandbox, so the refused
    // archive folder stays untouched.
    QVERIFY(archive.extractionRoot().startsWith(QDir::tempPath()));
    QCOMPARE(FolderSnapshot::take(m_sandbox), before);

    // Opened again there, and any other archive still is refused.
    QVERIFY(archive.open(DemoArchive, UArchive::FolderFallback::ProcessFolder));
    QVERIFY(m_errors.isEmpty());
    // Without the fallback argument, the base archive meets the same bad folder and is refused
    // with one box.
    QVERIFY(!archive.open(m_basePath));
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(FolderSnapshot::take(m_sandbox), before);
}

void TstUArchive::malformed_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("reason");

    // A one-member archive is the source of most rows. Each row patches one 32-bit field of it.
    ArchiveWriter one;
    one.addFile(QStringLiteral("/a.png"), "content of a");
    const QByteArray good = one.toByteArray();
    // Positions in a one-member table with the 6-unit name "/a.png".
    const int nameLength = 8, offset = 24, size = 28;
    // The size of the member's stored data. One byte more than this runs past the end of the file.
    const quint32 stored = quint32(one.members().first().stored.size());

    // Seven bytes cover the format word but not the whole count, so the header itself is short.
    QTest::newRow("format word only") << QByteArray("\x10\x00\x00\x00", 4) << "shorter than the archive header";
    QTest::newRow("count cut short") << QByteArray("\x10\x00\x00\x00\x00\x00\x00", 7)
                                     << "shorter than the archive header";
    QTest::newRow("count without table") << QByteArray("\x10\x00\x00\x00\x00\x00\x00\x01", 8)
                                         << "member table runs past";
    QTest::newRow("count huge") << patched(good, 4, 0xFFFFFFFFu) << "member table runs past";
    QTest::newRow("name past end") << patched(good, nameLength, 1000) << "member name runs past";
    // Twice 0x80000000 is 0x100000000, which is 0 in 32 bits. The test expects the reader not to
    // let the name length wrap like this.
    QTest::newRow("name length wraps") << patched(good, nameLength, 0x80000000u) << "member name runs past";
    QTest::newRow("name length huge") << patched(good, nameLength, 0xFFFFFFFFu) << "member name runs past";
    // Cutting at byte 28 keeps the offset but drops the size field.
    QTest::newRow("entry cut short") << good.left(size) << "ends inside a member entry";
    QTest::newRow("offset past end") << patched(good, offset, quint32(good.size())) << "run past the end";
    QTest::newRow("size past end") << patched(good, size, stored + 1) << "run past the end";
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a wrapping sum would seem to fit in the file.
    QTest::newRow("offset plus size wraps")
        << patched(patched(good, offset, 0xFFFFFFF0u), size, 0x20) << "run past the end";
    QTest::newRow("size wraps") << patched(good, size, 0xFFFFFFFFu) << "run past the end";

    // A sound member comes first, so the refusal must also undo any work already done for earlier
    // members.
    const auto rawMember = [](const QByteArray &stored) {
        ArchiveWriter writer;
        writer.addFile(QStringLiteral("/ok.png"), "fine");
        writer.addRaw(QStringLiteral("/a.png"), stored);
        return writer.toByteArray();
    };
    QTest::newRow("no stored data") << rawMember(QByteArray()) << "too short";
    QTest::newRow("stored data of 3 bytes") << rawMember(QByteArray("\0\0\1", 3)) << "too short";
    // The zlib stream alone: dropping the first four bytes of qCompress output removes its length
    // prefix.
    const QByteArray stream = qCompress(QByteArray("x")).mid(4);
    // The declared length is refused before any data is inflated, so the short stream never
    // matters.
    QTest::newRow("declared length above 256 MiB")
        << rawMember(bigEndian(256u * 1024 * 1024 + 1) + stream) << "above the limit";
    QTest::newRow("declared length 4 GiB") << rawMember(bigEndian(0xFFFFFFFFu) + stream) << "above the limit";

    // Member data that only unpacking can tell apart from sound ones.
    const auto lyingLength = [](const QByteArray &content, quint32 declared) {
        return bigEndian(declared) + qCompress(content).mid(4);
    };
    QTest::newRow("bomb: 10 MiB declared as 100 bytes")
        << rawMember(lyingLength(QByteArray(10 * 1024 * 1024, '\0'), 100))
        << "\"/a.png\" unpacks to more than the 100 bytes it declares";
    QTest::newRow("one byte more than declared")
        << rawMember(lyingLength("hello", 4)) << "unpacks to more than the 4 bytes it declares";
    QTest::newRow("content where none is declared")
        << rawMember(lyingLength("hello", 0)) << "unpacks to more than the 0 bytes it declares";
    QTest::newRow("declared length larger than the output")
        << rawMember(lyingLength("hello", 6)) << "unpacks to 5 bytes, not the 6 it declares";
    QTest::newRow("not a zlib stream")
        << rawMember(bigEndian(100) + "not a zlib stream") << "\"/a.png\" holds broken zlib data";
    // Flipping the lowest bit of the last byte breaks the stream's Adler-32 trailer, while the
    // compressed data itself stays intact.
    QByteArray badCheck = qCompress(QByteArray("hello"));
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    QTest::newRow("checksum wrong") << rawMember(badCheck) << "holds broken zlib data";
    QTest::newRow("raw deflate without zlib header")
        << rawMember(bigEndian(5) + qCompress(QByteArray("hello")).mid(6)) << "holds broken zlib data";
    // A stream made against a preset dictionary the archive does not carry.
    QTest::newRow("needs a dictionary")
        << rawMember(bigEndian(11) + QByteArray::fromHex("78bb622008b3cb408802001a0b045d"))
        << "holds broken zlib data";
    QTest::newRow("stream cut short")
        << rawMember(qCompress(QByteArray(5000, 'z')).left(12)) << "ends inside its zlib stream";
    QTest::newRow("length without stream") << rawMember(bigEndian(5)) << "has no zlib data";
    // Each member alone is within its limit, together they are not.
    ArchiveWriter many;
    many.addRaw(QStringLiteral("/a.png"), bigEndian(200u * 1024 * 1024) + stream);
    many.addRaw(QStringLiteral("/b.png"), bigEndian(200u * 1024 * 1024) + stream);
    QTest::newRow("members together above the limit") << many.toByteArray() << "above the limit of";

    // As in rawMember, a sound member comes first, then one named as given.
    const auto named = [](const QString &name) {
        ArchiveWriter writer;
        writer.addFile(QStringLiteral("/ok.png"), "fine");
        writer.addFile(name, "evil");
        return writer.toByteArray();
    };
    const QString unsafe = QStringLiteral("unsafe member name");
    QTest::newRow("empty name") << named(QString()) << unsafe;
    QTest::newRow("no leading slash") << named("a.png") << unsafe;
    QTest::newRow("slash only") << named("/") << unsafe;
    QTest::newRow("trailing slash") << named("/a/") << unsafe;
    QTest::newRow("empty component") << named("//a.png") << unsafe;
    QTest::newRow("dot component") << named("/./a.png") << unsafe;
    QTest::newRow("dot-dot at top") << named("/../a.png") << unsafe;
    QTest::newRow("dot-dot climbs out") << named("/a/../../b.png") << unsafe;
    QTest::newRow("dot-dot at end") << named("/a/..") << unsafe;
    QTest::newRow("backslash") << named("/a\\..\\..\\b.png") << unsafe;
    QTest::newRow("colon") << named("/C:/a.png") << unsafe;
    QTest::newRow("NUL") << named(QStringLiteral("/a") + QChar(0) + QStringLiteral("b.png")) << unsafe;
    QTest::newRow("control character") << named("/a\nb.png") << unsafe;
    // Refused even though its content is fine, because the file name would clash with the marker.
    QTest::newRow("marker name") << named(QStringLiteral("/") + Marker) << "is reserved";
    // Unpacked, the later member would overwrite the earlier one, while
    // extractedPath answers the earlier one's name.
    QTest::newRow("same name twice") << named("/ok.png") << "names the member \"/ok.png\" twice";
    ArchiveWriter twice;
    twice.addFile(QStringLiteral("/x.cpf"), "<VDS><Scenes/></VDS>");
    twice.addFile(QStringLiteral("/image/a.png"), "a");
    twice.addFile(QStringLiteral("/x.cpf"), "later");
    QTest::newRow("same name apart") << twice.toByteArray() << "names the member \"/x.cpf\" twice";
}

void TstUArchive::malformed()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, reason);

    const QString path = inputPath(QStringLiteral("bad.cpz"));
    QVERIFY(writeFile(path, archive));
    QVERIFY(UArchive::isArchive(path));
    // Every row must pass isArchive, so the refusal comes from reading the table or the data, not
    // from the first check.
    const auto before = FolderSnapshot::take(m_sandbox);

    // The refusal must be logged as a warning with the row's reason. QtTest fails the row if no
    // such message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(RefusalWarning + ".*"
                                                          + QRegularExpression::escape(reason)));
    QVERIFY(!UArchive::instance().open(path));
    QCOMPARE(FolderSnapshot::take(m_sandbox), before);
    verifyBaseIntact();
    // Malformed archives are logged and refused without an error box.
    QVERIFY(m_errors.isEmpty());
}

void TstUArchive::bareFileKeepsProject_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("UTF-16BE panel file") << utf16BigEndian(QStringLiteral("<?xml version=\"1.0\"?><Canvas/>"));
    QTest::newRow("UTF-8 panel file") << QByteArray("<?xml version=\"1.0\"?><Canvas/>");
}

void TstUArchive::bareFileKeepsProject()
{
    QFETCH(QByteArray, content);

    const QString path = inputPath(QStringLiteral("bare.cpf"));
    QVERIFY(writeFile(path, content));
    const auto before = FolderSnapshot::take(m_sandbox);
    // A panel file given on its own is not an archive. open() fails without a box and without
    // touching any folder.
    QVERIFY(!UArchive::instance().open(path));
    QCOMPARE(FolderSnapshot::take(m_sandbox), before);
    verifyBaseIntact();
    QVERIFY(m_errors.isEmpty());
}

void TstUArchive::deepMember()
{
    ArchiveWriter writer;
    writer.addFile(QStringLiteral("/a/b/x.png"), "two folders down");
    writer.addFile(QStringLiteral("/c/d/e/f.txt"), "three folders down");
    const QString root = openWritten(writer, QStringLiteral("deep.cpz"));
    QCOMPARE(root, m_baseRoot);
    QCOMPARE(readAll(root + QStringLiteral("/a/b/x.png")), QByteArray("two folders down"));
    QCOMPARE(readAll(root + QStringLiteral("/c/d/e/f.txt")), QByteArray("three folders down"));
    // Searching for a fragment also reaches members several folders deep.
    QCOMPARE(UArchive::instance().extractedPath(QStringLiteral("x.png")), root + QStringLiteral("/a/b/x.png"));
    QVERIFY(m_errors.isEmpty());
}

void TstUArchive::unusualButSoundMembers_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("content");

    // qCompress writes an empty content as the length alone.
    QTest::newRow("empty as qCompress writes it") << QByteArray(4, '\0') << QByteArray();
    QTest::newRow("empty with a stream") << bigEndian(0) + QByteArray::fromHex("789c030000000001")
                                         << QByteArray();
    // Bytes after the end of the stream are ignored, as qUncompress does.
    QTest::newRow("bytes after the stream") << qCompress(QByteArray("hello")) + "trailing"
                                            << QByteArray("hello");
    // 3 chunks plus 17 bytes of random data, so the output spans four inflater chunks. Because
    // random bytes barely compress, the stored stream does too.
    QByteArray large(3 * int(UArchiveInflater::ChunkSize) + 17, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &c : large)
        c = char(random.bounded(256));
    QTest::newRow("several chunks in and out") << qCompress(large) << large;
}

void TstUArchive::unusualButSoundMembers()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, content);

    ArchiveWriter writer;
    // The member under test is written raw and comes before a normal one, which must still come
    // out right.
    writer.addRaw(QStringLiteral("/image/Member.png"), stored);
    writer.addFile(QStringLiteral("/image/Good.png"), "good");
    const QString root = openWritten(writer, QStringLiteral("unusual.cpz"));
    QCOMPARE(root, m_baseRoot);
    const QFileInfo info(root + QStringLiteral("/image/Member.png"));
    // Checked as a file, so even an empty content produces a real, empty file.
    QVERIFY(info.isFile());
    QCOMPARE(readAll(info.filePath()), content);
    QCOMPARE(readAll(root + QStringLiteral("/image/Good.png")), QByteArray("good"));
}

void TstUArchive::memberFileCannotBeCreated()
{
    // Every member's folders are made before the first member is written, so
    // "/x" finds a folder where its file should go.
    ArchiveWriter writer;
    writer.addFile(QStringLiteral("/x"), "a folder is in the way");
    writer.addFile(QStringLiteral("/x/y.png"), "y");
    writer.addFile(QStringLiteral("/after.png"), "after");
    const QString root = openWritten(writer, QStringLiteral("clash.cpz"));
    QCOMPARE(root, m_baseRoot);

    // The open still succeeds and no box is raised: the folder stays, "/x"'s own content is not
    // written, and the members after it are still extracted.
    QVERIFY(QFileInfo(root + QStringLiteral("/x")).isDir());
    QCOMPARE(readAll(root + QStringLiteral("/x/y.png")), QByteArray("y"));
    QCOMPARE(readAll(root + QStringLiteral("/after.png")), QByteArray("after"));
    QVERIFY(m_errors.isEmpty());
}

// Generates main() for this test class. The moc include follows because the class is declared in
// this .cpp file.
VR_TEST_MAIN(TstUArchive)
#include "tst_uarchive.moc"
