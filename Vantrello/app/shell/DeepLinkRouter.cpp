#include "Vantrello/app/shell/DeepLinkRouter.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFileInfo>

namespace {

void openMainWindow(AppState &app)
{
    if (app.openMainWindow())
        app.openMainWindow()();
}

void reveal(const QStringList &paths, AppState &app, LibraryStore &store)
{
    for (const QString &path : paths) {
        // Only a file the library lists is shown; the lookup is by exact
        // path, so a path spelled another way (relative, with "..") matches
        // nothing. The file must still be there: the library may be older
        // than the link.
        if (!store.item(path) || !QFileInfo::exists(path))
            continue;
        app.reveal(path);
        return;
    }
}

} // namespace

void handleDeepLink(const QString &url, AppState &app, LibraryStore &store)
{
    const std::optional<DeepLink> link = parseDeepLink(url);
    if (!link)
        return;
    if (link->host == u"search") {
        app.setQuery(link->query);
        openMainWindow(app);
    } else if (link->host == u"cleanup") {
        app.setQuery(QString());
        app.setSidebar(SidebarItem::of(SidebarItem::Kind::cleanup));
        openMainWindow(app);
    } else if (link->host == u"reveal") {
        reveal(link->paths, app, store);
    } else if (link->host == u"copytext" || link->host == u"shelf") {
        // Copying the named files' text and parking them on the shelf come
        // with the shelf and the text-copy service; until then these links
        // are accepted and do nothing, rather than open the main window as
        // an unknown action would.
    } else {
        openMainWindow(app);
    }
}

void handleDeepLink(const QString &url)
{
    handleDeepLink(url, AppState::shared(), LibraryStore::shared());
}
