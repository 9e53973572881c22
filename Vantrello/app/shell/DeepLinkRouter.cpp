/*
 * Parses a link and dispatches on its host to one action on the shared state, the shelf or the
 * clipboard. Branches that end in the main window change the query, selection or page first, so
 * the window opens on the finished state. The dispatch works only on the targets it is given;
 * programDeepLinkTargets fills them with the running program's objects.
 */
#include "Vantrello/app/shell/DeepLinkRouter.h"

#include "Vantrello/app/desktop/ShelfController.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/Clipboard.h"
#include "Vantrello/platform/Notifications.h"
#include "Vantrello/search/TextExtractor.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// Bringing the program forward is what opening the main window does here;
// without an installed action nothing shows, and the state set before
// waits for the window.
void openMainWindow(AppState &app)
{
    // A copy: the action may install a new one while it runs.
    if (const std::function<void()> open = app.openMainWindow())
        open();
}

QStringList cleanPaths(const QStringList &paths)
{
    QStringList clean;
    for (const QString &path : paths) {
        // A path that cleanLinkPath turns down is skipped silently, so the result can be shorter
        // than the input or empty; the others keep their order.
        if (std::optional<QString> cleaned = cleanLinkPath(path))
            clean.append(*cleaned);
    }
    return clean;
}

void reveal(const QStringList &paths, AppState &app, LibraryStore &store)
{
    // Only the first path counts, also when it is unusable.
    const std::optional<QString> path = paths.isEmpty() ? std::nullopt : cleanLinkPath(paths.first());
    if (path) {
        app.setQuery(u'"' + QFileInfo(*path).fileName() + u'"');
        // The query holds only the file name, but the lookup takes the full path. For a path the
        // library lacks, the search text still changes while the selection and inspector stay as
        // they were.
        if (store.item(*path)) {
            app.setSelection({*path});
            app.setShowInspector(true);
        }
    }
    openMainWindow(app);
}

void shelve(const QStringList &paths, ShelfStore &shelf, ShelfController &panel)
{
    shelf.add(cleanPaths(paths));
    // Reached even when no path was usable: the panel then opens with nothing added.
    if (!panel.panel() || !panel.panel()->isVisible())
        panel.show();
}

} // namespace

void handleDeepLink(const QString &url, const DeepLinkTargets &targets)
{
    const std::optional<DeepLink> link = parseDeepLink(url);
    if (!link)
        return;
    AppState &app = targets.app;
    if (link->host == u"reveal") {
        reveal(link->paths, app, targets.store);
    } else if (link->host == u"copytext") {
        copyTextFromLink(link->paths, targets.copyText);
    } else if (link->host == u"search") {
        app.setQuery(link->query.value_or(QString()));
        openMainWindow(app);
    } else if (link->host == u"cleanup") {
        // Cleared because detailRoute prefers a non-empty query to any sidebar page: left in
        // place, it would show search results instead of Clean Up.
        app.setQuery(QString());
        app.setSidebar(SidebarItem::of(SidebarItem::Kind::cleanup));
        openMainWindow(app);
    } else if (link->host == u"shelf") {
        shelve(link->paths, targets.shelf, targets.shelfPanel);
    } else {
        openMainWindow(app);
    }
}

CopyTextFromLink::Services copyTextServices(LibraryStore &store)
{
    CopyTextFromLink::Services copy;
    // This callback and the text one hold the store by reference, so it must outlive the returned
    // services.
    copy.libraryItem = [&store](const QString &path) { return store.item(path); };
    copy.readable = TextExtractor::canExtract;
    copy.text = [&store](const FileItem &item, QObject *context, std::function<void(const QString &)> done) {
        store.textIndex().textOfNamedFile(item, context, std::move(done));
    };
    copy.setClipboard = copyTextToClipboard;
    copy.beep = [] { QApplication::beep(); };
    // A link opens no window: a notification is where the user looks.
    copy.nothingCopied = [] {
        Notifications::shared().show(QStringLiteral("vantrello.copytext"), QStringLiteral("Nothing copied"),
                                     QStringLiteral("Vantrello found no text it can read in the chosen files."));
    };
    return copy;
}

DeepLinkTargets programDeepLinkTargets(AppState &app, LibraryStore &store)
{
    return {app, store, ShelfStore::shared(), ShelfController::shared(), copyTextServices(store)};
}
