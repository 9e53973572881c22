#pragma once

#include "Vantrello/platform/OperationJournal.h"
#include "Vantrello/platform/Trash.h"

// Putting a file that the program moved to the Trash back where it was.

enum class RestoreStatus {
    restored,
    occupied,   // something is at its old place now: it stays in the Trash
    notInTrash, // the Trash no longer holds that file under that record (restored
                // or emptied meanwhile, or changed there): nothing was touched
    folderGone, // the folder it came from is gone: it stays in the Trash
    failed,     // it stays in the Trash; `error` tells errno
    notRecorded // the step could not be written to the journal first: not begun
};

struct RestoreResult
{
    RestoreStatus status = RestoreStatus::failed;
    int error = 0;
};

// Moves the trashed file back to its original path, as the file manager's
// "Restore" does, once it has checked that the Trash still holds that very
// file (same device, inode, type, size, modification and change time) under
// a record that names the same place and deletion date. Never replaces
// anything at the old place. The step is in the operation journal from
// before the file moves until its record is gone, so that an interruption
// leaves the file in one place and its record is cleared at the next start.
// Blocking: never on the main thread (a volume may be slow).
RestoreResult restoreFromTrash(const TrashedFile &file, const QString &journalFolder = operationJournalFolder());
