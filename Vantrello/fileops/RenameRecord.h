#pragma once

#include "Vantrello/fileops/FileProgress.h"
#include "Vantrello/fileops/StayedFile.h"
#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/FileMoves.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class UndoRecordKeeper;

// One completed move or rename of a user's file, kept for undo: where it was,
// where it went, and which file it was (so that undo only ever moves back
// that same file).
struct RenameRecord
{
    QString from;
    QString to;
    FileIdentity moved;

    friend bool operator==(const RenameRecord &, const RenameRecord &) = default;
};

// What moving the user's files asks of the rest of the program; the library
// store wires these. Empty functions are skipped.
struct FileMoveHooks
{
    // The files an operation moved (from -> to, in the order made), told once
    // at its end: their read text follows them.
    std::function<void(const QList<RenameRecord> &moves)> filesMoved;
    // A full rescan of the library, started later on the main thread and not
    // awaited.
    std::function<void()> refresh;
    // The main window's selection becomes these paths (renames only).
    std::function<void(const QStringList &paths)> select;
};

// Whether the file at the item's path is still the one the library found:
// there, and for a plain file with the modification time it had (that of a
// package is the time of its newest content, so a package only has to be
// there).
bool stillAsFound(const FileItem &item);

// Makes the record of a move that just succeeded.
RenameRecord recordMove(const QString &from, const QString &to);

// What moving files back did.
struct UndoneMoves
{
    QList<RenameRecord> back;  // the moves back (from the new place to the old), in the order made
    QList<RenameRecord> kept;  // the records not undone, in their own order
    QList<StayedFile> stayed;  // why each of them was not, in the same order
};

// Moves files back, the last record first: only where the file at `to` is
// still the one that was moved, unchanged since (same file, size and
// modification time), and nothing is at `from`; a record that fails any
// test, or whose move fails, is kept with the reason, except one whose file
// is gone (nothing is at `to`), which can never go back: it is reported and
// dropped. Calls `fileDone` after each record and stops before the next when
// it says so; the records not reached then are kept too. With a `keeper`,
// the records are named in the stored record as going back before the
// first file moves (UndoRecordKeeper::storeAheadOfUndo); when that cannot be
// written nothing moves and every record is kept, as not recorded.
// Blocking; any thread.
UndoneMoves undoMoves(const QList<RenameRecord> &records, const FileProgress &fileDone,
                      UndoRecordKeeper *keeper = nullptr);

// Tells the hooks of the moves an operation made (nothing when none).
void tellMoves(const FileMoveHooks &hooks, const QList<RenameRecord> &moves);

// Runs `refresh` of the hooks from the event loop of `context`'s thread,
// later; not when `context` has gone away by then.
void requestRefreshLater(const FileMoveHooks &hooks, QObject *context);
