#pragma once

#include "Vantrello/platform/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// One entry below a folder as it was on disk during one walk.
struct TreeEntry
{
    QByteArray path;       // relative to the walked folder, components joined by "/"
    FileIdentity identity; // a symbolic link described as itself
    QByteArray linkTarget; // the link's own text; symbolic links only
};

// Everything below one folder on disk.
struct FolderTree
{
    FileIdentity folder;
    std::vector<TreeEntry> entries; // sorted by `path`, plain byte order
};

// Every entry below `folder` at any depth: hidden entries, packages, folders
// and what any scan leaves out included. Symbolic links are never followed,
// neither at `folder` itself nor below it: a link is listed with its text.
// Absent when `folder` or any folder below it cannot be opened or listed to
// its end, or an entry cannot be examined: what cannot be seen cannot be
// vouched for. Blocks (one statx per entry); not on the main thread.
std::optional<FolderTree> listFolderTree(const QString &folder);
