#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QHash>
#include <QList>

// Files of the library whose contents are byte-for-byte identical.

// The files of each recorded size, each list in input order.
QHash<qint64, QList<FileItem>> groupBySize(const QList<FileItem> &items);

// Groups of identical files among `items`, each with its suggested keeper
// (kind exact; members in input order; at least two). Applications, empty
// files and document packages take no part; files are compared only with
// others of the same recorded size, and a file that cannot be opened or read
// is in no group. Symbolic links are never copies of anything (no read
// follows one), and records of one file (same device and inode) count once:
// the first in input order takes part. Each group records what its members
// were before they were read (`DuplicateGroup::found`). Identity is decided by SHA-256 digests of whole files;
// files are read only when another of the same recorded size has the same
// length, and read whole only when their first and last 4 KiB agree too. Reads through
// O_NOATIME handles on a small pool of threads of its own; blocks until done
// and never fails. Group order carries no meaning (but is the same for the
// same input and files).
//
// Progress: the share of the same-size files handled by the first pass (the
// length check and the first and last blocks), every 25 files, then 1.0 at the end;
// reports come in increasing order, from the finder's worker threads.
// `progress` may be empty.
QList<DuplicateGroup> findExactCopies(const QList<FileItem> &items, const ProgressReport &progress);

// One file to compare by content: its path, what it was when examined, and
// a key: files are only ever compared with others of the same key.
struct ContentCandidate
{
    QString path;
    FileIdentity identity; // anything but a regular file takes no part
    qsizetype bucket = 0;
};

// Which of `files` hold the same bytes, by the passes above: per file a
// class number, equal for files whose whole contents have equal SHA-256
// digests, unequal otherwise; -1 for a file that takes no part or could not
// be read as examined. A file read by no pass (no other of its key has its
// length, or its first and last blocks match no other's) gets a class of its
// own. Each entry is read at most once: give each file (device and inode)
// once. Progress as above, without the final 1.0. Blocks; not on the main
// thread.
std::vector<qsizetype> contentClasses(const std::vector<ContentCandidate> &files, const ProgressReport &progress);
