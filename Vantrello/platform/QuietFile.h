#pragma once

#include "Vantrello/platform/ReadScope.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// Reading the user's files safely and without counting as use.
//
// Only regular files are ever opened for reading: the type is checked on a
// path-only descriptor (O_PATH) before the file is opened, so a FIFO's writer
// is never woken (and then killed by SIGPIPE when we close), a device is
// never opened and nothing blocks. The file opened for reading is the very
// inode that was checked (reopened through /proc/self/fd), non-blocking.
//
// The program's own reads (text reading, hashing, thumbnails) must not move
// a file's access time, which the library reads as "last opened": O_NOATIME
// is used where permitted (the file's owner or root); for other files the
// read goes on without it.

// Whether a symbolic link at the path itself is followed. The duplicate
// finder and the text reader refuse: a link is not a copy of its target, and
// its target may lie anywhere.
enum class FinalLink : quint8 { follow, refuse };

// A descriptor another process handed over (a reader is given the user's
// files already open).
struct HandedDescriptor
{
    int fd = -1;
};

// A regular file opened read-only as above; closed with the object.
// Not copyable; any thread.
class QuietFile
{
public:
    // Opens the file when it is a regular file (a link at the path only with
    // FinalLink::follow) whose real path `scope` admits. On failure isOpen()
    // is false and error() holds the reason (an errno value: EINVAL for what
    // is not a regular file, EACCES for a file outside the scope).
    explicit QuietFile(const QString &path, FinalLink link = FinalLink::follow, const ReadScope &scope = ReadScope());
    // Takes over a handed descriptor when it is a regular file open for
    // reading only; closes it otherwise (isOpen() false, error() EINVAL).
    explicit QuietFile(HandedDescriptor handed);
    ~QuietFile();
    QuietFile(const QuietFile &) = delete;
    QuietFile &operator=(const QuietFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }
    // The file's apparent length when it was opened (st_size), which a sparse
    // file can make far larger than what it occupies on disk.
    qint64 length() const { return m_length; }

    // A QFile over the descriptor, for Qt's readers; the descriptor stays
    // this object's.
    bool openDevice(QFile &file) const;
    // Hands the descriptor over to the caller, who closes it.
    int release();

private:
    int m_fd = -1;
    int m_error = 0;
    qint64 m_length = 0;
};

// A QuietFile's descriptor, for callers that manage it themselves: the
// descriptor, or -1 with errno set. The caller closes it.
int openQuietly(const QString &path, FinalLink link = FinalLink::follow);

// Opens `name` in `folder` (AT_FDCWD: the current folder, or an absolute
// path) with `flags`, without moving its access time where the system lets
// us (O_NOATIME is refused with EPERM for other users' files, which are then
// opened without it). No type check: for callers that check the file
// themselves. -1 with errno on failure.
int openWithoutAccessTime(int folder, const char *name, int flags);

// Reads up to `size` bytes into `buffer`, retrying interrupted and short
// reads; fewer only at the end of the file. -1 when a read fails.
qint64 readFully(int fd, char *buffer, qint64 size);

// Reads at most `maxBytes` bytes from the start of a regular file; absent
// when it cannot be opened, is not a regular file or the read fails.
std::optional<QByteArray> readFileQuietly(const QString &path, qint64 maxBytes);
