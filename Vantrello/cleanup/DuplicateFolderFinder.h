#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QList>
#include <QString>
#include <QStringList>

// Folders that hold the same set of files (the same relative paths with the
// same sizes, at least 2 files and 100,000 bytes), found from the library's
// records and one statx per file below the folders that look like copies
// by those records: no file is read. Symbolic links take no part there, and
// records of one file (same device and inode) count once, the first in
// input order, so a folder reached twice is one folder. Each group
// records the files of each folder as the search met them
// (`FolderGroup::found`). Nested copies inside a reported pair are
// not reported again unless two of them share a parent.
//
// `roots` are the library's root folders: files lying directly in a root
// belong to no folder, and the climb from a file stops below its root, the
// home folder (`home`) or "/". Groups come largest reclaimable size first,
// each with its suggested keeper. Reads the Downloads folder for the keeper
// rule; callable from any thread (not the main thread: it stats files);
// reports no progress.
QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots,
                                        const QString &home);
// The same with the current user's home folder.
QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots);
