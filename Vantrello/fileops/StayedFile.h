#pragma once

#include "Vantrello/platform/FileMoves.h"

#include <QList>
#include <QString>

// Why a sort or an undo left one of the user's files where it was.
enum class StayReason {
    changedSinceListed, // changed, moved or gone since the library listed it
    noFolder,           // its destination folder could not be made
    attributesNotKept,  // the destination cannot keep its tags or comments
    changedSinceMoved,  // undo: the file at its new place was changed or replaced
    gone,               // undo: nothing is at its new place any more
    oldPlaceTaken,      // undo: something is at its old place now
    moveFailed,         // the system refused the move; `error` tells errno
    notRecorded,        // the move could not be recorded first; `error` tells errno
};

// One file a sort or an undo did not move: where it is, and why.
struct StayedFile
{
    QString path;
    StayReason reason = StayReason::moveFailed;
    int error = 0;

    friend bool operator==(const StayedFile &, const StayedFile &) = default;
};

// Why a move that did not succeed (and found no file at its target) left
// the file where it was.
inline StayReason stayReasonOf(MoveStatus status)
{
    switch (status) {
    case MoveStatus::attributesNotKept:
        return StayReason::attributesNotKept;
    case MoveStatus::notRecorded:
        return StayReason::notRecorded;
    case MoveStatus::moved:
    case MoveStatus::targetExists:
    case MoveStatus::failed:
        break;
    }
    return StayReason::moveFailed;
}
