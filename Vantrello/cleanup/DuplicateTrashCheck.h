#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class DuplicateModel;
struct FolderGroup;

// The last look before marked duplicates go to the Trash. A search may have
// read the files hours ago: a marked file (or every file of a marked folder)
// must still be exactly what the search found, and so must the copy that
// stays, the group's keeper (or, when the keeper goes in the same move, a
// member that does not). One statx per file, no reading; a marked folder is
// also listed again, so that a file saved into it since the search stops
// the move.
//
// Made for one move on the main thread, over the model's current groups and
// marks; paths that are not marked duplicates pass unchecked.
class DuplicateTrashCheck
{
public:
    DuplicateTrashCheck(const DuplicateModel &model, const QStringList &batch);

    // False when `path` is a marked duplicate that changed since it was found,
    // or whose remaining copy changed or went.
    bool allows(const QString &path) const;

private:
    // Whether the move takes `path`, itself or with a folder above it.
    bool goes(const QString &path) const;
    bool fileUnchanged(qsizetype group, const QString &path) const;
    bool folderUnchanged(const FolderGroup &group, const QString &folder, bool nothingAdded) const;

    const DuplicateModel &m_model;
    QSet<QString> m_batch;
    QHash<QString, qsizetype> m_fileGroup;   // marked file → its group
    QHash<QString, qsizetype> m_folderGroup; // marked folder → its group
};
