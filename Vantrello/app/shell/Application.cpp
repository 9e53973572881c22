#include "Vantrello/app/shell/Application.h"

#include "Vantrello/app/desktop/OnboardingSheet.h"
#include "Vantrello/app/desktop/ShelfController.h"
#include "Vantrello/app/desktop/TrayIcon.h"
#include "Vantrello/app/desktop/UpdateAlertPresenter.h"
#include "Vantrello/app/search/IntentsAdaptor.h"
#include "Vantrello/app/search/QuickSearchController.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/DeepLinkRouter.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/Shortcuts.h"
#include "Vantrello/app/shell/VantrelloCommands.h"
#include "Vantrello/cleanup/WeeklyReminder.h"
#include "Vantrello/desktop/HotKey.h"
#include "Vantrello/desktop/UpdateChecker.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/OperationJournal.h"
#include "Vantrello/platform/QuitSummaries.h"
#include "Vantrello/platform/ToolkitWarmUp.h"
#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/Intents.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/store/ProgramServices.h"
#include "Vantrello/store/UndoHistory.h"

#include <QApplication>
#include <QEvent>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Marks a main window whose menu bar already holds the commands.
constexpr char kMenusInstalled[] = "vantrelloMenusInstalled";

// The first automatic update check waits until the launch has settled.
constexpr auto kFirstUpdateCheck = 8s;
constexpr auto kUpdateCheckInterval = 6h;

QString pathLines(const QStringList &paths)
{
    QStringList shown;
    for (const QString &path : paths)
        shown.append(abbreviateHome(path));
    return shown.join(QLatin1Char('\n'));
}

// What the user is told of moves that an interruption left unfinished and
// that could not be finished safely (both files stay, and they decide), and
// of files found where Vantrello had meant to make a temporary one of its
// own, which it did not make and so never removes.
QString unsettledMessage(const SettleReport &report)
{
    QStringList parts;
    if (!report.unsettled.isEmpty()) {
        parts.append(QStringLiteral("Vantrello was stopped while moving files, and these are now in two places. "
                                    "Check them and keep the one you want:\n")
                     + pathLines(report.unsettled));
    }
    if (!report.leftAlone.isEmpty()) {
        parts.append(QStringLiteral("Vantrello was stopped while working on files. These files are where it "
                                    "meant to put a temporary file, but it didn't make them, so they were left "
                                    "as they are:\n")
                     + pathLines(report.leftAlone));
    }
    return parts.join(QStringLiteral("\n\n"));
}

MainWindow *visibleMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<MainWindow *>(widget);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

Application::Application(LibraryStore &store, AppState &app, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_app(app)
    , m_warmUp(std::make_unique<ToolkitWarmUp>())
    , m_undoHistory(std::make_unique<UndoHistory>(store, AutoSorter::shared(), Renamer::shared()))
    , m_links([this](const QString &link) { handleDeepLink(link, programDeepLinkTargets(m_app, m_store)); })
{
    // Trashed files are gone: a second "Move to Trash" of the same
    // selection would only report them as failures.
    connect(&store, &LibraryStore::filesTrashed, &app, &AppState::forgetFiles);
}

Application::~Application() = default;

void Application::start()
{
    // Panels and the tray keep the program useful without a window.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every main window, also one the reopen action makes after the last
    // was closed, gets the menu commands before it first appears.
    qApp->installEventFilter(this);

    // The click arrives from the notification service; act on a later turn.
    connect(&programReminder(), &WeeklyReminder::clicked, this, &Application::openCleanupFromNotification,
            Qt::QueuedConnection);
    // Operations an earlier run left half done are settled off the main
    // thread; only what could not be settled is shown.
    runInBackground(
        TaskPriority::Utility, this, [] { return settleInterruptedOperations(); },
        [this](const SettleReport &report) {
            const QString unsettled = unsettledMessage(report);
            if (unsettled.isEmpty())
                return;
            // What the last run left undone when it quit may be showing
            // already: both are told.
            const QString shown = m_store.lastError();
            m_store.setLastError(shown.isEmpty() ? unsettled : shown + QStringLiteral("\n\n") + unsettled);
        });
    m_store.startWatching();
    QTimer::singleShot(0, &m_store, [this] { m_store.refresh(); });
    // The language model's state is looked up at once, so that the welcome
    // sheet and the first question find it known.
    LocalModel::shared();
    ShelfController::shared().watchEdgeDrags(Defaults::shared());
    m_hotKey = std::make_unique<HotKey>(quickSearchKey, [this] {
        QMetaObject::invokeMethod(this, &Application::toggleQuickSearchPanel, Qt::QueuedConnection);
    });
    // An alert of an automatic check waits for the welcome sheet, and any
    // other sheet in use, to close.
    UpdateChecker::shared().setAlertPresenter(&presentUpdateAlert, &whenNoSheetIsOpen);
    QTimer::singleShot(kFirstUpdateCheck, this, [] { UpdateChecker::shared().checkIfDue(); });
    m_updateTimer.setInterval(kUpdateCheckInterval);
    connect(&m_updateTimer, &QTimer::timeout, this, [] { UpdateChecker::shared().checkIfDue(); });
    m_updateTimer.start();

    publishIntents();
    TrayIcon::install(m_store, m_app, this);

    // The first window shows home (AppState starts there). Making it, making
    // its first page, and showing it (polishing, laying out, the menus) are
    // turns of their own, and its first paint another: together they held
    // the thread longer than a frame should. It is made once the toolkit's
    // loads are in: made before, it waited for them in the middle of its
    // own turn, on one core for as long as they took.
    const auto makeFirstWindow = [this] {
        m_firstWindow = new MainWindow(m_store, m_app);
        m_firstWindow->setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(0, m_firstWindow, [this] {
            if (m_firstWindow)
                m_firstWindow->router()->makeFirstPage();
            QTimer::singleShot(0, m_firstWindow, [this] { showFirstWindow(); });
        });
    };
    if (m_warmUp->isFinished())
        QTimer::singleShot(0, this, makeFirstWindow);
    else
        connect(m_warmUp.get(), &ToolkitWarmUp::finished, this, makeFirstWindow, Qt::SingleShotConnection);
    // Until then, opening the main window (a link, the tray) means this one:
    // shown at once when made, else it comes anyway.
    m_app.setOpenMainWindow([application = QPointer<Application>(this)] {
        if (application)
            application->showFirstWindow();
    });
}

void Application::showFirstWindow()
{
    MainWindow *window = m_firstWindow.data();
    if (!window)
        return;
    m_firstWindow.clear();
    // Showing it installs its own way to open the main window.
    window->show();
    // What the last run left undone when it quit, told once.
    if (const QStringList summaries = takeQuitSummaries(); !summaries.isEmpty())
        m_store.setLastError(summaries.join(QLatin1Char('\n')));
    // On the first run the onboarding sheet comes over it.
    OnboardingSheet::presentIfNeeded(window, m_store, Defaults::shared());
}

void Application::publishIntents()
{
    LibraryStore &store = m_store;
    Intents::Services services;
    services.items = [&store] { return store.snapshot().items(); };
    services.recentDownloads = [&store] { return store.snapshot().recentDownloads(); };
    services.texts = [&store] { return store.textIndex().texts(); };
    services.labels = [&store] { return store.textIndex().labels(); };
    services.reading = [&store] { return store.isScanning() || !store.lastScan(); };
    auto intents = std::make_unique<Intents>(std::move(services), programAskModel());
    // Without a session bus (or with the name taken) the intents are simply
    // not offered; the window works the same. The intents go after what
    // answers their calls, which ends the thread receiving them first.
    if (QObject *published = IntentsAdaptor::publish(*intents, m_app, QDBusConnection::sessionBus(), this))
        intents.release()->setParent(published);
}

void Application::handleArguments(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        reopenMainWindowIfNeeded();
        return;
    }
    m_links.append(arguments);
}

void Application::reopenMainWindowIfNeeded()
{
    if (MainWindow *window = visibleMainWindow()) {
        window->raise();
        window->activateWindow();
        return;
    }
    if (m_app.openMainWindow())
        m_app.openMainWindow()();
}

void Application::openCleanupFromNotification()
{
    m_app.setQuery(QString());
    m_app.setSidebar(SidebarItem::of(SidebarItem::Kind::cleanup));
    if (m_app.openMainWindow())
        m_app.openMainWindow()();
}

void Application::toggleQuickSearchPanel()
{
    QuickSearchController::shared().toggle();
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *window = qobject_cast<MainWindow *>(watched);
        if (window && !window->property(kMenusInstalled).toBool()) {
            window->setProperty(kMenusInstalled, true);
            MenuTargets targets = MenuTargets::program();
            targets.undo = m_undoHistory.get();
            installMenuCommands(window, m_app, m_store, targets);
            window->showUndoNotices(*m_undoHistory);
        }
    }
    return QObject::eventFilter(watched, event);
}
