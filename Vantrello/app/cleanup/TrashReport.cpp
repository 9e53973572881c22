#include "Vantrello/app/cleanup/TrashReport.h"

#include "Vantrello/platform/UserFolders.h"
#include "Vantrello/store/LibraryStore.h"

namespace {
// Beyond this many the list ends in a count: an alert is no place for pages.
constexpr int listedAtMost = 12;
} // namespace

QSet<QString> moveToTrashReporting(LibraryStore &store, const QStringList &paths)
{
    QSet<QString> trashed;
    const QMetaObject::Connection listen =
        QObject::connect(&store, &LibraryStore::filesTrashed, &store, [&trashed](const QSet<QString> &went) {
            trashed.unite(went);
        });
    store.moveToTrash(paths);
    QObject::disconnect(listen);

    QStringList stayed;
    for (const QString &path : paths) {
        if (!trashed.contains(path) && !stayed.contains(path))
            stayed.append(path);
    }
    if (stayed.isEmpty() || store.lastError().isNull())
        return trashed;
    QStringList lines;
    for (const QString &path : std::as_const(stayed).first(std::min<qsizetype>(stayed.size(), listedAtMost))) {
        QString shown = path;
        lines.append(shown.replace(homePath(), QStringLiteral("~")));
    }
    if (stayed.size() > listedAtMost)
        lines.append(QStringLiteral("and %1 more").arg(stayed.size() - listedAtMost));
    store.setLastError(store.lastError() + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
    return trashed;
}
