#pragma once

#include "Vantrello/app/shell/SheetSlot.h"
#include "Vantrello/library/FileItem.h"

#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>

class AppState;
class DetailRouter;
class LibraryStore;
class MainToolbar;
class QLineEdit;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class SearchField;
class SidebarView;
class UndoHistory;
class UndoNotice;

// ContentView in a QMainWindow: the window and its content are one class here.
//
// The main window (object name "main"): sidebar | detail | inspector in a
// split view, the toolbar with the search field bound to AppState::query,
// the rename sheet while AppState::renameItems is set and the "Something
// went wrong" alert while LibraryStore::lastError is set; above the
// sidebar and pages, once given one, the undo history's notice. Each shows
// whenever it is asked for (see SheetSlot); however the rename sheet goes,
// also with the window, its request ends, and a request made while it was
// open is shown next.
//
// Each time it is shown it installs AppState::openMainWindow: the action
// shows and raises this window, or opens a new one (showNewMainWindow) once
// this one is gone. Every change of AppState::sidebar empties the selection
// and a non-empty query, whoever made it.
//
// Main thread; the store and the state must outlive the window.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(LibraryStore &store, AppState &app, QWidget *parent = nullptr);
    ~MainWindow() override;

    void focusSearchField();
    // Shows the history's notice above the sidebar and pages (once; later
    // calls do nothing).
    void showUndoNotices(UndoHistory &history);
    // Null until showUndoNotices.
    UndoNotice *undoNotice() const { return m_undoNotice; }

    SidebarView *sidebar() const { return m_sidebar; }
    DetailRouter *router() const { return m_router; }
    MainToolbar *toolbar() const { return m_toolbar; }
    QLineEdit *searchField() const;
    QWidget *inspector() const { return m_inspector; }
    // The open rename sheet and alert; null while not presented.
    QDialog *renameSheet() const { return m_renameSheet.sheet(); }
    QMessageBox *alert() const { return qobject_cast<QMessageBox *>(m_alert.sheet()); }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The toolbar with the search field.
    QToolBar *makeToolbar();
    // Sidebar | detail | inspector in a split view, under the undo notice's row.
    QWidget *makeContent();
    // The query follows the field and the field the query; Return goes into
    // the results; a new destination starts without selection or query.
    void followSearchField();
    // The rename sheet and the error alert follow their requests.
    void followSheets();
    // Renamed files become the selection of this window.
    void selectRenamedFiles();
    void installOpenAction();
    void updateInspector();
    void updateRenameSheet();
    void updateAlert();
    void updateLook();

    LibraryStore &m_store;
    AppState &m_app;
    MainToolbar *m_toolbar = nullptr;
    SearchField *m_searchField = nullptr;
    QSplitter *m_splitter = nullptr;
    QVBoxLayout *m_content = nullptr;
    UndoNotice *m_undoNotice = nullptr;
    SidebarView *m_sidebar = nullptr;
    DetailRouter *m_router = nullptr;
    QWidget *m_inspector = nullptr;
    SheetSlot m_renameSheet;
    QList<FileItem> m_renameShown; // the request the open rename sheet shows
    SheetSlot m_alert;
};

// Makes a new main window that deletes itself when closed, shows it and
// returns it. The one way the program opens a main window.
MainWindow *showNewMainWindow(LibraryStore &store, AppState &app);
