#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The date a file was last used, from the freedesktop recently-used list
// ($XDG_DATA_HOME/recently-used.xbel, normally ~/.local/share/recently-used.xbel):
// the latest "visited" or "modified" time of the bookmark whose href is the
// file's URL. Absent when the list does not name the file or cannot be read.
// The list is parsed once and parsed again only when the file changed (its
// path, size or modification time); safe to call from any thread.
std::optional<QDateTime> recentlyUsedDate(const QString &path);
