#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/platform/FileIdentity.h"

#include <QList>

#include <optional>
#include <vector>

// Which of the library's records are distinct files, for the look-alike and
// folder finders: a record that is a symbolic link is never a duplicate of
// anything, and records that share device and inode (hard links, one folder
// reached through two roots or a bind mount) are one file, of which only the
// first in input order takes part. A record that cannot be examined (gone,
// no permission) still takes part, without an identity: the finder meets it
// as before, and a move to the Trash never passes it.
struct DistinctFiles
{
    std::vector<std::optional<FileIdentity>> identities; // per input record
    std::vector<bool> takesPart;                          // per input record
};

// One statx per record of `items` that `wanted` accepts (others take no
// part), spread over the global thread pool. Blocks; not on the main thread.
template <typename Wanted>
DistinctFiles distinctFiles(const QList<FileItem> &items, Wanted wanted);

// The same with the wanted records flagged, one flag per record.
DistinctFiles distinctFiles(const QList<FileItem> &items, const std::vector<bool> &wanted);

template <typename Wanted>
DistinctFiles distinctFiles(const QList<FileItem> &items, Wanted wanted)
{
    std::vector<bool> flags(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        flags[size_t(i)] = wanted(items.at(i));
    return distinctFiles(items, flags);
}
