#include "Vantrello/app/fileops/FileActionsMenu.h"

#include "Vantrello/app/desktop/ShelfController.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/Clipboard.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/store/LibraryStore.h"

FileActionsMenu::FileActionsMenu(const QStringList &paths, LibraryStore &store, AppState &app, QWidget *parent)
    : QMenu(parent)
    , m_paths(paths)
{
    const bool any = !paths.isEmpty();
    QAction *open = addAction(QStringLiteral("Open"), this, [paths] {
        for (const QString &path : paths)
            openWithDesktop(path);
    });
    QAction *reveal = addAction(QStringLiteral("Show in Finder"), this, [paths] { showInFinder(paths); });
    QAction *preview = addAction(QStringLiteral("Quick Look"), this, [paths, &app] {
        app.setQuickLookURL(paths.first());
    });
    addSeparator();
    QAction *copyFiles = addAction(QStringLiteral("Copy Files"), this, [paths, &store] { store.copyFiles(paths); });
    QAction *copyPath = addAction(QStringLiteral("Copy Path"), this, [paths] {
        copyTextToClipboard(paths.join(QLatin1Char('\n')));
    });
    addSeparator();
    QAction *trash = addAction(QStringLiteral("Move to Trash"), this, [paths, &store] { store.moveToTrash(paths); });
    for (QAction *action : {open, reveal, preview, copyFiles, copyPath, trash})
        action->setEnabled(any);
}

void FileActionsMenu::showInFinder(const QStringList &paths)
{
    showItemsInFileManager(paths);
}

void FileActionsMenu::addToShelf(const QStringList &paths)
{
    ShelfStore::shared().add(paths);
    ShelfController &shelf = ShelfController::shared();
    if (!shelf.panel() || !shelf.panel()->isVisible())
        shelf.show();
}
