#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/FileMoves.h"

#include <QList>
#include <QString>

#include <functional>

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
    // A file moved from one path to another: its read text follows it.
    std::function<void(const QString &from, const QString &to)> fileMoved;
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

// Moves files back, the last record first: only where the file at `to` is
// still the one that was moved (same file and size) and nothing is at
// `from`; a record that fails any test or whose move fails is skipped.
// Calls `fileMoved` for each file moved back; gives their number.
int undoMoves(const QList<RenameRecord> &records, const FileMoveHooks &hooks);

// Runs `refresh` of the hooks from the event loop of the main thread, later.
void requestRefreshLater(const FileMoveHooks &hooks);
