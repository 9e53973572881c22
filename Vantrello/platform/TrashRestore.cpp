/*
 * Puts a trashed file back with a single rename, after two checks and a journal entry. The checks
 * confirm that the file and its record are unchanged and that the old place is free, and each ends
 * the call before anything is written. The entry must be written before the rename and ends after
 * the record is unlinked, so that an interruption between the two leaves a trace to clean up from.
 */
#include "Vantrello/platform/TrashRestore.h"

#include "Vantrello/platform/FileMoves.h"
#include "Vantrello/platform/PathPlace.h"
#include "Vantrello/platform/TrashRecord.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

bool stillInTrash(const TrashedFile &file)
{
    if (!stillIdentical(QFile::decodeName(trashedFilePath(file.trashFolder, file.trashedName)), file.identity))
        return false;
    const std::optional<TrashInfo> info = readRecord(file.trashFolder, file.trashedName);
    // The record may spell the place relative to the volume's top folder, so the original path is
    // brought to that form before comparing.
    return info && info->path == recordedPlace(file.originalPath, file.topFolder)
        && info->deletionDate == file.deletionDate;
}

} // namespace

RestoreResult restoreFromTrash(const TrashedFile &file, const QString &journalFolder)
{
    if (!stillInTrash(file))
        return {RestoreStatus::notInTrash};
    // This early answer only spares a journal entry; RENAME_NOREPLACE below still decides when
    // something appears in between.
    if (existsAt(QFile::decodeName(file.originalPath)))
        return {RestoreStatus::occupied};

    JournalRecord record;
    record.kind = JournalRecord::Kind::restore;
    record.source = trashedFilePath(file.trashFolder, file.trashedName);
    record.destination = file.originalPath;
    record.temporary = trashRecordPath(file.trashFolder, file.trashedName);
    record.sourceIdentity = file.identity;
    record.temporaryDevice = file.identity.device;
    JournalEntry step(record, journalFolder);
    if (!step.isWritten())
        return {RestoreStatus::notRecorded, step.error()};

    // One rename on one volume: the file is either still in the Trash or
    // back, never in both places.
    if (::renameat2(AT_FDCWD, record.source.constData(), AT_FDCWD, record.destination.constData(),
                    RENAME_NOREPLACE)
        != 0) {
        // Saved at once, because existsAt below may overwrite errno.
        const int error = errno;
        if (error == EEXIST)
            return {RestoreStatus::occupied};
        // ENOENT also comes when the trashed file itself has vanished; that case falls through to
        // failed.
        if (error == ENOENT && !existsAt(QFile::decodeName(placeOf(record.destination).folder)))
            return {RestoreStatus::folderGone};
        return {RestoreStatus::failed, error};
    }
    // A record left behind by an interruption here names no file; the
    // journal clears it at the next start.
    ::unlink(record.temporary.constData());
    step.end();
    return {RestoreStatus::restored};
}
