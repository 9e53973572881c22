#pragma once

#include "Vantrello/fileops/RenameRecord.h"
#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QString>

#include <utility>

// Batch renames next to where the files lie, with one level of undo. Main
// thread only; the moves happen at once, the library refresh they ask for
// runs later.
class Renamer
{
public:
    struct Outcome
    {
        int renamed = 0;
        int failed = 0;
    };

    // The process-wide renamer (its record is the one undo list of renames).
    static Renamer &shared();

    // What a rename asks of the library and the main window.
    void setHooks(FileMoveHooks hooks) { m_hooks = std::move(hooks); }

    // The records of the last batch that renamed anything.
    const QList<RenameRecord> &lastRenames() const { return m_lastRenames; }

    // Renames each file to its cleaned new name plus its own extension,
    // numbered (" 2", " 3", …) when the name is taken; never replaces a
    // file. A name that cleans to nothing, a file that changed since it was
    // listed, or a failed move counts as failed; a file whose name would not
    // change is skipped. Selects the renamed files and asks for a refresh.
    Outcome applyRenames(const QList<std::pair<FileItem, QString>> &renames);
    // Moves the last batch back where it is still safe (see undoMoves);
    // empties the record; asks for a refresh. Gives the number moved back.
    int undoLastRenames();

private:
    FileMoveHooks m_hooks;
    QList<RenameRecord> m_lastRenames;
};
