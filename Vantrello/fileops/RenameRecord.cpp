#include "Vantrello/fileops/RenameRecord.h"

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

QList<RenameRecord> undoMoves(const QList<RenameRecord> &records, const FileProgress &fileDone)
{
    QList<RenameRecord> back;
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        if (fileDone.shouldStop(back.size()))
            break;
        // A file put at the old place meanwhile, or another file now at the
        // new place, is never touched.
        const std::optional<FileIdentity> now = identityOf(record->to);
        if (now && now->sameFile(record->moved) && now->length == record->moved.length && !existsAt(record->from)
            && moveWithoutReplacing(record->to, record->from).status == MoveStatus::moved)
            back.append(recordMove(record->to, record->from));
        if (fileDone)
            fileDone();
    }
    return back;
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
