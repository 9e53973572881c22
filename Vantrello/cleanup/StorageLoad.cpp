/*
 * Gathers the storage page's figures, the folder totals from the given items and the size over
 * time from the history file, and holds two small helpers for showing them.
 */
#include "Vantrello/cleanup/StorageLoad.h"

#include "Vantrello/platform/Format.h"

#include <QSet>

StorageFigures loadStorageFigures(const QList<FileItem> &items, const QStringList &roots, int days,
                                  const QDateTime &now, const QString &historyPath)
{
    // Days are spans of 86,400 seconds, not calendar days; the count is widened first because an
    // int product would overflow from 24,856 days on.
    const QDateTime cutoff = now.addSecs(-qint64(days) * 86'400);
    QList<FileItem> recent;
    for (const FileItem &item : items) {
        const QDateTime added = item.added().value_or(item.created());
        if (added >= cutoff)
            recent.append(item);
    }
    StorageFigures figures;
    figures.growth = folderUsage(recent, roots);
    figures.biggest = folderUsage(items, roots);
    figures.history = rootHistory(loadStorageHistory(historyPath), roots);
    return figures;
}

QString shortFolderPath(const QString &path)
{
    QString shown = abbreviateHome(path);
    if (shown.startsWith(QLatin1String("~/")))
        shown.remove(0, 2);
    return shown;
}

bool spansSeveralDays(const QList<RootPoint> &points)
{
    QSet<QDate> days;
    for (const RootPoint &point : points) {
        // Points at 23:30 and 00:30 local time make two days, while the points of several roots in
        // one sample make one.
        days.insert(point.date.toLocalTime().date());
        if (days.size() > 1)
            return true;
    }
    return false;
}
