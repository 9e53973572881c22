#pragma once

#include "Vantrello/fileops/RenameRecord.h"

#include <QList>
#include <QString>

// The undo record of the last sort, or of the last batch rename, kept in a
// data file of the program's so that undo still moves the files back after
// a restart. JSON, written atomically and synced, mode 0600. Blocking; any
// thread (one writer per file at a time).

// The stored record; empty when there is none, or when the file is larger
// than any record written here, cannot be parsed, or holds an entry that is
// not as written here (a path that is not absolute, an identity that is not
// whole): nothing of such a record is ever moved.
QList<RenameRecord> loadUndoRecord(const QString &path);

// Replaces the stored record by `records` (an empty list stores that there is
// nothing to undo). False, leaving the old file, when it cannot be written.
bool storeUndoRecord(const QString &path, const QList<RenameRecord> &records);

// Where the sorter and the renamer keep their records: in the data folder.
QString sortUndoRecordPath();
QString renameUndoRecordPath();
