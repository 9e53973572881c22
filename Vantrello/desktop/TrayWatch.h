#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

class QDBusServiceWatcher;
class StatusNotifierWatcherInterface;

// Tells when the desktop has a system tray, also one that comes after the
// program: at login the program may well start before the panel does.
//
// Two kinds of tray count. A StatusNotifier host: the StatusNotifierWatcher
// on `bus` says one is registered; its arrival on the bus and its
// StatusNotifierHostRegistered signal are followed, and its answers are
// awaited without blocking. An XEmbed tray on X11: the owner of the
// _NET_SYSTEM_TRAY_S0 selection, looked at again every few seconds while no
// tray is known (X11 tells no one of a new owner of a selection it did not
// ask about). Main thread.
class TrayWatch : public QObject
{
    Q_OBJECT

public:
    explicit TrayWatch(const QDBusConnection &bus, QObject *parent = nullptr);
    ~TrayWatch() override;

    // A tray is known; once true it stays true.
    bool trayPresent() const { return m_present; }

Q_SIGNALS:
    // Once, when trayPresent() turns true.
    void trayAppeared();

private:
    void askForHost();
    void checkXEmbed();
    void setPresent();

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_services = nullptr;
    StatusNotifierWatcherInterface *m_watcher = nullptr;
    QTimer m_xembedCheck;
    bool m_present = false;
};
