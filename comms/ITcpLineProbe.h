#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// What the line probe asks the device behind a TCP connection.
//
// "SUB" changes nothing on a device and any device that knows it answers
// it, if only to refuse. A device may not know it and still answer every
// get: such a device, one that has answered a get but never "SUB", is
// asked that get instead. The get is read off the answer itself, never
// paired with what was written, so an answer that comes late or out of
// order still names a get the device answers.
//
// A device that has been asked "SUB" and left it unanswered, and has
// answered no get yet, is asked a get that the project binds to its
// address and port instead, whichever connection the project made to it
// asks: a page that asks the device nothing still tells whether it is
// there.
//
// What it learns outlasts the connection: the next one asks the same.
class ITcpLineProbe
{
public:
    // Longer get commands are not kept; no command of the panel comes
    // near this.
    static constexpr int MaxGetBytes = 256;

    // Framed reply lines, separated by carriage returns or ";".
    void noteLines(const QByteArray &lines);
    // Bytes written to the device.
    void noteWritten(const QByteArray &bytes);
    // The probe to write, with its carriage return; boundGet is a get the
    // project binds to the device, or empty.
    QByteArray text(const QByteArray &boundGet = QByteArray()) const;

    // The gets the project binds to each device, by "address:port", for
    // every connection to it; the newest offer of an address stands.
    static void offerBoundGet(const QString &endpoint, const QByteArray &get);
    static QByteArray boundGet(const QString &endpoint);

    bool hasAnsweredSubscription() const { return m_subscriptionAnswered; }
    // The last get the device answered, with its carriage return; empty
    // while it has answered none.
    QByteArray answeredGet() const { return m_answeredGet; }

private:
    void noteLine(const QByteArray &line);
    // A get command such as the probe may write: the form of a value get,
    // printable, with its carriage return.
    static bool isBoundGet(const QByteArray &get);
    static QHash<QString, QByteArray> &boundGets();

    QByteArray m_answeredGet;
    bool m_subscriptionAnswered = false;
    bool m_subscriptionAsked = false;
};
