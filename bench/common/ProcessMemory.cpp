/*
 * Reads a Linux process's user and system CPU time from /proc/<pid>/stat, and its resident and
 * anonymous memory from /proc/<pid>/status, into the sample.
 */
#include "ProcessMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

bool readProcessSample(qint64 pid, ProcessSample *pSample)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which ends at the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Past the name, index 0 is the state field; indexes 11 and 12 are utime and stime, counted in
    // clock ticks, so 13 fields are needed.
    if (fields.size() < 13)
        return false;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    pSample->cpuSeconds = (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;

    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &entry : lines) {
        const QList<QByteArray> parts = entry.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        // status gives these values in kB, so dividing by 1024 gives MiB. A line that is absent
        // leaves its field as it was.
        if (parts.first() == "VmRSS:")
            pSample->rssMiB = parts.at(1).toDouble() / 1024.0;
        else if (parts.first() == "RssAnon:")
            pSample->anonMiB = parts.at(1).toDouble() / 1024.0;
    }
    return true;
}
