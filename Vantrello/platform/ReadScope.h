#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The folders under which the program may read the contents of the user's
// files: the library's roots. A file counts as inside when its real path
// (every symbolic link resolved) lies in the real path of one of the folders,
// so a link in Downloads to /etc/passwd, or to a folder outside, is outside.
//
// The folders are resolved once, on first use, on whichever thread asks;
// a folder that cannot be resolved (gone, no permission) admits nothing.
// Cheap to copy; copies share the resolution. Thread-safe.
class ReadScope
{
public:
    // No limit: any file may be read (a file the user named, or an index
    // used on its own).
    ReadScope();
    explicit ReadScope(const QStringList &folders);

    bool isLimited() const;
    // Whether the file whose real path is `realPath` (absolute, no "." or
    // ".." parts, no links) may be read.
    bool admits(const QString &realPath) const;

private:
    struct State;
    std::shared_ptr<State> m_state; // null when not limited
};
