#pragma once

#include <QtGlobal>

// A port on 127.0.0.1 that nothing listens on, so a connection to it is
// refused at once. It stays reserved until the test program ends, so no
// device simulated by a test running beside this one is given it.
quint16 closedLocalPort();
