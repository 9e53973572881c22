#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

class DuplicateModel;

// The last look before marked duplicates go to the Trash. A search may have
// read the files hours ago: a marked file (or every file of a marked folder)
// must still be exactly what the search found (device, inode, length,
// modification and change time), and so must the copy that stays, the
// group's keeper (or, when the keeper goes in the same move, a member that
// does not). A marked folder is also listed again completely, hidden entries
// and links included: anything below it that the search did not find stops
// the move. One statx per entry, no reading.
//
// Made on the main thread for one move, from the model's groups and marks as
// they are then (it keeps its own copies, which costs the main thread a
// reference each); asked from the thread that moves the files, which also
// works out on the first question which marked member belongs to which group
// (tens of thousands of lookups that the window should not wait for). Paths
// that are not marked duplicates pass unchecked.
class DuplicateTrashCheck
{
public:
    DuplicateTrashCheck(const DuplicateModel &model, const QStringList &batch);

    // Empty when `path` may go; else why it stays: it changed since it was
    // found, or its remaining copy changed or went.
    QString reasonToStay(const QString &path) const;

private:
    // Whether the move takes `path`, itself or with a folder above it.
    bool goes(const QString &path) const;
    // The member of a group that answers for it: the keeper when it stays,
    // else a member that stays; empty when every member goes.
    QString survivor(const QString &keep, const QStringList &members) const;
    // Why the marked member `path` of `group` stays; empty when it may go.
    template <typename Group>
    QString reasonInGroup(const Group &group, const QString &path) const;
    // Whether the member is still what the search found; a folder that is
    // to go must also hold nothing new (`nothingAdded`), which a file,
    // having nothing below it, always meets.
    bool unchanged(const DuplicateGroup &group, const QString &path, bool nothingAdded) const;
    bool unchanged(const FolderGroup &group, const QString &folder, bool nothingAdded) const;
    void index() const;

    QList<DuplicateGroup> m_groups;
    QList<FolderGroup> m_folderGroups;
    QSet<QString> m_marked;
    QSet<QString> m_markedFolders;
    QStringList m_batchList;
    // Made once, by the first question.
    mutable std::once_flag m_indexed;
    mutable QSet<QString> m_batch;
    mutable QHash<QString, qsizetype> m_fileGroup;   // marked file → its group
    mutable QHash<QString, qsizetype> m_folderGroup; // marked folder → its group
};
