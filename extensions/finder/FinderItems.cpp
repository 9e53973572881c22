/*
 * Answers from one fixed table which entries a menu shows, which entry an id names and which link
 * an entry opens. A menu is built from finderMenu; on activation, the stored id leads through
 * finderEntry and finderPaths to finderLink.
 */
#include "FinderItems.h"

#include "shared/DeepLink.h"

namespace {

const QList<FinderEntry> &allEntries()
{
    // The order is the menu's order, and the first entry is also the one the container menu shows,
    // so "show" must stay first.
    static const QList<FinderEntry> entries = {
        {QStringLiteral("show"), QStringLiteral("Show in Vantrello"), QStringLiteral("reveal"), true,
         QStringLiteral("square.stack.3d.down.right"), QStringLiteral("go-jump")},
        {QStringLiteral("copytext"), QStringLiteral("Copy Text with Vantrello"), QStringLiteral("copytext"), false,
         QStringLiteral("text.viewfinder"), QStringLiteral("edit-copy")},
        {QStringLiteral("shelf"), QStringLiteral("Add to Vantrello Shelf"), QStringLiteral("shelf"), false,
         QStringLiteral("tray.full"), QStringLiteral("mail-folder-inbox")},
    };
    return entries;
}

} // namespace

QList<FinderEntry> finderMenu(FinderMenuKind kind)
{
    switch (kind) {
    case FinderMenuKind::selectedItems:
        return allEntries();
    case FinderMenuKind::container:
        return {allEntries().first()};
    }
    return {};
}

QString finderItemName(FinderMenuKind kind, const FinderEntry &entry)
{
    // Indexed by the enum's value, so the names must keep the order of FinderMenuKind: container
    // is 1 and gives "VantrelloFinder::background::show".
    static const char *const menus[] = {"selected", "background"};
    return QStringLiteral("VantrelloFinder::%1::%2").arg(QLatin1String(menus[int(kind)]), entry.id);
}

std::optional<FinderEntry> finderEntry(const QString &id)
{
    for (const FinderEntry &entry : allEntries()) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

QList<QByteArray> finderPaths(const QList<QByteArray> &selected, const std::optional<QByteArray> &targeted)
{
    if (!selected.isEmpty())
        return selected;
    if (targeted)
        return {*targeted};
    return {};
}

std::optional<QUrl> finderLink(const FinderEntry &entry, const QList<QByteArray> &paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    // With paths a and b, "show" links to a alone, while "shelf" links to both.
    return deepLink(entry.action, entry.firstPathOnly ? paths.mid(0, 1) : paths);
}
