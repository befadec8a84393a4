#include "UArchiveHeader.h"

#include "UArchiveFolder.h"
#include "UArchiveHeaderRecord.h"
#include "UArchiveMemberDevice.h"
#include "UArchiveReader.h"

#include <QDebug>
#include <QFileDevice>
#include <QSet>

namespace {

constexpr quint32 MemberEntryMinSize = 12; // name length, offset, size

} // namespace

UArchiveHeader::UArchiveHeader() = default;

UArchiveHeader::~UArchiveHeader() = default;

bool UArchiveHeader::load(QIODevice &device, bool withFallback)
{
    UArchiveReader reader(device);
    Records records;
    QString reason;
    // Every member is unpacked once without keeping anything before the
    // extraction folder is touched: a refused archive changes nothing.
    if (!readHeader(reader, records, &reason) || !checkContents(reader, records, &reason)) {
        const auto *pFile = qobject_cast<const QFileDevice *>(&device);
        qWarning().noquote() << "UArchive: refused the archive"
                             << (pFile ? pFile->fileName() : QString()) << "-" << reason;
        return false;
    }

    const QString root = UArchiveFolder::prepareRoot(withFallback);
    if (root.isEmpty())
        return false;

    clear();
    m_extractionRoot = root;
    m_records = std::move(records);
    // Every member's folders are made before the first one is unpacked.
    for (const auto &pRecord : m_records)
        pRecord->prepareLocalPath();
    // A member that cannot be written is left out; the others still come.
    for (const auto &pRecord : m_records)
        pRecord->extract(reader);
    return true;
}

bool UArchiveHeader::check(QIODevice &device, QString *pReason, QStringList *pNames,
                           const ContentChecks &contentChecks) const
{
    UArchiveReader reader(device);
    Records records;
    QString reason;
    bool ok = readHeader(reader, records, &reason) && checkContents(reader, records, &reason);
    for (const ContentCheck &contentCheck : contentChecks) {
        if (!ok || !contentCheck.check)
            continue;
        for (const auto &pRecord : records) {
            if (pRecord->nameContains(contentCheck.fragment)) {
                UArchiveMemberDevice content(reader, *pRecord);
                ok = contentCheck.check(pRecord->name(), content, &reason);
                break;
            }
        }
    }
    if (pReason)
        *pReason = reason;
    if (ok && pNames) {
        pNames->clear();
        for (const auto &pRecord : records)
            pNames->append(pRecord->name());
    }
    return ok;
}

void UArchiveHeader::clear()
{
    m_records.clear();
}

bool UArchiveHeader::readHeader(UArchiveReader &reader, Records &records, QString *pReason) const
{
    quint32 formatWord = 0;
    quint32 count = 0;
    if (!reader.readUInt32LittleEndian(formatWord) || !reader.readUInt32BigEndian(count)) {
        *pReason = QStringLiteral("the file is shorter than the archive header");
        return false;
    }
    // Checked before any record is made, so a wild count costs nothing.
    if (quint64(count) * MemberEntryMinSize > quint64(reader.remaining())) {
        *pReason = QStringLiteral("the member table runs past the end of the file");
        return false;
    }
    for (quint32 i = 0; i < count; ++i) {
        auto pRecord = std::make_unique<UArchiveHeaderRecord>(this);
        if (!pRecord->read(reader, pReason))
            return false;
        records.push_back(std::move(pRecord));
    }
    // Unpacked, the later of two members of one path would overwrite the
    // earlier, while extractedPath answers the earlier one's name: what was
    // checked would not be what is loaded.
    QSet<QString> paths;
    for (const auto &pRecord : records) {
        const QString key = UArchiveHeaderRecord::pathKey(pRecord->name());
        if (paths.contains(key)) {
            *pReason = QStringLiteral("the archive names the member \"%1\" twice").arg(pRecord->name());
            return false;
        }
        paths.insert(key);
    }
    quint64 total = 0;
    for (const auto &pRecord : records) {
        quint32 declared = 0;
        if (!pRecord->checkData(reader, declared, pReason))
            return false;
        total += declared;
    }
    if (total > MaxUnpackedTotal) {
        *pReason = QStringLiteral("the members declare %1 bytes unpacked, above the limit of %2")
                       .arg(total)
                       .arg(MaxUnpackedTotal);
        return false;
    }
    return true;
}

bool UArchiveHeader::checkContents(const UArchiveReader &reader, const Records &records,
                                   QString *pReason) const
{
    for (const auto &pRecord : records) {
        if (!pRecord->checkContent(reader, pReason))
            return false;
    }
    return true;
}
