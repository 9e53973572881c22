#pragma once

#include "Vantrello/app/fileops/FileActionsMenu.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

class AppState;
class FileSelection;
class LibraryStore;

// The context menu of a file tile (and of the collection view's rows): the
// file actions for the whole selection when it holds the clicked file, else
// for that file alone; opening it leaves the selection as it is.
//
// Besides closing with the page that opened it, it closes when a new
// snapshot no longer holds one of its files: its actions then act only on
// files that are still what the user saw. Main thread; the store and the
// state must outlive it.
class TileContextMenu : public FileActionsMenu
{
    Q_OBJECT

public:
    // The files a tile's menu acts on, in the selection's order.
    static QStringList filesFor(const QString &path, const FileSelection &selection);

    // Opens the menu for `paths` at `globalPos` and returns at once.
    static QPointer<TileContextMenu> open(const QStringList &paths, LibraryStore &store, AppState &app,
                                          QWidget *page, const QPoint &globalPos);

private:
    TileContextMenu(const QStringList &paths, LibraryStore &store, AppState &app, QWidget *page);

    void recheckFiles();

    LibraryStore &m_store;
};
