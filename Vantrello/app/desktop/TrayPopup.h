#pragma once

#include "Vantrello/app/desktop/TrayPopupRow.h"

#include <QWidget>

#include <functional>

class AppState;
class LibraryStore;
class QLabel;
class QVBoxLayout;

// MenuBarView: the tray icon's popup, 340 wide: "Latest Downloads" with the
// shelf and quick-search buttons, the ten newest downloads (or "Scanning…"
// / "No downloads yet"), the drag hint, and the footer (open the main
// window, the Downloads folder, quit). Follows the store's snapshot and
// scanning state. A frameless popup: a click elsewhere closes it, and so
// does using any of its buttons or rows (before the action runs).
// Main thread only.
class TrayPopup : public QWidget
{
    Q_OBJECT

public:
    // How many downloads are listed at most.
    static constexpr int maximumRows = 10;

    struct Actions
    {
        TrayPopupRow::Actions row;
        std::function<void()> toggleShelf;
        std::function<void()> showQuickSearch;
        // Opens or brings forward the main window and activates the program.
        std::function<void()> openMainWindow;
        std::function<void()> openDownloadsFolder;
        std::function<void()> quit;
    };
    // The program's own: the desktop's opener and file manager, the shared
    // shelf and quick-search panels, a new main window, quitting at once.
    static Actions programActions(LibraryStore &store, AppState &app);

    // `store` and `app` must outlive the popup.
    TrayPopup(LibraryStore &store, AppState &app, Actions actions, QWidget *parent = nullptr);

    QList<TrayPopupRow *> rows() const;
    // "Scanning…", "No downloads yet", or empty while rows are listed.
    QString emptyText() const;
    bool hintShown() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showDownloads();
    // When no action opens the main window yet, installs one.
    void registerOpenMainWindow();

    LibraryStore &m_store;
    AppState &m_app;
    Actions m_actions;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_hint = nullptr;
};
