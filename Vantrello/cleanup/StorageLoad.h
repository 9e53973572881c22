#pragma once

#include "Vantrello/cleanup/StorageHistory.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// What the storage page shows after one load: folders with new files in the
// period and all folders (most bytes first), and the size-over-time points.
struct StorageFigures
{
    QList<FolderUsage> growth;
    QList<FolderUsage> biggest;
    QList<RootPoint> history;
};

// One load of the storage page over copies of the library's items and
// roots: an item is recent when its added date (its creation date when it
// has none) is at or after `now` minus `days` days. Reads the history file.
// Blocks; for a worker thread.
StorageFigures loadStorageFigures(const QList<FileItem> &items, const QStringList &roots, int days,
                                  const QDateTime &now, const QString &historyPath = storageHistoryPath());

// How the page names a folder key: the home folder's path as "~", and a
// leading "~/" dropped ("Documents/Taxes", "~", "/Applications").
QString shortFolderPath(const QString &path);

// Whether the points fall on at least two different local calendar days.
bool spansSeveralDays(const QList<RootPoint> &points);
