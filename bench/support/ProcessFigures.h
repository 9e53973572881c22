#pragma once

#include <QByteArray>
#include <QString>

// Figures of this process that the kernel keeps in /proc/self.

// The number after "key:" in a /proc file of such lines (status: kB;
// io: bytes), or -1 when the file or the line is missing.
qint64 procValue(const QString &file, const QByteArray &key);

// A line of /proc/self/status, in kB ("VmRSS", "VmHWM", "RssAnon", …).
qint64 statusKilobytes(const QByteArray &key);

// Starts a new peak of the resident memory (VmHWM) from the current one.
void resetPeakMemory();
