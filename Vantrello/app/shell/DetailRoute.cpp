/*
 * Turns the search text and the sidebar choice into a plain value naming the page, its heading and
 * its argument. A typed query wins over the sidebar, and home is the fallback. DetailRouter
 * compares this value with its current route and leaves the page alone when they are equal, so a
 * difference that needs another page must show in one of the four fields.
 */
#include "Vantrello/app/shell/DetailRoute.h"

#include "Vantrello/app/library/FolderNames.h"
#include "Vantrello/app/shell/Destinations.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/search/QueryText.h"

namespace {

DetailRoute route(DetailRoute::Page page, const QString &title, const QString &subtitle = QString(),
                  const QString &argument = QString())
{
    return DetailRoute{page, title, subtitle, argument};
}

} // namespace

DetailRoute detailRoute(const QString &query, const std::optional<SidebarItem> &sidebar)
{
    using Page = DetailRoute::Page;
    using Kind = SidebarItem::Kind;
    const QString trimmed = trimmedQuery(query);
    // The trimmed text is used throughout, so "cat" and "cat " give equal routes and a trailing
    // space changes nothing on screen.
    if (!trimmed.isEmpty())
        return route(Page::searchResults, QStringLiteral("Search Results"), trimmed, trimmed);

    const SidebarItem item = sidebar.value_or(SidebarItem::of(Kind::home));
    switch (item.kind) {
    case Kind::home:
        break;
    case Kind::ask:
        return route(Page::ask, QStringLiteral("Ask Vantrello"));
    case Kind::recents:
        return route(Page::fileBrowser, QStringLiteral("Recents"), QStringLiteral("Recently added or changed"));
    case Kind::sources:
        return route(Page::sources, QStringLiteral("Downloaded From"));
    case Kind::duplicates:
        return route(Page::duplicates, QStringLiteral("Duplicates"));
    case Kind::cleanup:
        return route(Page::cleanup, QStringLiteral("Clean Up"));
    case Kind::large:
        return route(Page::fileBrowser, QStringLiteral("Large Files"), QStringLiteral("Files over 250 MB"));
    case Kind::screenshots:
        return route(Page::fileBrowser, QStringLiteral("Screenshots"), QStringLiteral("Text inside them is searchable"));
    case Kind::neverOpened:
        return route(Page::neverOpened, QStringLiteral("Never Opened"));
    case Kind::autoSort:
        return route(Page::autoSort, QStringLiteral("Auto-Sort"));
    case Kind::storage:
        return route(Page::storage, QStringLiteral("Storage"));
    case Kind::category:
        // No argument is set: DetailRouter takes the files from the sidebar item itself, and the
        // title is what tells two categories apart.
        return route(Page::fileBrowser, categoryTitle(item.category));
    case Kind::collection:
        return route(Page::fileBrowser, collectionTitle(item.collection), collectionSubtitle(item.collection));
    case Kind::tag:
        return route(Page::fileBrowser, item.text, QStringLiteral("Tagged in %1").arg(fileManagerName()));
    case Kind::location:
        // The full path is the argument because two folders in different places can share a
        // display name.
        return route(Page::location, folderDisplayName(item.text), abbreviateHome(item.text), item.text);
    case Kind::saved:
        // Shares its page with typed searches; DetailRouter tells them apart by the typed query
        // being empty.
        return route(Page::searchResults, item.saved.name, item.saved.query, item.saved.query);
    }
    return route(Page::home, QStringLiteral("Home"));
}
