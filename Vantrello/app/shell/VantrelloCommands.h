#pragma once

#include <functional>

class AppState;
class Defaults;
class LibraryStore;
class QMainWindow;
class QuickSearchController;
class ShelfController;
class UndoHistory;
class UpdateChecker;

// The panels and the checker that the menu commands drive besides the
// window's state and the library.
struct MenuTargets
{
    QuickSearchController *quickSearch = nullptr;
    ShelfController *shelf = nullptr;
    UpdateChecker *updates = nullptr;
    // Opens the settings window (or brings it forward).
    std::function<void()> openSettings;
    // What Edit ▸ Undo takes back.
    UndoHistory *undo = nullptr;
    // The settings the program reads and writes, whose folder Help ▸ About
    // names; the process-wide ones when none are given.
    Defaults *settings = nullptr;

    // The process-wide controllers, checker and settings; no undo history
    // (the running program's is its Application's).
    static MenuTargets program();
};

// Puts the program's commands into the window's menu bar, as KDE and GNOME
// programs lay them out: "File" (quick search, shelf, rescan, find
// duplicates, clean up, close window, quit), "Edit" (undo, cut, copy,
// paste, select all, rename, move to trash), "View" (grid or list,
// inspector, look, thumbnail size), "Go" (back, the pages), "Settings"
// (configure) and "Help" (check for updates, about). Titles never name a
// key: the menu shows each item's shortcut, and none uses Super/Meta, which
// the desktop keeps for itself. Every item is always enabled.
//
// The Edit items act on the text being edited when the window's focus is in
// a line edit or text edit (Move to Trash then deletes to the start of the
// line), else on the selected files (Undo: on the undo history). A text
// field that handles a key of these items itself does the same as the item
// would.
//
// `app`, `store` and the targets must outlive the window; the menus live as
// long as the window. Main thread only.
void installMenuCommands(QMainWindow *window, AppState &app, LibraryStore &store,
                         const MenuTargets &targets = MenuTargets::program());
