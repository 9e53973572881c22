#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/FileIdentity.h"

#include <QDateTime>
#include <QHash>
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
    // What each member (by path) was when the finder read it, taken before
    // the read: a move to the Trash goes ahead only while the member and its
    // remaining copy are still exactly this.
    QHash<QString, FileIdentity> found = {};

    // Sum of the sizes of every member but the keeper; computed on each call.
    qint64 reclaimableBytes() const;
};

// Fresh random ids for `count` groups, drawn together: a system-random draw
// per id (QUuid::createUuid) costs microseconds, and tens of thousands of
// groups are built at once by a search and again after a move to the Trash.
QList<QUuid> freshGroupIds(qsizetype count);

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

// One file below a duplicate folder as the search met it; no identity when
// it could not be examined.
struct FoundFile
{
    QString path;
    std::optional<FileIdentity> identity;
};

// One group of duplicate folders; `keep` is the path of one of `folders`.
struct FolderGroup
{
    QUuid id;
    QList<FolderInfo> folders; // at least two
    QString keep;
    // The files of each folder (by folder path) that made it a duplicate,
    // with what each was when the search ran.
    QHash<QString, QList<FoundFile>> found = {};

    qint64 reclaimableBytes() const;
};

// Calls `visit(path, size)` for each member of the group, in order: the one
// place that tells a group of files from a group of folders.
template <typename Visit>
void forEachMember(const DuplicateGroup &group, Visit visit)
{
    for (const FileItem &item : group.items)
        visit(item.path(), item.size());
}

template <typename Visit>
void forEachMember(const FolderGroup &group, Visit visit)
{
    for (const FolderInfo &folder : group.folders)
        visit(folder.path, folder.size);
}

// Group order: largest reclaimable size first; a stable sort, so groups of
// equal size keep the finder's order.
void sortByReclaimableBytes(QList<DuplicateGroup> &groups);
void sortByReclaimableBytes(QList<FolderGroup> &groups);

// How a finder reports the share of its work done (0 to 1). Callable from any
// thread; the callee decides where the value goes.
using ProgressReport = std::function<void(double fraction)>;
