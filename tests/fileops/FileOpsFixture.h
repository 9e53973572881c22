#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/FileStat.h"

#include <QFile>

#include <fcntl.h>

// The library's record of a file on disk, as a scan would make it.
inline FileItem recordOf(const QString &path)
{
    const std::optional<FileStat> stat = statAt(AT_FDCWD, QFile::encodeName(path).constData());
    return buildFileItem(path, stat.value_or(FileStat{}), false, downloadsPrefix());
}

// A record with the fields that rules read, for tests that touch no disk.
inline FileItem record(const QString &path, FileCategory category, const QStringList &whereFrom = {},
                       std::optional<QString> sourceName = std::nullopt)
{
    FileItem::Fields f;
    f.path = path;
    f.name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = f.name.lastIndexOf(u'.');
    f.ext = dot > 0 ? f.name.mid(dot + 1).toLower() : QString();
    f.category = category;
    f.whereFrom = whereFrom;
    f.sourceName = sourceName;
    f.modified = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    f.created = f.modified;
    return FileItem(f);
}
