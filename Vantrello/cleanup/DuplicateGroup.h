#pragma once

#include "Vantrello/library/FileItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

// One group of duplicate files. `keep` is the path of one of `items` (a file's
// path is its identity throughout the library). `id` is new for every group
// built, also when a group is rebuilt after files left it.
struct DuplicateGroup
{
    enum class Kind : quint8 { exact, similar };

    QUuid id;
    Kind kind = Kind::exact;
    QList<FileItem> items; // at least two, in the finder's order
    QString keep;

    // Sum of the sizes of every member but the keeper; computed on each call.
    qint64 reclaimableBytes() const;
};

// One folder with a summary of the library's files below it. Identity: `path`.
struct FolderInfo
{
    QString path; // absolute folder path, no trailing "/"
    qint64 fileCount = 0;
    qint64 size = 0;
    QDateTime modified;

    friend bool operator==(const FolderInfo &, const FolderInfo &) = default;
};

size_t qHash(const FolderInfo &folder, size_t seed = 0);

// One group of duplicate folders; `keep` is the path of one of `folders`.
struct FolderGroup
{
    QUuid id;
    QList<FolderInfo> folders; // at least two
    QString keep;

    qint64 reclaimableBytes() const;
};

// Group order: largest reclaimable size first; a stable sort, so groups of
// equal size keep the finder's order.
void sortByReclaimableBytes(QList<DuplicateGroup> &groups);
void sortByReclaimableBytes(QList<FolderGroup> &groups);

// How a finder reports the share of its work done (0 to 1). Callable from any
// thread; the callee decides where the value goes.
using ProgressReport = std::function<void(double fraction)>;
