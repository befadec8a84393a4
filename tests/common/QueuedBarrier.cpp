/*
 * Marks the end of the client's queue with a get of an unused key, then waits for the device to
 * count that get.
 */
#include "QueuedBarrier.h"

#include "SimulatedVdsDevice.h"
#include "comms/ITcpClient.h"

#include <QTest>

bool queuedAllReached(ITcpClient &client, SimulatedVdsDevice &device, int patienceMs)
{
    static const QByteArray key = "GA\"Barrier\">1";
    device.setValue(key, "0");
    // Counting from the current total lets one test use the barrier more than once.
    const int before = device.commandCount(key);
    const QByteArray bytes = key + '\r';
    client.send(bytes.constData(), int(bytes.size()), IInterface::SendNoReply, "", 200);
    return QTest::qWaitFor([&]() { return device.commandCount(key) > before; }, patienceMs);
}
