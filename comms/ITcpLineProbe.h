#pragma once

#include <QByteArray>

// What the line probe asks the device behind a TCP connection.
//
// "SUB" changes nothing on a device and any device that knows it answers
// it, if only to refuse. A device may not know it and still answer every
// get: such a device, one that has answered a get but never "SUB", is
// asked that get instead. The get is read off the answer itself, never
// paired with what was written, so an answer that comes late or out of
// order still names a get the device answers.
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
    // The probe to write, with its carriage return.
    QByteArray text() const;

    bool hasAnsweredSubscription() const { return m_subscriptionAnswered; }
    // The last get the device answered, with its carriage return; empty
    // while it has answered none.
    QByteArray answeredGet() const { return m_answeredGet; }

private:
    void noteLine(const QByteArray &line);

    QByteArray m_answeredGet;
    bool m_subscriptionAnswered = false;
};
