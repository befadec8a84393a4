#pragma once

#include <QByteArray>

class TTransform;

// The VDS reply forms: each reads one reply line, up to its first NUL, and
// delivers what it finds to the transform; a line that does not match its
// form delivers nothing. Nothing without a transform.
class PVDSReplyParser
{
public:
    // "GA" replies of the named addressing kinds (the id is the kind).
    static void address(QByteArray line, int id, TTransform *pTransform);
    // "S <hex>" of the system get.
    static void system(QByteArray line, TTransform *pTransform);
    // "GG"/"GN" replies of the hex-addressed kinds.
    static void hexAddress(QByteArray line, TTransform *pTransform);
    // A raw command's reply, handed on whole.
    static void raw(QByteArray line, TTransform *pTransform);
    // A meter's entry of a level list.
    static void levelList(const QByteArray &line, TTransform *pTransform);
    // A reply line with one trailing carriage return and the part from its
    // first ";" on taken off.
    static QByteArray trimmed(QByteArray line);
};
