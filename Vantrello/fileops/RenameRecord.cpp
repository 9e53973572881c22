#include "Vantrello/fileops/RenameRecord.h"

#include "Vantrello/platform/FileStat.h"

#include <QCoreApplication>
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

int undoMoves(const QList<RenameRecord> &records, const FileMoveHooks &hooks)
{
    int count = 0;
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        // A file put at the old place meanwhile, or another file now at the
        // new place, is never touched.
        const std::optional<FileIdentity> now = identityOf(record->to);
        if (!now || !now->sameFile(record->moved) || now->length != record->moved.length || existsAt(record->from))
            continue;
        if (moveWithoutReplacing(record->to, record->from).status != MoveStatus::moved)
            continue;
        ++count;
        if (hooks.fileMoved)
            hooks.fileMoved(record->to, record->from);
    }
    return count;
}

void requestRefreshLater(const FileMoveHooks &hooks)
{
    if (!hooks.refresh || !QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), hooks.refresh, Qt::QueuedConnection);
}
