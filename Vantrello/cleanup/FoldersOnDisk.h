#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"
#include "Vantrello/platform/FolderTree.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// One folder as it is on disk: what tells a copy of a folder from a folder
// whose library records merely agree with it.
struct FolderOnDisk
{
    std::optional<FolderTree> tree; // absent when it could not be listed completely
    // A digest of the whole tree: every entry's relative path, type and
    // contents (the content class of a file, the text of a link). Empty when
    // some entry cannot be compared: a device, socket or pipe, or a file that
    // could not be read as listed.
    QByteArray fingerprint;
    QSet<std::pair<quint64, quint64>> files; // device and inode of the folder and of everything below
};

// Lists each of `folders` completely and reads the regular files below them
// by the exact-copy finder's passes (each file once, and only where another
// file of the same length is below one of `folders`); then each folder gets
// its fingerprint. Fingerprints compare only within one call. Progress: 0.05
// once the folders are listed, then the reading's share of the rest, without
// a final 1.0; `progress` may be empty. Blocks; not on the main thread.
std::vector<FolderOnDisk> foldersOnDisk(const std::vector<QString> &folders, const ProgressReport &progress);

// The path of an entry of a folder's tree.
QString pathBelow(const QString &folder, const QByteArray &relative);
