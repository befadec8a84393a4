/*
 * Each call reserves one more TCP port and keeps every reservation alive in a static list.
 */
#include "ClosedPort.h"

#include "PortReservation.h"

#include <memory>
#include <vector>

quint16 closedLocalPort()
{
    static std::vector<std::unique_ptr<PortReservation>> held;
    held.push_back(std::make_unique<PortReservation>(PortReservation::Tcp));
    return held.back()->port();
}
