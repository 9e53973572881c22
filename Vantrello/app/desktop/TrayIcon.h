#pragma once

#include <QObject>
#include <QPointer>

class AppState;
class LibraryStore;
class QSystemTrayIcon;
class TrayPopup;

// The menu-bar extra: the program's icon in the desktop's system tray; a
// click on it shows the popup of latest downloads below (or above) it.
// Where the desktop has no tray nothing is made and nothing fails: the main
// window stays reachable by launching the program again. Main thread only.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    // The tray icon when the desktop has a tray, else nullptr. `store` and
    // `app` must outlive it.
    static TrayIcon *install(LibraryStore &store, AppState &app, QObject *parent);

private:
    TrayIcon(LibraryStore &store, AppState &app, QObject *parent);
    void showPopup();

    LibraryStore &m_store;
    AppState &m_app;
    QSystemTrayIcon *m_icon = nullptr;
    QPointer<TrayPopup> m_popup;
};
