#pragma once

#include "Vantrello/fileops/FileOperation.h"
#include "Vantrello/fileops/RenameRecord.h"
#include "Vantrello/fileops/StoredUndoRecord.h"
#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

// Batch renames next to where the files lie, with one level of undo. Main
// thread only; the renames of a batch or an undo run on a worker thread
// (operation()), one at a time, and the record, the selection and the hooks
// change on the main thread when they end; the library refresh they ask for
// runs later still.
class Renamer
{
public:
    struct Outcome
    {
        int renamed = 0;
        int failed = 0;
    };
    using Renames = QList<std::pair<FileItem, QString>>;

    // The process-wide renamer (its record is the one undo list of renames),
    // over the record in the data folder.
    static Renamer &shared();

    // Starts reading the undo record stored at `undoRecordPath`
    // (StoredUndoRecord), which every batch that renames anything and every
    // undo replaces.
    explicit Renamer(QString undoRecordPath);

    // What a rename asks of the library and the main window.
    void setHooks(FileMoveHooks hooks) { m_hooks = std::move(hooks); }

    // The records of the last batch that renamed anything; after an undo,
    // those it could not undo. Kept across restarts: empty until the stored
    // record has been read, unless a batch or an undo came first.
    const QList<RenameRecord> &lastRenames() const { return m_undoRecord.moves(); }
    // Whether the stored undo record is still being read.
    bool isReadingUndoRecord() const { return m_undoRecord.isReading(); }

    // The batch or undo under way (progress, whether one runs).
    FileOperation &operation() { return m_operation; }

    // Renames each file to its cleaned new name plus its own extension,
    // numbered (" 2", " 3", …) when the name is taken; never replaces a
    // file. A name that cleans to nothing, a file that changed since it was
    // listed, or a failed move counts as failed; a file whose name would not
    // change is skipped. The record names every rename before it is made,
    // and is stored whole before the work ends. When
    // done: the record, the hooks (once for all
    // files), the selection of the renamed files, a refresh asked for, then
    // `done`. False, doing nothing, while another batch or undo runs.
    bool applyRenames(const Renames &renames, std::function<void(Outcome)> done = {});
    // Moves the last batch back where it is still safe (see undoMoves); the
    // record keeps only what could not be undone and still may be (a file
    // that is gone is told of and dropped); asks for a refresh; `done`
    // gets the number moved back and which stayed and why. False, doing
    // nothing, while a batch or undo runs or the stored record is still
    // being read.
    bool undoLastRenames(std::function<void(const UndoResult &)> done = {});

    // The renames themselves: blocking, any thread; `fileDone` after each,
    // and `keeper` storing every rename ahead of it (storeAheadOfMoves: none
    // is made when that fails).
    static FileOperation::Outcome renameFiles(const Renames &renames, const FileOperation::FileDone &fileDone = {},
                                              UndoRecordKeeper *keeper = nullptr);

private:
    FileMoveHooks m_hooks;
    StoredUndoRecord m_undoRecord;
    FileOperation m_operation;
};
