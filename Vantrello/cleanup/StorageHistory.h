#pragma once

#include "Vantrello/library/FileItem.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The storage history: for each calendar day on which the library was
// scanned, how many bytes each top-level folder of the roots held. Kept only
// in a JSON file (at most 400 samples, at most one per local calendar day);
// nothing is held in memory between calls.
//
// Roots are absolute folder paths in the user's order; every path is compared
// after "." and ".." segments are resolved, exactly and case-sensitively. A
// folder key is a root or a root followed by "/" and one more component.
//
// Every function may run on any thread. The recording reads, changes and
// rewrites the whole file without a lock: of two overlapping recordings the
// last writer wins, and readers always see a whole file.

// One day's folder sizes: folder key -> bytes.
struct StorageSample
{
    QDateTime date;
    QMap<QString, qint64> folders;

    friend bool operator==(const StorageSample &, const StorageSample &) = default;
};

// The totals of one folder; identified by `path` (a folder key).
struct FolderUsage
{
    QString path;
    qint64 bytes = 0;
    qsizetype count = 0;

    friend bool operator==(const FolderUsage &, const FolderUsage &) = default;
};

// One point of the size-over-time chart; identified by `id`, new for every
// point made.
struct RootPoint
{
    QUuid id;
    QString root; // standardised root path
    QDateTime date;
    qint64 bytes = 0;
};

// dataFolderPath() + "/storage-history.json", resolved anew at each call.
QString storageHistoryPath();

// The folder key a file (its standardised path) is counted under, or nothing
// when it lies under no root. The longest matching root wins (the first of
// equally long ones); everything under a root named "Applications" counts
// under the root itself.
std::optional<QString> folderKey(const QString &path, const QStringList &standardisedRoots);

// One entry per folder key that received at least one item, most bytes first
// (equal totals in no defined order).
QList<FolderUsage> folderUsage(const QList<FileItem> &items, const QStringList &roots);

// The chart points of the samples (oldest first, as loaded): per sample, one
// point per root that covers at least one of its keys, each key counted for
// the first root, in the roots' order, that equals it or contains it. Points
// are grouped by sample in the samples' order; the roots within a sample come
// in no defined order.
QList<RootPoint> rootHistory(const QList<StorageSample> &samples, const QStringList &roots);

// The history in the file, oldest first; empty when the file is missing,
// unreadable or not a valid history (a member missing or of the wrong type
// makes the whole file invalid).
QList<StorageSample> loadStorageHistory(const QString &filePath = storageHistoryPath());

// Records a sample of the library at `date` (the current time): the folder
// totals of `items` under `roots` replace any sample of the same local
// calendar day, the list is sorted oldest first and cut to the newest 400,
// and the file is rewritten atomically. Returns that list, also when writing
// failed. When no item lies under any root, nothing is written and the
// history as read is returned. A file that exists but cannot be read as a
// history is kept aside ("<file>.corrupt…") before the new history replaces
// it; when it cannot be set aside, nothing is written. Never fails; reports
// nothing. Meant for a background task.
QList<StorageSample> recordSample(const QList<FileItem> &items, const QStringList &roots, const QDateTime &date,
                                  const QString &filePath = storageHistoryPath());
