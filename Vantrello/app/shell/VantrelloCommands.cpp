#include "Vantrello/app/shell/VantrelloCommands.h"

#include "Vantrello/app/desktop/SettingsWindow.h"
#include "Vantrello/app/desktop/ShelfController.h"
#include "Vantrello/app/search/QuickSearchController.h"
#include "Vantrello/app/shell/AboutDialog.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/app/shell/SearchField.h"
#include "Vantrello/app/shell/Shortcuts.h"
#include "Vantrello/app/shell/SidebarModel.h"
#include "Vantrello/desktop/UpdateChecker.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/store/UndoHistory.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

constexpr double kTileStep = 20;
constexpr double kSmallestTile = 90;
constexpr double kLargestTile = 260;

enum class TextAction { undo, cut, copy, paste, selectAll, deleteToLineStart };

template <typename Edit>
void deleteToLineStart(Edit *edit)
{
    if (edit->isReadOnly())
        return;
    if (!edit->textCursor().hasSelection())
        edit->moveCursor(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
    edit->textCursor().removeSelectedText();
}

void deleteToLineStart(QLineEdit *edit)
{
    if (edit->isReadOnly())
        return;
    if (!edit->hasSelectedText())
        edit->home(true);
    edit->del();
}

template <typename Edit>
void perform(Edit *edit, TextAction action)
{
    switch (action) {
    case TextAction::undo:
        edit->undo();
        break;
    case TextAction::cut:
        edit->cut();
        break;
    case TextAction::copy:
        edit->copy();
        break;
    case TextAction::paste:
        // A search field cuts a text too long for it before taking it in.
        if (auto *search = qobject_cast<SearchField *>(edit))
            search->pasteWithinLimit();
        else
            edit->paste();
        break;
    case TextAction::selectAll:
        edit->selectAll();
        break;
    case TextAction::deleteToLineStart:
        deleteToLineStart(edit);
        break;
    }
}

// Text counts as being edited when the keyboard focus is in a text field or
// text view; the test is made when the item is chosen. Then the action goes
// to that field and true is returned.
bool sendToEditedText(TextAction action)
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        perform(line, action);
    else if (auto *text = qobject_cast<QTextEdit *>(focus))
        perform(text, action);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        perform(plain, action);
    else
        return false;
    return true;
}

QAction *addItem(QMenu *menu, const QString &title, const QList<QKeySequence> &shortcuts,
                 std::function<void()> action)
{
    QAction *item = menu->addAction(title);
    item->setShortcuts(shortcuts);
    QObject::connect(item, &QAction::triggered, menu, std::move(action));
    return item;
}

QString inspectorTitle(bool shown)
{
    return shown ? QStringLiteral("Hide Inspector") : QStringLiteral("Show Inspector");
}

QStringList selectedPaths(const AppState &app)
{
    return app.fileSelection().selectedPaths();
}

} // namespace

MenuTargets MenuTargets::program()
{
    return {&QuickSearchController::shared(), &ShelfController::shared(), &UpdateChecker::shared(),
            &SettingsWindow::showProgramWindow, nullptr, &Defaults::shared()};
}

namespace {

void addFileMenu(QMenuBar *bar, QMainWindow *window, AppState &app, LibraryStore &store, const MenuTargets &targets)
{
    const QPointer<QuickSearchController> quickSearch = targets.quickSearch;
    const QPointer<ShelfController> shelf = targets.shelf;
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    // The global hot key; inside the window (or where it could not be
    // taken) the item's own shortcut toggles the panel the same way.
    addItem(file, QStringLiteral("Quick Search"), {QKeySequence(quickSearchKey)}, [quickSearch] {
        if (quickSearch)
            quickSearch->toggle();
    });
    addItem(file, QStringLiteral("Show Shelf"), {QKeySequence(shelfKey)}, [shelf] {
        if (shelf)
            shelf->toggle();
    });
    addItem(file, QStringLiteral("Rescan Library"), {QKeySequence(Qt::CTRL | Qt::Key_R)}, [&store] {
        QTimer::singleShot(0, &store, [&store] { store.refresh(); });
    });
    file->addSeparator();
    addItem(file, QStringLiteral("Find Duplicates…"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)}, [&app] {
        app.setQuery(QString());
        app.setSidebar(SidebarItem::of(SidebarItem::Kind::duplicates));
    });
    addItem(file, QStringLiteral("Clean Up…"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)}, [&app] {
        app.setQuery(QString());
        app.setSidebar(SidebarItem::of(SidebarItem::Kind::cleanup));
    });
    file->addSeparator();
    addItem(file, QStringLiteral("Close Window"), {QKeySequence(Qt::CTRL | Qt::Key_W)}, [window] { window->close(); });
    addItem(file, QStringLiteral("Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, &quitVantrello);
}

void addEditMenu(QMenuBar *bar, AppState &app, LibraryStore &store, const MenuTargets &targets)
{
    const QPointer<UndoHistory> undo = targets.undo;
    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    addItem(edit, QStringLiteral("Undo"), {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [undo] {
        if (!sendToEditedText(TextAction::undo) && undo)
            undo->undo();
    });
    edit->addSeparator();
    addItem(edit, QStringLiteral("Cut"), {QKeySequence(Qt::CTRL | Qt::Key_X)},
            [] { sendToEditedText(TextAction::cut); });
    addItem(edit, QStringLiteral("Copy"), {QKeySequence(Qt::CTRL | Qt::Key_C)}, [&app, &store] {
        if (sendToEditedText(TextAction::copy) || app.selection().isEmpty())
            return;
        store.copyFiles(selectedPaths(app));
    });
    addItem(edit, QStringLiteral("Paste"), {QKeySequence(Qt::CTRL | Qt::Key_V)},
            [] { sendToEditedText(TextAction::paste); });
    addItem(edit, QStringLiteral("Select All"), {QKeySequence(Qt::CTRL | Qt::Key_A)}, [&app] {
        if (sendToEditedText(TextAction::selectAll))
            return;
        // Also when nothing is listed: a page without a file list leaves no
        // visible files, and nothing is selected.
        app.fileSelection().selectAll();
    });
    edit->addSeparator();
    addItem(edit, QStringLiteral("Rename…"), {QKeySequence(Qt::Key_F2)}, [&app, &store] {
        QList<FileItem> items;
        for (const QString &path : selectedPaths(app)) {
            if (const std::optional<FileItem> item = store.item(path))
                items.append(*item);
        }
        if (!items.isEmpty())
            app.setRenameItems(items);
    });
    // Delete as this desktop's file managers have it, and the command key;
    // text fields keep both for their own editing.
    const QList<QKeySequence> trashKeys = {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Backspace)};
    addItem(edit, QStringLiteral("Move to Trash"), trashKeys, [&app, &store] {
        if (sendToEditedText(TextAction::deleteToLineStart) || app.selection().isEmpty())
            return;
        store.moveToTrash(selectedPaths(app));
    });
}

void addViewMenu(QMenuBar *bar, AppState &app)
{
    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    addItem(view, QStringLiteral("Show as Grid"), {QKeySequence(gridKey)},
            [&app] { app.setViewMode(ViewMode::grid); });
    addItem(view, QStringLiteral("Show as List"), {QKeySequence(listKey)},
            [&app] { app.setViewMode(ViewMode::list); });
    QAction *inspector = addItem(view, inspectorTitle(app.showInspector()), {QKeySequence(inspectorKey)},
                                 [&app] { app.setShowInspector(!app.showInspector()); });
    QObject::connect(&app, &AppState::showInspectorChanged, inspector,
                     [inspector, &app] { inspector->setText(inspectorTitle(app.showInspector())); });
    addItem(view, QStringLiteral("Switch Look (Playful / Minimal)"), {QKeySequence(lookKey)},
            [&app] { app.setLook(app.look() == Look::playful ? Look::minimal : Look::playful); });
    // "+" needs Shift on most keyboards; Ctrl+= is the same key without it.
    addItem(view, QStringLiteral("Bigger Thumbnails"),
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            [&app] { app.setTileSize(std::min(app.tileSize() + kTileStep, kLargestTile)); });
    addItem(view, QStringLiteral("Smaller Thumbnails"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
            [&app] { app.setTileSize(std::max(app.tileSize() - kTileStep, kSmallestTile)); });
    view->addSeparator();
}

void addGoMenu(QMenuBar *bar, QMainWindow *window, AppState &app)
{
    QMenu *go = bar->addMenu(QStringLiteral("&Go"));
    // The page shown decides what Back means (a folder page goes up to its
    // parent); pages without a way back ignore it. The keys belong to the
    // shown page's Back button (two owners of one key would cancel each
    // other out): the item only shows them and takes them while the menu
    // is open.
    QAction *back = addItem(go, QStringLiteral("Back"), backKeys(), [window] { clickShownBackButton(window); });
    back->setShortcutContext(Qt::WidgetShortcut);
    go->addSeparator();
    for (const SidebarItem::Kind kind : fixedPages()) {
        const QList<QKeySequence> keys =
            kind == SidebarItem::Kind::home ? QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_Home)}
                                            : QList<QKeySequence>{};
        addItem(go, pageTitle(kind), keys, [&app, kind] { app.setSidebar(SidebarItem::of(kind)); });
    }
}

void addSettingsMenu(QMenuBar *bar, const MenuTargets &targets)
{
    QMenu *settings = bar->addMenu(QStringLiteral("&Settings"));
    // The desktop's own key for it where the platform names one.
    addItem(settings, QStringLiteral("Configure Vantrello…"), QKeySequence::keyBindings(QKeySequence::Preferences),
            [targets] {
                if (targets.openSettings)
                    targets.openSettings();
            });
}

void addHelpMenu(QMenuBar *bar, QMainWindow *window, LibraryStore &store, const MenuTargets &targets)
{
    const QPointer<UpdateChecker> updates = targets.updates;
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    addItem(help, QStringLiteral("Check for Updates…"), {}, [updates] {
        // Like the rescan, the check starts on a later turn of the event
        // loop and the menu returns at once.
        if (updates)
            QTimer::singleShot(0, updates, [updates] { updates->check(true); });
    });
    help->addSeparator();
    const Defaults *settings = targets.settings ? targets.settings : &Defaults::shared();
    addItem(help, QStringLiteral("About Vantrello"), {}, [window, &store, settings] {
        showAboutDialog(window, settings->filePath(), store.textIndex().cacheFilePath());
    });
}

} // namespace

void installMenuCommands(QMainWindow *window, AppState &app, LibraryStore &store, const MenuTargets &targets)
{
    QMenuBar *bar = window->menuBar();
    addFileMenu(bar, window, app, store, targets);
    addEditMenu(bar, app, store, targets);
    addViewMenu(bar, app);
    addGoMenu(bar, window, app);
    addSettingsMenu(bar, targets);
    addHelpMenu(bar, window, store, targets);
}
