#pragma once

#include "Vantrello/platform/FileIdentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/types.h>

// Moves and renames of the user's files that never replace anything, and the
// identity checks that make undo safe. Paths are taken as the file system has
// them (QFile::encodeName); symbolic links are never followed. Thread-safe.

// The path as the file system takes it; absent when it holds a NUL, which
// the system would read as the end of the path (and so act on another one).
std::optional<QByteArray> fileSystemPath(const QString &path);

// Whether anything (a file, a folder, a dangling link) is known to be at the
// path; false when that cannot be found out (the moves below never replace
// anything either way).
bool existsAt(const QString &path);

// The names of every entry of the folder (hidden ones too), in one pass over
// it; absent when the folder cannot be read.
std::optional<QStringList> entryNames(const QString &folder);

enum class MoveStatus {
    moved,
    targetExists, // something is at the target: nothing was changed
    failed,       // nothing was changed; `error` tells errno
    // Across file systems: the target cannot keep the file's own "user."
    // attributes (tags, comments) and the file would lose them; nothing was
    // changed; `error` tells errno.
    attributesNotKept,
    // The move could not be recorded in the operation journal first (the
    // data folder is full or unwritable), and was not begun; `error` tells
    // errno.
    notRecorded,
};

struct MoveResult
{
    MoveStatus status = MoveStatus::failed;
    int error = 0;
};

// Whether the first `length` bytes of two open files are the same (read
// with pread: the files' offsets stay as they are).
bool sameContent(int a, int b, qint64 length);

// Renames within one file system (renameat2 with RENAME_NOREPLACE): an
// existing target is never replaced.
MoveResult renameWithoutReplacing(const QString &from, const QString &to);

// The steps of a move across file systems that a caller may stand in for
// (tests simulate a full disk, or a file put at the source meanwhile).
struct CrossDeviceSteps
{
    // Writes a piece of the copy; ::write when empty.
    std::function<ssize_t(int fd, const void *data, size_t size)> write;
    // Sets one extended attribute of the copy (0, or -1 with errno);
    // ::fsetxattr when empty.
    std::function<int(int fd, const char *name, const void *value, size_t size)> setAttribute;
    // Runs once the copy is in place, just before the source is checked and
    // removed.
    std::function<void()> beforeRemovingSource;
};

// Like renameWithoutReplacing; across file systems a regular file is copied:
// into a new hidden file in the target's folder (O_EXCL), with its data, its
// "user." attributes (tags, download origin), permissions and times, synced
// and checked to be whole, then linked to the target name without replacing
// anything. A target that refuses "user." attributes (ramfs, FAT, many
// network mounts) takes a file whose only ones are download-origin records
// without them, as other file managers do; a file with any other (tags,
// comments) is not moved: attributesNotKept. The source is removed only when its path still names the very
// file that was copied (device, inode, size, modification and change time,
// read from an open descriptor just before it is unlinked); otherwise, and on
// every other failure, the copy is removed and the source stays. Folders and
// links are not copied across file systems (EXDEV). A copy is in the
// operation journal from before its hidden file exists until the move is
// over, so an interrupted one is settled at the next start; when the journal
// cannot be written, nothing is touched and the move fails.
MoveResult moveWithoutReplacing(const QString &from, const QString &to, const CrossDeviceSteps &steps = {});
