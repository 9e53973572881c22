#pragma once

#include "Vantrello/platform/FileIdentity.h"

#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

// Moves and renames of the user's files that never replace anything, and the
// identity checks that make undo safe. Paths are taken as the file system has
// them (QFile::encodeName); symbolic links are never followed. Thread-safe.

// Whether anything (a file, a folder, a dangling link) is known to be at the
// path; false when that cannot be found out (the moves below never replace
// anything either way).
bool existsAt(const QString &path);

enum class MoveStatus {
    moved,
    targetExists, // something is at the target: nothing was changed
    failed,       // nothing was changed; `error` tells errno
};

struct MoveResult
{
    MoveStatus status = MoveStatus::failed;
    int error = 0;
};

// Renames within one file system (renameat2 with RENAME_NOREPLACE): an
// existing target is never replaced.
MoveResult renameWithoutReplacing(const QString &from, const QString &to);

// Like renameWithoutReplacing, and across file systems a regular file is
// copied to a new file created with O_EXCL, checked to be whole, and only
// then the source is removed. A failed copy removes only its own output.
// Folders and links are not copied across file systems (EXDEV).
MoveResult moveWithoutReplacing(const QString &from, const QString &to);

// The writing step of the copy, replaceable to simulate a full disk; the
// default is ::write.
using WriteFunction = std::function<ssize_t(int fd, const void *data, size_t size)>;

// Copies the regular file `from` to a new file `to` (O_EXCL: never an
// existing one) with its mode and times, and checks the copy: same size, and
// for files of up to 4 MiB the same bytes. On any failure the new file is
// removed and the source is untouched.
MoveResult copyFileExclusively(const QString &from, const QString &to, const WriteFunction &write = {});
