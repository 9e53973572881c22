#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading the user's files without counting as use: the program's own reads
// (text reading, hashing, thumbnails) must not move a file's access time,
// which the library reads as "last opened". O_NOATIME is allowed only for
// the file's owner (or root); for other files the read goes on without it.

// Whether a symbolic link at the path itself is followed. The duplicate
// finder refuses: a link is not a copy of its target.
enum class FinalLink : quint8 { follow, refuse };

// Opens the file read-only (O_NOATIME where permitted, O_CLOEXEC, never
// blocking on a FIFO; O_NOFOLLOW with FinalLink::refuse). Returns the
// descriptor, or -1 with errno set. The caller closes it.
int openQuietly(const QString &path, FinalLink link = FinalLink::follow);

// Reads up to `size` bytes into `buffer`, retrying interrupted and short
// reads; fewer only at the end of the file. -1 when a read fails.
qint64 readFully(int fd, char *buffer, qint64 size);

// Reads at most `maxBytes` bytes from the start of a regular file; absent
// when it cannot be opened, is not a regular file or the read fails.
std::optional<QByteArray> readFileQuietly(const QString &path, qint64 maxBytes);
