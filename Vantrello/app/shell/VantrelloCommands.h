#pragma once

#include <functional>

class AppState;
class LibraryStore;
class QMainWindow;
class QuickSearchController;
class ShelfController;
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

    // The process-wide controllers and checker.
    static MenuTargets program();
};

// Puts the program's commands into the window's menu bar: "Vantrello"
// (Settings…, Check for Updates…, Quit), "File" (quick search, shelf, rescan, find
// duplicates, clean up), "Edit" (cut, copy, paste, select all, move to
// trash) and "View" (grid or list, inspector, look, thumbnail size), with
// their shortcuts (⌘ is Ctrl, ⌃ is Meta). Every item is always enabled.
//
// The Edit items act on the text being edited when the window's focus is in
// a line edit or text edit (Move to Trash then deletes to the start of the
// line), else on the selected files. A text field that handles a key of
// these items itself does the same as the item would.
//
// `app`, `store` and the targets must outlive the window; the menus live as
// long as the window. Main thread only.
void installMenuCommands(QMainWindow *window, AppState &app, LibraryStore &store,
                         const MenuTargets &targets = MenuTargets::program());
