#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QHash>
#include <QList>

#include <optional>
#include <vector>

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
// were when they were opened, before they were read (`DuplicateGroup::found`:
// one table that the groups of a search share, by path, so it also holds
// the other groups' members).
// Identity is decided by SHA-256 digests of whole files; of the files that
// share a recorded size, those of one length are told apart by their first
// and last 4 KiB before any is read whole (files of up to 8 KiB are read whole
// at once). Reads through O_NOATIME handles on a thread per core; blocks until
// done and never fails. Group order carries no meaning (but is the same for
// the same input and files).
//
// Progress: the share of the same-size files handled by the first pass (the
// first and last blocks), every 25 files, then 1.0 at the end; reports come
// in increasing order, from the finder's worker threads. `progress` may be
// empty.
QList<DuplicateGroup> findExactCopies(const QList<FileItem> &items, const ProgressReport &progress);

// One file to compare by content: its path, what it was when examined (when
// it was), and a key: files are only ever compared with others of the same
// key.
struct ContentCandidate
{
    QString path;
    std::optional<FileIdentity> identity; // anything but a regular file takes no part
    qsizetype bucket = 0;
};

// Which of `files` hold the same bytes, by the passes above: per file a
// class number, equal for files whose whole contents have equal SHA-256
// digests, unequal otherwise; -1 for a file that takes no part or could not
// be read as examined. A file with an identity is read only when another of
// its key has its length, and must still be that file; one without gets the
// identity its first read opens (which is why `files` is not const). A file
// read by no pass (no other of its key has its length, or its first and last
// blocks match no other's) gets a class of its own. Records of one file
// (device and inode) after the first in input order get -1. Progress as
// above, without the final 1.0. Blocks; not on the main thread.
std::vector<qsizetype> contentClasses(std::vector<ContentCandidate> &files, const ProgressReport &progress);
