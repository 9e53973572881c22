#pragma once

#include "Vantrello/app/shell/DeepLinkQueue.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class AppState;
class HotKey;
class LibraryStore;
class MainWindow;
class ToolkitWarmUp;
class UndoHistory;

// AppDelegate: Qt has no application delegate, so this object plays its part.
//
// The running program around the main window: the launch sequence, the
// links and reopen requests of later launches, the weekly reminder's click
// and the global hot key. Lives for the whole run, on the main thread.
//
// The program keeps running when its last window closes; it ends only
// through File ▸ Quit (or a signal).
class Application : public QObject
{
    Q_OBJECT

public:
    // `store` and `app` must outlive the object.
    Application(LibraryStore &store, AppState &app, QObject *parent = nullptr);
    ~Application() override;

    // In this order: the reminder's click is connected, operations that an
    // earlier run left half done are settled in the background (moves that
    // could not be finished are shown in the error alert), the folder watcher
    // starts, the first refresh is started, the hot key Ctrl+Shift+Space is
    // registered, the update check is set for 8 s after launch and every
    // 6 hours, its alerts shown as message boxes; the intents are offered
    // on the session bus; the tray icon appears where the desktop has a
    // tray; then the first
    // main window is shown, on the home page, with the onboarding sheet
    // over it until it was finished once. Every
    // main window gets the menu commands and the undo history's notice.
    // The first window comes after the call returns, in turns of the event
    // loop of its own (made, then shown), so that no one step of the
    // start-up holds the thread long.
    void start();

    // The arguments of a launch (this one's, or a later one's handed over):
    // each is a link for the deep-link router, queued and handled a few per
    // turn of the event loop (DeepLinkQueue); none means "reopen", at once.
    void handleArguments(const QStringList &arguments);
    // The links still waiting for the router.
    const DeepLinkQueue &links() const { return m_links; }

    // Reopening with no visible main window opens one; with one visible it
    // is only brought forward, as activating the program does.
    void reopenMainWindowIfNeeded();
    // The weekly reminder was clicked: no search, the clean-up page, the
    // main window forward.
    void openCleanupFromNotification();
    // Hides the quick-search panel when it is visible, else shows it.
    void toggleQuickSearchPanel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Offers the intents on the session bus.
    void publishIntents();
    // Shows the window start() made, with what waits for it, unless it is
    // not made yet or shown already.
    void showFirstWindow();

    LibraryStore &m_store;
    AppState &m_app;
    // Started first, as the window built next loads the same; gone with the
    // application, before the GUI it loads into.
    std::unique_ptr<ToolkitWarmUp> m_warmUp;
    std::unique_ptr<UndoHistory> m_undoHistory;
    std::unique_ptr<HotKey> m_hotKey;
    QTimer m_updateTimer;
    DeepLinkQueue m_links;
    // The first window between being made and being shown.
    QPointer<MainWindow> m_firstWindow;
};
