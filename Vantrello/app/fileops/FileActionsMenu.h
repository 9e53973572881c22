#pragma once

#include <QMenu>
#include <QStringList>

class AppState;
class LibraryStore;

// The context menu of files: the actions for exactly the given paths, in the
// order given (an empty list is allowed and leaves the actions that need a
// file disabled). Open, Show in Finder, Quick Look, Copy Files, Copy Path and
// Move to Trash; tagging, renaming and the other file operations join when
// the file-operations subsystem brings them. Main thread; the store and the
// state must outlive the menu.
class FileActionsMenu : public QMenu
{
    Q_OBJECT

public:
    FileActionsMenu(const QStringList &paths, LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    const QStringList &paths() const { return m_paths; }

    // Shows the files selected in the desktop's file manager.
    static void showInFinder(const QStringList &paths);
    // Shows the shelf when it is hidden. The shelf keeps no list of files
    // yet: the files join it when the shelf's list arrives with the desktop
    // integration.
    static void addToShelf(const QStringList &paths);

private:
    QStringList m_paths;
};
