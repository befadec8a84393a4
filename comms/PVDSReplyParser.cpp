/*
 * Turns one VDS reply line into a value for the transform that asked, with one parser per
 * addressing kind. The address, hex and raw parsers first cut the line with trimmed; levelList
 * splits the line on whitespace itself. Each checks that the line has the shape its kind answers
 * with and returns silently otherwise. Values reach the transform through receiveText, except that
 * raw uses setReplyText and multi-assign also sets the reply indexes first.
 */
#include "comms/PVDSReplyParser.h"

#include "comms/TBinding.h"
#include "comms/TBoundNode.h"
#include "comms/TTransform.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

void PVDSReplyParser::address(QByteArray line, int id, TTransform *pTransform)
{
    // A leading 0x15 byte is a refusal and delivers nothing.
    if (!pTransform || line.isEmpty() || line.at(0) == '\x15')
        return;
    if (line.at(0) == '\x06') {
        // A get answered by an acknowledge: device and panel disagree.
        pTransform->receiveText(QCoreApplication::translate("PVDSProtocol", "SYNC_ERROR"));
        return;
    }
    // The CR and any ";" tail go before matching, so the value ends at its last own byte.
    line = trimmed(line);
    if (!line.startsWith("GA"))
        return;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return;
    const QByteArray address = line.left(equals);
    // Pair, sub and multi-assign addresses carry two ">" numbers and the others one; a line of the
    // wrong depth answers another binding sharing the name.
    const int wanted = (id == TBinding::StructNamedPair || id == TBinding::StructNamedSub
                        || id == TBinding::StructMultiAssign)
        ? 2
        : 1;
    if (address.count('>') != wanted)
        return;
    if (line.size() < 5)
        return;
    const qsizetype open = line.indexOf('"');
    // Open must be above zero because a quote at position zero cannot follow "GA".
    if (open <= 0)
        return;
    const qsizetype close = line.indexOf('"', open + 1);
    if (close < 0)
        return;
    const QString name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    QString expectedName;
    if (id == TBinding::StructNamedIndexCompact)
        expectedName = pTransform->owner() ? pTransform->owner()->channelLabel() : QString();
    else
        expectedName = pTransform->ownerNode() ? pTransform->ownerNode()->label() : QString();
    // Several transforms can be routed the same line; only the one whose label equals the quoted
    // name takes it, and an unlabelled one takes none.
    if (expectedName.isEmpty() || name != expectedName)
        return;
    if (id == TBinding::StructMultiAssign) {
        // For "GA\"Keys\">2>5=1" the numbers are "GA\"Keys\"", "2" and "5", giving indexes 2 and
        // 5; a part that is not a number becomes -1.
        const QList<QByteArray> numbers = address.split('>');
        bool ok = false;
        const int index = numbers.value(1).toInt(&ok);
        const int first = ok ? index : -1;
        const int sub = numbers.value(2).toInt(&ok);
        pTransform->setReplyIndexes(first, ok ? sub : -1);
    }
    pTransform->receiveText(QString::fromUtf8(line.mid(equals + 1)));
}

void PVDSReplyParser::system(QByteArray line, TTransform *pTransform)
{
    if (!pTransform)
        return;
    line = trimmed(line);
    if (!line.contains(' ') || !line.startsWith("S "))
        return;
    // "S 1F" delivers "0x1F": the text after the first space is read as hex.
    pTransform->receiveText(QStringLiteral("0x") + QString::fromUtf8(line.mid(line.indexOf(' ') + 1)));
}

void PVDSReplyParser::hexAddress(QByteArray line, TTransform *pTransform)
{
    if (!pTransform)
        return;
    line = trimmed(line);
    if (!line.contains(',') || !(line.startsWith("GG") || line.startsWith("GN")))
        return;
    // The value is everything after the first comma: "GN4,12" delivers "12".
    pTransform->receiveText(QString::fromUtf8(line.mid(line.indexOf(',') + 1)));
}

void PVDSReplyParser::raw(QByteArray line, TTransform *pTransform)
{
    if (!pTransform || line.isEmpty() || line.at(0) == '\x15')
        return;
    if (line.at(0) == '\x06') {
        pTransform->receiveText(QCoreApplication::translate("PVDSProtocol", "SYNC_ERROR"));
        return;
    }
    pTransform->setReplyText(QString::fromUtf8(trimmed(line)));
}

void PVDSReplyParser::levelList(const QByteArray &data, TTransform *pTransform)
{
    const TBoundNode *pNode = pTransform ? pTransform->ownerNode() : nullptr;
    if (!pNode)
        return;
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    const QString line = QString::fromUtf8(data);
    const QStringList tokens = line.split(kSpace, Qt::SkipEmptyParts);
    // The third whitespace token must be the bracketed list: "x y [a,b,c]" gives entries a, b and
    // c.
    if (tokens.size() <= 2)
        return;
    const QString list = tokens.at(2);
    if (list.size() <= 1 || !list.startsWith(QLatin1Char('[')) || !list.endsWith(QLatin1Char(']')))
        return;
    const QStringList entries = list.mid(1, list.size() - 2).split(QLatin1Char(','));
    const int n = int(entries.size());

    const QString title = pNode->title();
    // Amp outputs share one title, so their label names the block instead.
    const QString blockType = title == QLatin1String("Amp Output") ? pNode->label() : title;
    const int levelChannel = pNode->levelChannel();
    const int levelIndex = pNode->levelIndex();
    const QString parentTitle = pNode->parentTitle();

    // Positions come from the device and the design; one outside the list
    // delivers nothing.
    auto deliverAt = [&](int position) {
        if (position >= 0 && position < n)
            pTransform->receiveText(entries.at(position).trimmed());
    };
    auto deliverWhole = [&]() { pTransform->receiveText(line.trimmed()); };

    // A PSTN list of any length other than 2 falls through to the generic rules below.
    if (blockType == QLatin1String("PSTN Out") && n == 2)
        return deliverAt(1);
    if (blockType == QLatin1String("PSTN In") && n == 2)
        return deliverAt(0);
    // The list holds the inputs first and then the outputs: with n = 4 and USB channel 1, position
    // 2 + 1 = 3.
    if (blockType == QLatin1String("USB Out"))
        return deliverAt(n / 2 + pTransform->usbChannel());
    if (blockType == QLatin1String("USB In"))
        return deliverAt(pTransform->usbChannel());
    if (blockType.startsWith(QLatin1String("VoIP")) && n == 4) {
        const int offset = blockType.endsWith(QLatin1String("Out")) ? 2 : 0;
        if (levelIndex == 0 || levelIndex == 1)
            return deliverAt(levelIndex + offset);
        // A VoIP meter other than index 0 or 1 shows zero instead of staying stale.
        pTransform->receiveText(QStringLiteral("0"));
        return;
    }
    if ((blockType == QLatin1String("Analog In") || blockType == QLatin1String("Digital In"))
        && (parentTitle.startsWith(QLatin1String("AV")) || parentTitle.startsWith(QLatin1String("AR"))))
        return deliverAt(levelIndex);
    if (n == 4) {
        if (levelChannel >= 16)
            return deliverWhole();
        // A negative channel maps to -1, which deliverAt drops; channel 6 reads entry 2.
        return deliverAt(levelChannel < 0 ? -1 : levelChannel % 4);
    }
    if (n == 8) {
        if (title == QLatin1String("Amp Output"))
            return deliverAt(levelChannel);
        const QStringList parts = pTransform->ownText().split(QLatin1Char('-'));
        // The text after the first "-" of the transform's own text names the channel; an unknown
        // label presumably gives a position deliverAt drops.
        if (parts.size() >= 2)
            deliverAt(pNode->indexOfChannelLabel(parts.at(1)));
        return;
    }
    if (n >= 9) {
        if (!title.startsWith(QLatin1String("Dante ")))
            return deliverWhole();
        int position = pTransform->danteChannel();
        if (position < 0)
            return;
        if (blockType.contains(QLatin1String("Out")) && (n == 32 || n == 64 || n == 128))
            position += n / 2;
        return deliverAt(position);
    }
    deliverWhole();
}


// "GG1,5;ok\r" becomes "GG1,5": the trailing CR goes first, then everything from the first ";".
QByteArray PVDSReplyParser::trimmed(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype semicolon = line.indexOf(';');
    if (semicolon >= 0)
        line.truncate(semicolon);
    return line;
}
