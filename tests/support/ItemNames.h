#pragma once

#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QStringList>

// What tests compare of a list of records: their names or their paths, in
// the list's order.

inline QStringList namesOf(const QList<FileItem> &items)
{
    QStringList names;
    for (const FileItem &item : items)
        names.append(item.name());
    return names;
}

inline QStringList pathsOf(const QList<FileItem> &items)
{
    QStringList paths;
    for (const FileItem &item : items)
        paths.append(item.path());
    return paths;
}
