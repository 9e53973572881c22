#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// The freedesktop recently-used list ($XDG_DATA_HOME/recently-used.xbel,
// normally ~/.local/share/recently-used.xbel) as it was read at one moment:
// for each local file it names, the latest "visited" or "modified" time of
// its bookmarks. A scan takes one and asks it for every record, so the list
// is looked at once per scan, not once per file. Cheap to copy; safe to
// read from any thread.
class RecentlyUsed
{
public:
    // The list as it is now. It is parsed again only when the file changed
    // (its path, inode, size or modification time); a list that is missing,
    // unreadable or malformed names no file. Safe to call from any thread.
    static RecentlyUsed current();

    // The date `path` was last used; absent when the list does not name it.
    std::optional<QDateTime> dateOf(const QString &path) const;

private:
    std::shared_ptr<const QHash<QString, QDateTime>> m_dates;
};
