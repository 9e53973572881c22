#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class LocalModel;
class AppState;
class Defaults;
class LibraryStore;
class QTabWidget;
class UpdateChecker;

// SettingsView: the settings window, a dialog of three tabs (General,
// Folders, Updates) at a fixed 520 × 380. Each control writes its setting
// the moment it changes, through the object that owns the key: the look and
// thumbnail size through AppState, text reading through the text index, the
// roots through the library store, the rest straight to the settings.
// Main thread only.
class SettingsWindow : public QDialog
{
    Q_OBJECT

public:
    // What the window asks of the desktop; the defaults are the real ones.
    struct Hooks
    {
        // The folders the user picked in an open dialog (folders only,
        // several, prompt "Add"); empty when cancelled.
        std::function<QStringList(QWidget *parent)> chooseFolders;
        // Asks whether a notification service answers; calls back with the
        // answer, on the main thread, perhaps later.
        std::function<void(QObject *context, std::function<void(bool)>)> askNotifications;
        // Schedules the weekly reminder anew from the stored settings (and
        // removes a pending one when it is off).
        std::function<void()> scheduleReminder;
        // Reads and changes the login item; the change gives an error text
        // on failure.
        std::function<bool()> loginItemEnabled;
        std::function<std::optional<QString>(bool)> setLoginItem;
        // The local model whose state the General tab shows; nullptr: the
        // program's (LocalModel::shared()).
        LocalModel *localModel = nullptr;
    };
    static Hooks programHooks();

    // Applies the stored reminder choice: when "reminderEnabled" is on and a
    // notification service answers, schedules the reminder; when it is off,
    // removes the pending one. `done` gets whether notifications are
    // blocked (on, but no service), later, on `context`.
    static void applyReminderChoice(Defaults &defaults, const Hooks &hooks, QObject *context,
                                    std::function<void(bool blocked)> done);

    // All arguments must outlive the window.
    SettingsWindow(LibraryStore &store, AppState &app, UpdateChecker &updates, Defaults &defaults,
                   Hooks hooks = programHooks(), QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }

    // Opens the program's one settings window, or brings it forward.
    static void showProgramWindow();

private:
    QTabWidget *m_tabs = nullptr;
};
