/*
 * Builds the settings dialog from its three tabs and connects it to the desktop through a set of
 * replaceable functions, the hooks. The General tab gets all the hooks, the Folders tab only the
 * folder chooser, and the Updates tab none. The reminder logic is static and takes its settings
 * and hooks as arguments, so it can be used without a settings window.
 */
#include "Vantrello/app/desktop/SettingsWindow.h"

#include "Vantrello/app/desktop/SettingsFoldersTab.h"
#include "Vantrello/app/desktop/SettingsGeneralTab.h"
#include "Vantrello/app/desktop/SettingsUpdatesTab.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/desktop/UpdateChecker.h"
#include "Vantrello/platform/Autostart.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/NotificationService.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/store/ProgramServices.h"

#include <QFileDialog>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsWindow::Hooks SettingsWindow::programHooks()
{
    // localModel stays null here, which makes the General tab use the shared model.
    Hooks hooks;
    hooks.chooseFolders = [](QWidget *parent) {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // The native directory dialog picks one folder; Qt's own picks several.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
        // exec() blocks until the dialog closes; a cancel gives an empty list, which callers take
        // as no change.
        if (dialog.exec() != QDialog::Accepted)
            return QStringList();
        return dialog.selectedFiles();
    };
    hooks.askNotifications = &askNotificationService;
    hooks.scheduleReminder = scheduleWeeklyReminder;
    hooks.loginItemEnabled = &isAutostartEnabled;
    hooks.setLoginItem = &setAutostartEnabled;
    return hooks;
}

void SettingsWindow::applyReminderChoice(Defaults &defaults, const Hooks &hooks, QObject *context,
                                         std::function<void(bool blocked)> done)
{
    const QString enabledKey = QStringLiteral("reminderEnabled");
    // When the reminder is off no service is asked, and `done` is called before this function
    // returns.
    if (!defaults.boolValue(enabledKey, false)) {
        hooks.scheduleReminder(); // off: only removes the pending one
        done(false);
        return;
    }
    // The schedule function is copied, so `hooks` may be gone when the answer comes. `defaults` is
    // held by reference and must still exist then.
    hooks.askNotifications(context, [&defaults, schedule = hooks.scheduleReminder, enabledKey, done](bool answers) {
        // Read again: the switch may have moved while the bus answered.
        const bool enabled = defaults.boolValue(enabledKey, false);
        if (answers && enabled)
            schedule();
        // Blocked means still on with no service answering. On with an answer gives false, and so
        // does a switch turned off meanwhile, whatever the answer; nothing is scheduled here in
        // that case.
        done(!answers && enabled);
    });
}

SettingsWindow::SettingsWindow(LibraryStore &store, AppState &app, UpdateChecker &updates, Defaults &defaults,
                               Hooks hooks, QWidget *parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Settings"));
    // `hooks` is copied, not moved, because the Folders tab below still reads from it.
    m_tabs->addTab(new SettingsGeneralTab(store, app, defaults, hooks), symbolIcon(QStringLiteral("gearshape")),
                   QStringLiteral("General"));
    m_tabs->addTab(new SettingsFoldersTab(store, hooks.chooseFolders), symbolIcon(QStringLiteral("folder")),
                   QStringLiteral("Folders"));
    m_tabs->addTab(new SettingsUpdatesTab(updates, defaults), symbolIcon(QStringLiteral("arrow.down.circle")),
                   QStringLiteral("Updates"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    setFixedSize(520, 380);
}

void SettingsWindow::showProgramWindow()
{
    // Becomes null by itself when the window is deleted, so the next call builds a new one instead
    // of using a dangling pointer.
    static QPointer<SettingsWindow> window;
    if (!window) {
        window = new SettingsWindow(LibraryStore::shared(), AppState::shared(), UpdateChecker::shared(),
                                    Defaults::shared());
        // The window has no parent to delete it, so closing it must. Windows built directly
        // through the constructor don't get this.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    // For a window that is already open, show() alone would not bring it in front of others.
    window->raise();
    window->activateWindow();
}
