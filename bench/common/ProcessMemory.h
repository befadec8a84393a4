#pragma once

#include <QtGlobal>

// A process's CPU time and memory as /proc tells them (Linux).
struct ProcessSample
{
    double cpuSeconds = 0; // user + system
    double rssMiB = 0;
    double anonMiB = 0;
};

// False when the process's /proc entries cannot be read.
bool readProcessSample(qint64 pid, ProcessSample *pSample);
