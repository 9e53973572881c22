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
    // records[0, end) are not reached yet; the last record goes back first.
    qsizetype end = records.size();
    const auto stay = [&](const RenameRecord &record, StayReason reason, int error) {
        // A file that is gone can never be moved back: told once, not kept.
        if (reason != StayReason::gone)
            undone.kept.prepend(record);
        undone.stayed.prepend({record.to, reason, error});
    };
    while (end > 0 && !fileDone.shouldStop(undone.back.size())) {
        // The group is named in the record as going back before the first
        // of its files moves, so a kill never leaves a record that names a
        // file already back.
        const qsizetype first = std::max<qsizetype>(0, end - UndoRecordKeeper::groupSize(undone.back.size()));
        if (keeper && !keeper->storeAheadOfUndo(records.first(end) + undone.kept, first, end - first)) {
            const int error = errno;
            for (; end > first; --end) {
                undone.kept.prepend(records[end - 1]);
                undone.stayed.prepend({records[end - 1].to, StayReason::notRecorded, error});
                if (fileDone)
                    fileDone();
            }
            continue;
        }
        const qsizetype groupEnd = end;
        for (; end > first; --end) {
            if (end < groupEnd && fileDone.shouldStop(undone.back.size()))
                break;
            const RenameRecord &record = records[end - 1];
            std::optional<StayReason> reason = reasonToStay(record);
            int error = 0;
            if (!reason) {
                const MoveResult moved = moveWithoutReplacing(record.to, record.from);
                if (moved.status == MoveStatus::moved)
                    undone.back.append(recordMove(record.to, record.from));
                else if (moved.status == MoveStatus::targetExists)
                    reason = StayReason::oldPlaceTaken;
                else
                    reason = stayReasonOf(moved.status);
                error = moved.error;
            }
            if (reason)
                stay(record, *reason, error);
            if (fileDone)
                fileDone();
        }
        if (end > first)
            break;
    }
    // Stopped before these: they stay as they are, still to be undone.
    undone.kept = records.first(end) + undone.kept;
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
