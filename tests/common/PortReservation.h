#pragma once

#include <QtGlobal>

// Holds a port on 127.0.0.1 with a bound socket that does not listen, so
// that connections to it are refused (TCP) and the system hands the port to
// no other socket that asks for any free port. Tests run side by side: a
// port merely released can go to a device another test simulates, which
// would then count this test's reconnecting clients among its own.
class PortReservation
{
public:
    enum Kind { Tcp, Udp };

    // port 0: a port of the system's choice. Whether it holds: isHeld().
    explicit PortReservation(Kind kind, quint16 port = 0);
    ~PortReservation();
    PortReservation(const PortReservation &) = delete;
    PortReservation &operator=(const PortReservation &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};
