#pragma once

#include <QStringList>

// The reference the scan is measured against: the least a walk of the same
// roots with the same pruning can do. Each folder is read with getdents64;
// hidden entries, skipped folders and packages are passed over as the scan
// passes them; each file that would become a record gets one statx and one
// attribute listing, the system calls the scan makes for it. No records,
// no sorting, no text: only the walk, on as many threads as the scan uses.
// Returns the number of files it described.
long bareWalk(const QStringList &roots);
