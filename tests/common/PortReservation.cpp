#include "PortReservation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

PortReservation::PortReservation(Kind kind, quint16 port)
{
    const int fd = ::socket(AF_INET, kind == Tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (fd < 0)
        return;
    // Address reuse lets the socket take the port of a server that has just
    // closed while its accepted connections linger. The system still gives
    // the port to no one asking for a free one, as long as the socket does not
    // listen. Not for UDP, where two such sockets share a port.
    const int reuse = kind == Tcp && port != 0 ? 1 : 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_port = ntohs(address.sin_port);
}

PortReservation::~PortReservation()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
