#pragma once

#include "Vantrello/platform/FileIdentity.h"

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <optional>

class AppState;
class LibraryStore;

// The context menu of files: every file action for exactly the given paths,
// in the caller's order (an empty list is allowed). Its content follows the
// files and the library at the moment it is built: the titles count the
// files, the quick actions offered depend on their kinds, the tags show
// which the files carry.
//
// The menu lives on the heap with no parent and deletes itself when it
// closes, so a list that is rebuilt while it is open (after a scan, a move to
// the Trash, a new page) cannot take it with it; it closes when `owner`
// goes away. The actions that act on the files themselves (open, reveal,
// shelf, share, quick actions, rename, copy files, Trash) act only on those
// that are still the files the menu was built for. Main thread; the store
// and the state must outlive the menu.
class FileActionsMenu : public QMenu
{
    Q_OBJECT

public:
    FileActionsMenu(const QStringList &paths, LibraryStore &store, AppState &app, QWidget *owner = nullptr);

    // Makes the menu for `paths` and shows it at `globalPos`; returns at once.
    static QPointer<FileActionsMenu> popupFor(const QStringList &paths, LibraryStore &store, AppState &app,
                                              QWidget *owner, const QPoint &globalPos);

    const QStringList &paths() const { return m_paths; }

    // The longest sides offered by "Resize", in pixels, in menu order.
    static const QList<int> &resizeSizes();
    // The tag names the menu always offers, in menu order.
    static const QStringList &standardTags();

    // Shows the files selected in the desktop's file manager.
    static void showInFinder(const QStringList &paths);
    // Shows the shelf when it is hidden; a visible shelf stays where it is.
    static void addToShelf(const QStringList &paths);

private:
    // The menu's paths that still name the files found when it was built.
    QStringList presentFiles() const;
    void addShareMenu();
    void addQuickActionsMenu();
    void addTagsMenu();
    void moveToTrash();

    QStringList m_paths;
    QHash<QString, std::optional<FileIdentity>> m_identities;
    LibraryStore &m_store;
    AppState &m_app;
};
