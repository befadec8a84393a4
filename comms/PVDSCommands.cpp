#include "comms/PVDSCommands.h"

#include "comms/TBinding.h"
#include "comms/TBoundNode.h"
#include "comms/TTransform.h"

#include <QDebug>

namespace {

const QChar kCr(QLatin1Char('\r'));
const QChar kQuote(QLatin1Char('"'));

// Text from the panel or design file that goes into a command line: a line
// end or NUL would let it smuggle in a command of its own.
bool isSafeValue(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QChar(0));
}

// A quoted name must also not close its quotes early.
bool isSafeName(const QString &text)
{
    return isSafeValue(text) && !text.contains(kQuote);
}

QString quoted(const QString &name)
{
    return kQuote + name + kQuote;
}

QString hex(int value)
{
    return QString::number(value, 16);
}

bool refuseUnsafe(const char *what)
{
    qDebug() << "PVDSProtocol: command refused, unsafe" << what;
    return false;
}

// The block name that the named addressing kinds put in quotes: the node's
// label. False without a node, whatever the kind: every command belongs to
// a bound block; and for the named kinds with an unsafe label.
bool addressedName(quint32 kind, const TBoundNode *pNode, QString *pName)
{
    *pName = pNode ? pNode->label() : QString();
    if (!pNode) {
        qDebug() << "PVDSProtocol: command refused, no bound node";
        return false;
    }
    const bool needsName = kind <= TBinding::StructNamedSub
        || kind == TBinding::StructMultiAssign;
    if (needsName && !isSafeName(*pName))
        return refuseUnsafe("name");
    return true;
}

// The channel label of addressing kind 7; an empty one names nothing.
bool compactLabel(const TBinding *pAttributes, QString *pLabel)
{
    *pLabel = pAttributes->channelLabel();
    if (pLabel->isEmpty()) {
        qDebug() << "PVDSProtocol: command refused, empty channel label";
        return false;
    }
    if (!isSafeName(*pLabel))
        return refuseUnsafe("channel label");
    return true;
}

// The index of addressing kinds 5 and 6, written in hex: a negative one
// would go out as "-1".
bool hexIndex(int index)
{
    if (index >= 0)
        return true;
    qDebug() << "PVDSProtocol: command refused, negative index" << index;
    return false;
}

// The sub-block name of addressing kind 3: the text of the linked
// transform. False (with a debug line) without a link or for an unsafe name.
bool subBlockName(const TTransform *pTransform, const char *use, QString *pName)
{
    const TTransform *pNext = pTransform->next();
    if (!pNext) {
        qDebug().noquote() << QStringLiteral("PVDSProtocol: sub-block %1 without a linked transform")
                                  .arg(QLatin1String(use));
        return false;
    }
    *pName = pNext->text();
    if (!isSafeName(*pName))
        return refuseUnsafe("sub-block");
    return true;
}

} // namespace

bool PVDSCommands::buildSetCommands(TTransform *pTransform, QStringList *pCommands)
{
    if (!pTransform || !pTransform->owner() || !pCommands)
        return false;
    const TBinding *pAttributes = pTransform->owner();
    const TBoundNode *pNode = pTransform->ownerNode();
    const quint32 kind = pAttributes->addressStruct();
    const QString value = pTransform->text();
    if (kind != TBinding::StructRawCommand && !isSafeValue(value))
        return refuseUnsafe("value");

    QString name;
    if (!addressedName(kind, pNode, &name))
        return false;

    QString command;
    switch (kind) {
    case TBinding::StructNamedIndex:
    case TBinding::StructNamedIndexAlt:
        command = QStringLiteral("SA ") + quoted(name) + QLatin1Char('>')
            + QString::number(pTransform->writeIndex()) + QLatin1Char('=') + value;
        break;
    case TBinding::StructNamedPair:
        command = QStringLiteral("SA ") + quoted(name) + QLatin1Char('>')
            + QString::number(pTransform->writeIndex()) + QLatin1Char('>')
            + QString::number(pTransform->writeSubIndex()) + QLatin1Char('=') + value;
        break;
    case TBinding::StructNamedSub: {
        QString sub;
        if (!subBlockName(pTransform, "command", &sub))
            return false;
        command = QStringLiteral("SA ") + quoted(name) + QLatin1Char('>') + sub + QLatin1Char('>')
            + QString::number(pAttributes->index2()) + QLatin1Char('=') + value;
        break;
    }
    case TBinding::StructSystem:
        command = QStringLiteral("SS ") + QString::number(pTransform->uintValue(), 16)
            + QLatin1Char(' ');
        break;
    case TBinding::StructGain:
        if (!hexIndex(pAttributes->index1()))
            return false;
        command = QStringLiteral("SG ") + hex(pAttributes->index1()) + QLatin1Char(',') + value;
        break;
    case TBinding::StructNumber:
        if (!hexIndex(pAttributes->index1()))
            return false;
        command = QStringLiteral("SN ") + hex(pAttributes->index1()) + QLatin1Char(',') + value;
        break;
    case TBinding::StructNamedIndexCompact: {
        QString label;
        if (!compactLabel(pAttributes, &label))
            return false;
        command = QStringLiteral("SA") + quoted(label) + QLatin1Char('>')
            + QString::number(pAttributes->index2()) + QLatin1Char('=') + value;
        break;
    }
    case TBinding::StructMultiAssign:
        // A command without an argument (end, accept, hold) has no "=".
        command = QStringLiteral("MA ") + quoted(name) + QLatin1Char('>')
            + QString::number(pTransform->writeIndex());
        if (!value.isEmpty())
            command += QLatin1Char('=') + value;
        break;
    case TBinding::StructRawCommand: {
        // Each piece is a whole command line of its own; a "FAILURE::" text
        // is a message for the operator and never goes to the device.
        QStringList pieces;
        const QStringList parts = value.split(QLatin1Char(';'));
        for (const QString &piece : parts) {
            if (piece.isEmpty() || piece.startsWith(QLatin1String("FAILURE::")))
                continue;
            if (!piece.endsWith(kCr) || !isSafeValue(piece.chopped(1)))
                return refuseUnsafe("raw command");
            pieces.append(piece);
        }
        if (pieces.isEmpty())
            return false;
        *pCommands = pieces;
        return true;
    }
    default:
        return false;
    }
    *pCommands = QStringList{command + kCr};
    return true;
}

bool PVDSCommands::buildGetCommand(TTransform *pTransform, Command *pCommand)
{
    if (!pTransform || !pTransform->owner() || !pCommand)
        return false;
    const TBinding *pAttributes = pTransform->owner();
    const TBoundNode *pNode = pTransform->ownerNode();
    const quint32 kind = pAttributes->addressStruct();
    QString name;
    if (!addressedName(kind, pNode, &name))
        return false;

    QString line; // without its carriage return
    QString expected;
    switch (kind) {
    case TBinding::StructNamedIndex:
    case TBinding::StructNamedIndexAlt:
        line = QStringLiteral("GA") + quoted(name) + QLatin1Char('>')
            + QString::number(pTransform->readIndex());
        expected = line + QLatin1Char('=');
        break;
    case TBinding::StructNamedPair:
        line = QStringLiteral("GA") + quoted(name) + QLatin1Char('>')
            + QString::number(pTransform->readIndex()) + QLatin1Char('>')
            + QString::number(pTransform->readSubIndex());
        expected = line + QLatin1Char('=');
        break;
    case TBinding::StructNamedSub: {
        QString sub;
        if (!subBlockName(pTransform, "request", &sub))
            return false;
        line = QStringLiteral("GA ") + quoted(name) + QLatin1Char('>') + sub + QLatin1Char('>')
            + QString::number(pTransform->readSubIndex());
        expected = line + QLatin1Char('=');
        break;
    }
    case TBinding::StructSystem:
        pCommand->text = QStringLiteral("GS \r");
        pCommand->expected = QStringLiteral("S ");
        pCommand->key = QStringLiteral("S");
        return true;
    case TBinding::StructGain:
    case TBinding::StructNumber:
        if (!hexIndex(pTransform->readIndex()))
            return false;
        line = (kind == TBinding::StructGain ? QStringLiteral("GG ") : QStringLiteral("GN "))
            + hex(pTransform->readIndex());
        expected = line;
        break;
    case TBinding::StructNamedIndexCompact: {
        QString label;
        if (!compactLabel(pAttributes, &label))
            return false;
        line = QStringLiteral("GA") + quoted(label) + QLatin1Char('>')
            + QString::number(pTransform->readSubIndex());
        expected = line + QLatin1Char('=');
        break;
    }
    case TBinding::StructMultiAssign:
        line = QStringLiteral("GA") + quoted(name) + QStringLiteral(">0>")
            + QString::number(pTransform->readSubIndex());
        expected = line + QLatin1Char('=');
        break;
    case TBinding::StructRawCommand: {
        const QString source = pTransform->sourceText();
        if (source.isEmpty() || source.startsWith(QLatin1String("FAILURE::"))
            || !source.endsWith(kCr))
            return false;
        line = source.chopped(1);
        if (!isSafeValue(line))
            return refuseUnsafe("raw command");
        // The device answers a room query as "GRC g,...".
        expected = line + QLatin1Char(',');
        break;
    }
    case TBinding::StructLevelList:
        return buildLevelCommand(pTransform, pCommand);
    default:
        return false;
    }
    pCommand->text = line + kCr;
    pCommand->expected = expected;
    pCommand->key = pCommand->text;
    return true;
}

bool PVDSCommands::buildLevelCommand(TTransform *pTransform, Command *pCommand)
{
    const TBoundNode *pNode = pTransform ? pTransform->ownerNode() : nullptr;
    if (!pNode || !pCommand)
        return false;
    const int slot = pNode->cardSlotIndex();
    if (slot < 0) {
        qDebug() << "PVDSProtocol: level list of a node without a card slot";
        return false;
    }
    const QString line = QStringLiteral("GL ") + QString::number(slot, 16).toUpper();
    pCommand->text = line + kCr;
    pCommand->expected = line;
    pCommand->key = pCommand->text;
    return true;
}

QByteArray PVDSCommands::parameterOf(const QByteArray &set, quint32 kind)
{
    // What a set command names before its value: "SA \"name\">1=", "SG 1a,",
    // "SS ". A quoted name may hold "=" or "," itself: the address ends
    // after its closing quote.
    if (kind == TBinding::StructSystem)
        return set.left(3);
    const qsizetype from = set.lastIndexOf('"') + 1;
    qsizetype end = set.indexOf('=', from);
    if (end < 0)
        end = set.indexOf(',', from);
    return end < 0 ? QByteArray() : set.left(end + 1);
}

QByteArray PVDSCommands::parameterKey(TTransform *pTransform)
{
    // A parameter is known by the command that reads it.
    Command command;
    if (!pTransform || !pTransform->owner()
        || pTransform->owner()->addressStruct() == TBinding::StructLevelList
        || !buildGetCommand(pTransform, &command))
        return QByteArray();
    return command.text.toUtf8();
}

