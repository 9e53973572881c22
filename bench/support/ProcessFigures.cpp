/*
 * Picks single numbers out of line-based /proc files and restarts the kernel's peak count, so that
 * a peak read later covers only the work since the reset.
 */
#include "ProcessFigures.h"

#include <QFile>

qint64 procValue(const QString &file, const QByteArray &key)
{
    QFile proc(file);
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : proc.readAll().split('\n')) {
        // The colon is matched too, so "Vm" does not match "VmRSS:"; from "VmRSS: 1234 kB" the
        // trimmed rest splits to "1234".
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 statusKilobytes(const QByteArray &key)
{
    return procValue(QStringLiteral("/proc/self/status"), key);
}

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
