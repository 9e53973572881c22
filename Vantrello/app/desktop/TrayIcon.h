#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class AppState;
class LibraryStore;
class QMenu;
class QSystemTrayIcon;
class TrayPopup;
class TrayWatch;

// The program's icon in the desktop's system tray; a click on it shows the
// popup of latest downloads beside it, a right click the context menu
// (Open Vantrello, Quick Search, Shelf, Quit). The icon appears as soon
// as `watch` knows of a tray, at once or once a tray starts after the
// program (at login the program may start before the panel); until then
// nothing shows and the main window stays reachable by launching the
// program again. Main thread only.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    // The tray icon over a watch of the session bus and the X11 display.
    // `store` and `app` must outlive it.
    static TrayIcon *install(LibraryStore &store, AppState &app, QObject *parent);

    // Takes ownership of `watch`.
    TrayIcon(LibraryStore &store, AppState &app, TrayWatch *watch, QObject *parent);
    ~TrayIcon() override;

    // The icon in the tray; null while there is no tray.
    QSystemTrayIcon *trayIcon() const { return m_icon; }

private:
    void showIcon();
    void showPopup();

    LibraryStore &m_store;
    AppState &m_app;
    QSystemTrayIcon *m_icon = nullptr;
    // A menu has no parent object to die with.
    std::unique_ptr<QMenu> m_menu;
    QPointer<TrayPopup> m_popup;
};
