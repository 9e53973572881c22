#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"

#include <QList>
#include <QString>
#include <QStringList>

// Folders that are copies of one another. The library's records propose
// them: folders whose files have the same relative paths with the same sizes
// (at least 2 files and 100,000 bytes; symbolic links and repeated records
// of one file left out). Then the disk decides: only those folders stay
// together whose every entry below (hidden entries, skipped folders and
// packages included) agrees by relative path, type and contents (files by
// the exact-copy finder's digests, links by their text), sharing no file
// (hard links and a folder reached twice are no copies). Of a proposed set,
// folders that differ leave, or form a group of their own when they agree
// with one another. Only files below proposed folders are read, each at most
// once. Each group records everything each folder held when it was compared,
// the folder itself first (`FolderGroup::found`). Nested copies inside a
// reported pair are not reported again unless two of them share a parent.
//
// `roots` are the library's root folders: files lying directly in a root
// belong to no folder, and the climb from a file stops below its root, the
// home folder (`home`) or "/". Groups come largest reclaimable size first,
// each with its suggested keeper. Reads the Downloads folder for the keeper
// rule; callable from any thread but the main one (it reads files).
// Progress: the share of the listing and reading done, in increasing order,
// then 1.0; `progress` may be empty.
QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots,
                                        const QString &home, const ProgressReport &progress = {});
// The same with the current user's home folder.
QList<FolderGroup> findDuplicateFolders(const QList<FileItem> &items, const QStringList &roots,
                                        const ProgressReport &progress = {});
