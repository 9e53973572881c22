#pragma once

#include <QByteArray>
#include <QString>

// The program's own data files (caches, histories, settings). They can hold
// text read from private papers, so files are created 0600 and our folders
// 0700.

// The "Vantrello" folder under the user's data folder (normally
// ~/.local/share/Vantrello); not created here.
QString dataFolderPath();

// Replaces the file with `contents` atomically: readers see the old file or
// the new one, never a part. Creates the file's folder (mode 0700) when it is
// missing. A short write (a full disk, a size limit) leaves the old file and
// returns false, with the system's error number in `error` when given.
bool writeFileAtomically(const QString &path, const QByteArray &contents, int *error = nullptr);

// Keeps a file that could not be decoded: renames it to "<path>.corrupt" (or
// "<path>.corrupt.1", ".2", … when taken), never replacing another file, so
// the next write cannot overwrite what may still be recovered. True when the
// file was set aside or no longer exists.
bool keepAside(const QString &path);
