#pragma once

#include "Vantrello/library/FileItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A change the program made to the user's files (a move to the Trash, new
// tags) that the library shows at once, without a scan. The store keeps the
// edits it made while a scan ran and lays them over that scan's result, so a
// scan that read a file before the change cannot bring the old state back.
struct LibraryEdit
{
    quint64 sequence = 0;            // increasing per store; orders the edits
    QSet<QString> trashed;           // paths that went to the Trash
    QHash<QString, QStringList> tags; // path -> the file's new tag list
};

// The records with the edits laid over them, in order: records whose path
// went to the Trash are left out, and records with new tags carry them (every
// other field unchanged). The order of the rest is kept. Pure; O(records +
// edited paths); safe on any thread.
QList<FileItem> applyEdits(const QList<FileItem> &items, const QList<LibraryEdit> &edits);

// A copy of the record whose tags are `tags`.
FileItem withTags(const FileItem &item, const QStringList &tags);
