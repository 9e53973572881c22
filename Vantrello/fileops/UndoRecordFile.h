#pragma once

#include "Vantrello/fileops/RenameRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The undo record of the last sort, or of the last batch rename, kept in a
// data file of the program's so that undo still moves the files back after
// a restart. JSON, written atomically and synced, mode 0600. Blocking; any
// thread (one writer per file at a time).
//
// The record is written ahead of the moves it describes: the moves of a
// batch about to be made, or made back, are stored as pending before the
// first of them begins, so a kill at any moment leaves a record that names
// every file moved. Loading settles what is pending by looking at the
// files.

// A run of records in a stored list whose moves are under way.
struct PendingMoves
{
    enum class Step {
        moving,     // about to be made: `moved` is the file at `from`
        movingBack, // made, and about to be undone
    };
    qsizetype first = 0;
    qsizetype count = 0;
    Step step = Step::moving;
};

// The stored record; empty when there is none, or when the file is larger
// than any record written here, cannot be parsed, or holds an entry that is
// not as written here (a path that is not absolute, an identity that is not
// whole): nothing of such a record is ever moved. Pending moves are settled
// as the files now stand: a move about to be made counts as made (its
// identity then that of the file at `to`) only when the file is at `to`;
// one about to be undone is dropped when the file is back at `from`, and
// stays a record otherwise.
QList<RenameRecord> loadUndoRecord(const QString &path);

// Replaces the stored record by `records` (an empty list stores that there is
// nothing to undo), with the run `pending` marked as under way. False,
// leaving the old file, when it cannot be written (errno tells why; EFBIG
// for a record with moves under way too large to be read back).
bool storeUndoRecord(const QString &path, const QList<RenameRecord> &records, const PendingMoves &pending = {});

// The stored record's file as it is, unparsed (absent when there is none,
// or it is larger than any record written here), and that file put back
// as it was (removed when there was none). For a batch that replaced the
// record ahead of its moves and then made none.
std::optional<QByteArray> undoRecordBytes(const QString &path);
bool restoreUndoRecord(const QString &path, const std::optional<QByteArray> &bytes);

// Whether `now` is the file `was` described after a move: on the same
// device, the same inode; across devices (a copy), a file of the same type,
// length and modification time, which a move across file systems keeps.
bool isMovedFile(const FileIdentity &was, const FileIdentity &now);

// Where the sorter and the renamer keep their records: in the data folder.
QString sortUndoRecordPath();
QString renameUndoRecordPath();
