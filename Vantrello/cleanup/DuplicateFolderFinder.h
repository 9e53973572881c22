#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QList>
#include <QString>
#include <QStringList>

// Folders that hold the same set of files (the same relative paths with the
// same sizes, at least 2 files and 100,000 bytes), found from the library's
// records alone: no file is read. Nested copies inside a reported pair are
// not reported again unless two of them share a parent.
//
// `roots` are the library's root folders: files lying directly in a root
// belong to no folder, and the climb from a file stops below its root, the
// home folder (`home`) or "/". Groups come largest reclaimable size first,
// each with its suggested keeper. Pure apart from reading the Downloads
// folder for the keeper rule; callable from any thread; reports no progress.
QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots,
                                        const QString &home);
// The same with the current user's home folder.
QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots);
