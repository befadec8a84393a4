#pragma once

#include "FakeHostProbe.h"
#include "FakeProtocolHost.h"
#include "comms/ITcpClient.h"
#include "comms/PVDSProtocol.h"

#include <QHostAddress>

// The program's TCP client and VDS protocol to the device at the port on
// 127.0.0.1, linked as the program links them, the device's host taken as
// reachable. Not opened.
struct VdsClientLink
{
    explicit VdsClientLink(quint16 port)
    {
        client.setAddress(QHostAddress::LocalHost);
        client.setPort(port);
        client.setHostProbe(new FakeHostProbe(IHostProbe::Reachable));
        protocol.setInterface(&client);
        client.setOwner(&protocol);
        protocol.setHost(&host);
    }
    ITcpClient client;
    PVDSProtocol protocol;
    FakeProtocolHost host;
};
