/*
 * Each record is one member entry of the archive table, and it is used in stages. read parses the
 * entry: a big-endian name length, a UTF-16LE name, then a big-endian offset and size. checkData
 * bounds the data and stores the declared unpacked length. checkContent inflates the data without
 * keeping the output. After the header has its extraction root, prepareLocalPath fixes
 * m_localPath, and extract writes the member there. m_declared and m_localPath are set by earlier
 * steps and used by later ones, so the stages must run in this order.
 */
#include "UArchiveHeaderRecord.h"

#include "UArchiveFolder.h"
#include "UArchiveHeader.h"
#include "UArchiveInflater.h"
#include "UArchiveReader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStringView>

namespace {

// qCompress form: a big-endian uncompressed length, then the zlib stream.
constexpr quint32 LengthPrefixSize = 4;

} // namespace

UArchiveHeaderRecord::UArchiveHeaderRecord(const UArchiveHeader *pHeader)
    : m_pHeader(pHeader)
{
}

UArchiveHeaderRecord::~UArchiveHeaderRecord() = default;

// Any failure leaves a reason for the header, and the header then drops the whole table. The name
// is checked only after the whole entry has been read, so the reason for a short table wins over
// the reason for a bad name.
bool UArchiveHeaderRecord::read(UArchiveReader &reader, QString *pReason)
{
    quint32 nameLength = 0;
    if (!reader.readUInt32BigEndian(nameLength)) {
        *pReason = QStringLiteral("the table ends inside a member entry");
        return false;
    }
    if (!reader.readUtf16LittleEndian(nameLength, m_name)) {
        *pReason = QStringLiteral("a member name runs past the end of the file");
        return false;
    }
    if (!reader.readUInt32BigEndian(m_offset) || !reader.readUInt32BigEndian(m_size)) {
        *pReason = QStringLiteral("the table ends inside a member entry");
        return false;
    }
    if (!isSafeName(m_name)) {
        *pReason = QStringLiteral("unsafe member name \"%1\"").arg(m_name);
        return false;
    }
    // Only the top-level name is reserved, because the marker sits directly in the extraction
    // folder. A member at a deeper path with the marker's file name passes.
    if (m_name == QLatin1Char('/') + UArchiveFolder::markerFileName()) {
        *pReason = QStringLiteral("the member name \"%1\" is reserved").arg(m_name);
        return false;
    }
    return true;
}

// The checks run in order. The bounds come first, so declaredLength reads inside the file. A size
// below the four-byte prefix is refused before any length is read. m_declared is set only on
// success, and the header sums declared into its total.
bool UArchiveHeaderRecord::checkData(const UArchiveReader &reader, quint32 &declared,
                                     QString *pReason)
{
    if (!reader.contains(m_offset, m_size)) {
        *pReason = QStringLiteral("the data of \"%1\" run past the end of the file").arg(m_name);
        return false;
    }
    if (m_size < LengthPrefixSize) {
        *pReason = QStringLiteral("the data of \"%1\" are too short").arg(m_name);
        return false;
    }
    if (!UArchiveInflater::declaredLength(reader, m_offset, m_size, declared)) {
        *pReason = QStringLiteral("the data of \"%1\" cannot be read").arg(m_name);
        return false;
    }
    if (declared > MaxUncompressedSize) {
        *pReason = QStringLiteral("\"%1\" declares an unpacked size above the limit").arg(m_name);
        return false;
    }
    m_declared = declared;
    return true;
}

bool UArchiveHeaderRecord::checkContent(const UArchiveReader &reader, QString *pReason) const
{
    QString reason;
    // A null output device checks the stream against the declared length without writing anything.
    // On failure the reason is prefixed with the quoted member name, e.g. "\"/a.cpf\" " followed
    // by the inflater's text.
    if (UArchiveInflater::inflate(reader, m_offset, m_size, m_declared, nullptr, &reason))
        return true;
    *pReason = QStringLiteral("\"%1\" %2").arg(m_name, reason);
    return false;
}

void UArchiveHeaderRecord::prepareLocalPath()
{
    // Names start with "/" and the root has none at its end, so root "/tmp/Archive" and member
    // "/img/a.png" give "/tmp/Archive/img/a.png". mkpath then gets "/tmp/Archive/img".
    m_localPath = m_pHeader->extractionRoot() + m_name;
    // The name is checked, so the chain stays inside the extraction folder.
    // A failure shows up as a member file that cannot be created.
    QDir().mkpath(m_localPath.left(m_localPath.lastIndexOf(QLatin1Char('/'))));
}

// Needs prepareLocalPath first. Truncate replaces any file already at the path. A member that
// fails is removed, so no partly written file stays behind.
bool UArchiveHeaderRecord::extract(const UArchiveReader &reader) const
{
    QFile file(m_localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug().noquote() << "UArchive: cannot create" << m_localPath << file.errorString();
        return false;
    }
    // Checked before, but the file may have changed since: the length
    // checked then still bounds what is written.
    QString reason;
    if (UArchiveInflater::inflate(reader, m_offset, m_size, m_declared, &file, &reason)
        && file.flush()) {
        file.close();
        // close() flushes whatever is left and can fail by itself, so the error is read only after
        // it.
        if (file.error() == QFileDevice::NoError)
            return true;
        reason = file.errorString();
    }
    qWarning().noquote() << "UArchive: cannot unpack" << m_name << "-" << reason;
    file.close();
    file.remove();
    return false;
}

// Compares only the last path component, case-sensitively, and both names need a "/". For example,
// "/old/Demo.cpf" matches member "/panels/Demo.cpf", and name is rewritten to "/panels/Demo.cpf".
bool UArchiveHeaderRecord::matchesFileName(QString &name) const
{
    const qsizetype nameSlash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype memberSlash = m_name.lastIndexOf(QLatin1Char('/'));
    if (nameSlash < 0 || memberSlash < 0)
        return false;
    if (QStringView(name).mid(nameSlash + 1) != QStringView(m_name).mid(memberSlash + 1))
        return false;
    name = m_name;
    return true;
}

bool UArchiveHeaderRecord::nameContains(const QString &fragment) const
{
    // Only the member name counts: the extraction folder's own path may hold
    // any text, such as "Demo" or ".cpf".
    return m_name.contains(fragment);
}

QString UArchiveHeaderRecord::localPathIfContains(const QString &fragment) const
{
    return nameContains(fragment) ? m_localPath : QString();
}

// Names need a leading "/" and no control character, "\\" or ":". Every component after the
// leading "/" must be non-empty and not "." or "..". So "/", "/a/", "/a//b" and "/a/../b" are all
// refused.
bool UArchiveHeaderRecord::isSafeName(const QString &name)
{
    if (!name.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
    }
    const QStringView components = QStringView(name).mid(1);
    for (const QStringView component : components.split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String(".")
            || component == QLatin1String(".."))
            return false;
    }
    return true;
}

QString UArchiveHeaderRecord::pathKey(const QString &name)
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    // On these systems the default file systems ignore case, so "/A.png" and "/a.png" would land
    // on one file. Folding the case makes them count as duplicates.
    return name.toCaseFolded();
#else
    return name;
#endif
}
