/*
 * Filters the records by cheap tests first (category, folder, arrival) and asks the recently-used
 * list only about those left, then sorts them by arrival.
 */
#include "Vantrello/library/NeverOpened.h"

#include "Vantrello/platform/LastUsed.h"
#include "Vantrello/platform/UserFolders.h"

#include <algorithm>

namespace {

// Files younger than this may simply not have been opened yet.
constexpr qint64 kGraceSeconds = 172'800;

QDateTime arrivalDate(const FileItem &item)
{
    return item.added().value_or(item.created());
}

} // namespace

QList<FileItem> neverOpenedItems(const QList<FileItem> &items, const QDateTime &now)
{
    const QString desktop = userFolderPath(UserFolder::Desktop);
    // The slash keeps a sibling such as "Desktop2" out. Without a Desktop path the prefix stays
    // empty, and since every path starts with an empty string, onDesktop tests for that first.
    const QString desktopPrefix = desktop.isEmpty() ? QString() : desktop + QLatin1Char('/');
    const QDateTime cutoff = now.addSecs(-kGraceSeconds);
    const RecentlyUsed recentlyUsed = RecentlyUsed::current();

    QList<FileItem> kept;
    for (const FileItem &item : items) {
        if (item.category() == FileCategory::apps)
            continue;
        const bool onDesktop = !desktopPrefix.isEmpty() && item.path().startsWith(desktopPrefix);
        if (!item.isInDownloads() && !onDesktop)
            continue;
        // An arrival exactly at the cutoff is still too young.
        if (!(arrivalDate(item) < cutoff))
            continue;
        if (!recentlyUsed.dateOf(item.path()))
            kept.append(item);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const FileItem &a, const FileItem &b) { return arrivalDate(a) < arrivalDate(b); });
    return kept;
}
