#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// What an archive says it holds, read through libarchive from its index (a
// zip's central directory, the headers of a tar, rar or 7z) without
// unpacking anything, and whether a folder holds the same files.

// One regular file an archive lists: its path inside the archive (relative,
// with "." parts and doubled slashes left out) and its size in bytes.
struct ArchiveFile
{
    QString path;
    qint64 size = 0;

    bool operator==(const ArchiveFile &) const = default;
};

// How far one listing may go. A compressed tar has no index: every byte of it
// is decompressed to reach the headers, so a large one runs past these and
// counts as unlistable.
struct ArchiveListingLimits
{
    qsizetype maxEntries = 20'000;
    qint64 maxBytesRead = 256LL * 1024 * 1024;
    std::chrono::milliseconds maxTime{3000};
};

// The regular files the archive at `path` lists, in its order; folders,
// symbolic links and special files are left out, and a hard link counts as a
// file of its target's size. Nothing when it cannot be listed whole within
// `limits`: not a regular file (a symbolic link at the path is refused); not
// a zip, rar, 7z or tar (plain, or compressed with gzip, bzip2, xz or zstd),
// or damaged; an entry whose path is absolute or climbs out with ".."; a
// file whose size the archive does not tell; or more entries, bytes read or
// time than allowed. A file of no bytes lists nothing. Blocking; any thread
// (never the main one: a listing may take the whole time allowed).
std::optional<QList<ArchiveFile>> listArchiveFiles(const QString &path, const ArchiveListingLimits &limits = {});

// Whether the folder at `folder` holds every one of `files` at its relative
// path as a regular file of exactly its size. Neither the folder nor any
// step below it may be a symbolic link: a file is held only where it truly
// lies inside the folder. Blocking; any thread.
bool folderHoldsFiles(const QString &folder, const QList<ArchiveFile> &files);
