#include "Vantrello/fileops/RenameRecord.h"

#include "Vantrello/fileops/StoredUndoRecord.h"
#include "Vantrello/platform/FileStat.h"

#include <QFile>
#include <QMetaObject>

#include <fcntl.h>

bool stillAsFound(const FileItem &item)
{
    const std::optional<FileStat> stat = statAt(AT_FDCWD, QFile::encodeName(item.path()).constData());
    if (!stat)
        return false;
    return stat->type != FileStat::Type::regular || stat->modified == item.modified();
}

RenameRecord recordMove(const QString &from, const QString &to)
{
    return {from, to, identityOf(to).value_or(FileIdentity{})};
}

namespace {

// Why the file of `record` cannot go back now; none when it can.
std::optional<StayReason> reasonToStay(const RenameRecord &record)
{
    const std::optional<FileIdentity> now = identityOf(record.to);
    if (!now)
        return StayReason::gone;
    // A file put at the old place meanwhile, or another file now at the new
    // place, is never touched; one edited since stays with its edits.
    if (!now->sameFile(record.moved) || now->length != record.moved.length
        || now->modifiedNs != record.moved.modifiedNs)
        return StayReason::changedSinceMoved;
    if (existsAt(record.from))
        return StayReason::oldPlaceTaken;
    return std::nullopt;
}

} // namespace

UndoneMoves undoMoves(const QList<RenameRecord> &records, const FileProgress &fileDone, UndoRecordKeeper *keeper)
{
    UndoneMoves undone;
    // Every record is named in the stored record as going back before the
    // first file moves, so a kill never leaves a record that names a file
    // already back.
    if (keeper && !records.isEmpty() && !keeper->storeAheadOfUndo(records)) {
        const int error = errno;
        undone.kept = records;
        for (const RenameRecord &record : records) {
            undone.stayed.append({record.to, StayReason::notRecorded, error});
            if (fileDone)
                fileDone();
        }
        return undone;
    }
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        if (fileDone.shouldStop(undone.back.size())) {
            // Stopped before these: they stay as they are, still to be undone.
            for (auto rest = record; rest != records.crend(); ++rest)
                undone.kept.prepend(*rest);
            break;
        }
        std::optional<StayReason> reason = reasonToStay(*record);
        int error = 0;
        if (!reason) {
            const MoveResult moved = moveWithoutReplacing(record->to, record->from);
            if (moved.status == MoveStatus::moved)
                undone.back.append(recordMove(record->to, record->from));
            else if (moved.status == MoveStatus::targetExists)
                reason = StayReason::oldPlaceTaken;
            else
                reason = stayReasonOf(moved.status);
            error = moved.error;
        }
        if (reason) {
            // A file that is gone can never be moved back: told once, not
            // kept.
            if (*reason != StayReason::gone)
                undone.kept.prepend(*record);
            undone.stayed.prepend({record->to, *reason, error});
        }
        if (fileDone)
            fileDone();
    }
    return undone;
}

void tellMoves(const FileMoveHooks &hooks, const QList<RenameRecord> &moves)
{
    if (hooks.filesMoved && !moves.isEmpty())
        hooks.filesMoved(moves);
}

void requestRefreshLater(const FileMoveHooks &hooks, QObject *context)
{
    if (hooks.refresh)
        QMetaObject::invokeMethod(context, hooks.refresh, Qt::QueuedConnection);
}
