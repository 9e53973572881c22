/*
 * Builds the file actions for a fixed list of paths, then looks those paths up in the store after
 * each snapshot change and closes at the first one missing.
 */
#include "Vantrello/app/library/TileContextMenu.h"

#include "Vantrello/app/shell/FileSelection.h"
#include "Vantrello/store/LibraryStore.h"

QStringList TileContextMenu::filesFor(const QString &path, const FileSelection &selection)
{
    if (selection.selection().contains(path))
        return selection.selectedPaths();
    return {path};
}

QPointer<TileContextMenu> TileContextMenu::open(const QStringList &paths, LibraryStore &store, AppState &app,
                                                 QWidget *page, const QPoint &globalPos)
{
    auto *menu = new TileContextMenu(paths, store, app, page);
    // QMenu's own popup is named explicitly. It does not wait for a choice, so the caller gets a
    // QPointer, which turns null if the menu is deleted.
    menu->QMenu::popup(globalPos);
    return menu;
}

TileContextMenu::TileContextMenu(const QStringList &paths, LibraryStore &store, AppState &app, QWidget *page)
    : FileActionsMenu(paths, store, app, page)
    , m_store(store)
{
    connect(&store, &LibraryStore::snapshotChanged, this, &TileContextMenu::recheckFiles);
}

void TileContextMenu::recheckFiles()
{
    for (const QString &path : paths()) {
        if (!m_store.item(path)) {
            close();
            return;
        }
    }
}
