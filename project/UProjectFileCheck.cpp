#include "UProjectFileCheck.h"

#include "UArchive.h"
#include "UArchiveFolder.h"
#include "UArchiveHeaderRecord.h"
#include "XmlFileReader.h"
#include "XmlHandler.h"

#include <QFile>
#include <QStringList>
#include <QXmlParseException>

namespace {

// The parts that the panel reader takes from below the document element;
// a document with none of them shows nothing. The element's own name is
// not looked at: the reader takes any.
const QStringList PanelParts = {QStringLiteral("Version"), QStringLiteral("Connections"),
                                QStringLiteral("Canvas"), QStringLiteral("Project"),
                                QStringLiteral("Scenes")};

// Reads a file through with nothing behind it but the element stack: no
// control, node or widget is made.
class ReadThroughHandler : public XmlHandler
{
public:
    bool fatalError(const QXmlParseException &exception) override
    {
        m_error = QStringLiteral("line %1: %2").arg(exception.lineNumber()).arg(exception.message());
        return XmlHandler::fatalError(exception);
    }

    // False, with the reason, when the content is no well-formed XML.
    bool readThrough(QIODevice &content, const QString &what, QString *pReason)
    {
        const bool parsed = XmlFileReader::parse(content, *this);
        if (parsed && m_error.isEmpty())
            return true;
        if (!m_error.isEmpty())
            *pReason = QStringLiteral("%1 is not well-formed XML (%2)").arg(what, m_error);
        else
            *pReason = QStringLiteral("%1 cannot be read (%2)").arg(what, content.errorString());
        return false;
    }

    QString m_error;
};

class PanelRootHandler : public ReadThroughHandler
{
public:
    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &atts) override
    {
        XmlHandler::startElement(namespaceURI, localName, qName, atts);
        if (m_depth == 1)
            m_rootName = localName;
        else if (m_depth == 2 && !m_hasPanelPart)
            m_hasPanelPart = PanelParts.contains(localName);
        return true;
    }

    QString m_rootName;
    bool m_hasPanelPart = false;
};

} // namespace

bool UProjectFileCheck::isPanelFile(QIODevice &content, const QString &what, QString *pReason)
{
    PanelRootHandler handler;
    QString reason;
    if (handler.readThrough(content, what, &reason)) {
        if (handler.m_hasPanelPart)
            return true;
        reason = QStringLiteral("%1 holds no panel: its document element <%2> has none of %3")
                     .arg(what, handler.m_rootName, PanelParts.join(QStringLiteral(", ")));
    }
    if (pReason)
        *pReason = reason;
    return false;
}

bool UProjectFileCheck::isUnpackedAsFile(const QString &panel, const QStringList &names,
                                         QString *pReason)
{
    // Every member's folders are made before the first member is written:
    // a member below the panel's path leaves a folder where its file goes.
    const QString folder = UArchiveHeaderRecord::pathKey(panel) + QLatin1Char('/');
    for (const QString &name : names) {
        if (UArchiveHeaderRecord::pathKey(name).startsWith(folder)) {
            if (pReason) {
                *pReason = QStringLiteral("the panel file \"%1\" cannot be unpacked: \"%2\" needs a "
                                          "folder of that name")
                               .arg(panel, name);
            }
            return false;
        }
    }
    return true;
}

bool UProjectFileCheck::isDesignFile(QIODevice &content, const QString &what, QString *pReason)
{
    ReadThroughHandler handler;
    QString reason;
    if (handler.readThrough(content, what, &reason))
        return true;
    if (pReason)
        *pReason = reason;
    return false;
}

bool UProjectFileCheck::isLoadable(const QString &filePath, QString *pReason)
{
    return check(filePath, false, pReason);
}

bool UProjectFileCheck::isWhole(const QString &filePath, QString *pReason)
{
    return check(filePath, true, pReason);
}

bool UProjectFileCheck::check(const QString &filePath, bool whole, QString *pReason)
{
    if (UArchive::isArchive(filePath)) {
        // The loader takes the first member whose name holds ".cpf" as the
        // panel file, and the first that holds ".vpj" as the design
        // project; each is read through here as the loader would read it.
        // A design-project member is not needed.
        UArchive::ContentCheck panelCheck;
        panelCheck.fragment = QStringLiteral(".cpf");
        panelCheck.check = [](const QString &name, QIODevice &content, QString *pReason) {
            return isPanelFile(content, QStringLiteral("the panel file \"%1\"").arg(name), pReason);
        };
        UArchive::ContentChecks checks{panelCheck};
        if (whole) {
            UArchive::ContentCheck designCheck;
            designCheck.fragment = QStringLiteral(".vpj");
            designCheck.check = [](const QString &name, QIODevice &content, QString *pReason) {
                return isDesignFile(content, QStringLiteral("the design file \"%1\"").arg(name), pReason);
            };
            checks.append(designCheck);
        }
        QStringList names;
        if (!UArchive::checkArchive(filePath, pReason, &names, checks))
            return false;
        const QStringList panels = names.filter(panelCheck.fragment);
        if (panels.isEmpty()) {
            if (pReason)
                *pReason = QStringLiteral("the archive holds no panel file");
            return false;
        }
        if (!isUnpackedAsFile(panels.first(), names, pReason))
            return false;
        // A sound archive still needs a folder to be unpacked to; one that
        // cannot take it would leave the operator with no project at all.
        const QString root = UArchiveFolder::configuredRoot();
        const UArchiveFolder::Verdict folder = UArchiveFolder::inspect(root);
        if (folder.problem != UArchiveFolder::Problem::None) {
            if (pReason)
                *pReason = UArchiveFolder::reason(folder, root);
            return false;
        }
        return true;
    }

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (pReason)
            *pReason = file.errorString();
        return false;
    }
    return isPanelFile(file, QStringLiteral("the panel file"), pReason);
}
