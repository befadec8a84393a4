#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class UArchiveHeaderRecord;
class UArchiveReader;

// The table of a project archive and the folder its members are unpacked to.
class UArchiveHeader
{
public:
    using Records = std::vector<std::unique_ptr<UArchiveHeaderRecord>>;

    // A look into one member's content before an archive is taken: the
    // first member, in table order, whose name contains the fragment (the
    // one that extractedPath would answer) is handed over as it unpacks.
    // False, with the reason, refuses the archive.
    struct ContentCheck
    {
        QString fragment;
        std::function<bool(const QString &name, QIODevice &content, QString *pReason)> check;
    };
    using ContentChecks = QList<ContentCheck>;

    UArchiveHeader();
    virtual ~UArchiveHeader();

    // All members together may declare at most this much unpacked.
    static constexpr quint64 MaxUnpackedTotal = quint64(256) * 1024 * 1024;

    // Reads and checks the whole table and every member's data, prepares
    // the extraction folder and unpacks every member. A refused archive or
    // a folder that cannot be prepared returns false and leaves the records
    // and files as they were. With the fallback, a folder that cannot be
    // prepared gives way to one of this process's own (UArchiveFolder).
    bool load(QIODevice &device, bool withFallback = false);
    // Checks as load() does, but writes nothing and keeps nothing; false
    // with the reason for a refused archive. Gives the member names. The
    // content checks run last, in their order, on a sound archive only.
    bool check(QIODevice &device, QString *pReason, QStringList *pNames = nullptr,
               const ContentChecks &contentChecks = ContentChecks()) const;
    void clear();

    const Records &records() const { return m_records; }
    // The extraction folder, without a trailing "/"; empty before a load.
    const QString &extractionRoot() const { return m_extractionRoot; }

private:
    Q_DISABLE_COPY(UArchiveHeader)

    bool readHeader(UArchiveReader &reader, Records &records, QString *pReason) const;
    // Unpacks every member without keeping the output.
    bool checkContents(const UArchiveReader &reader, const Records &records,
                       QString *pReason) const;

    Records m_records;
    QString m_extractionRoot;
};
