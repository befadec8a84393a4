#pragma once

#include <QtGlobal>

class ITcpClient;
class SimulatedVdsDevice;

// Writes a get of a value no control asks for behind everything the client
// has queued, and waits until the device has it: by then all that was
// queued before it, written again or not, has reached the device. False,
// after patienceMs, when it has not.
bool queuedAllReached(ITcpClient &client, SimulatedVdsDevice &device, int patienceMs);
