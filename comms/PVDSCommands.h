#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TTransform;

// The VDS command texts: how a control's value or request becomes one
// command line ending in a carriage return, chosen by the addressing kind
// of its binding record. Text from the panel or design file that would let
// a command smuggle in one of its own builds nothing.
class PVDSCommands
{
public:
    // A command with its expected reply.
    struct Command
    {
        QString text;     // with its carriage return
        QString expected; // what the reply must begin with
        QString key;      // the command the manager registers
    };

    // False (with a debug line) when the binding cannot form a safe
    // command.
    static bool buildSetCommands(TTransform *pTransform, QStringList *pCommands);
    static bool buildGetCommand(TTransform *pTransform, Command *pCommand);
    static bool buildLevelCommand(TTransform *pTransform, Command *pCommand);
    // The parameter a set command writes, by which a newer set replaces an
    // unsent older one; empty when it has none.
    static QByteArray parameterOf(const QByteArray &set, quint32 kind);
    // The get command of the transform's parameter, which names it in the
    // queue; empty when it has none.
    static QByteArray parameterKey(TTransform *pTransform);
};
