#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/ContextMenuKeys.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/app/shell/SingleInstance.h"
#include "Vantrello/platform/LauncherEntry.h"
#include "Vantrello/platform/MimeIcon.h"
#include "Vantrello/platform/QuitSignals.h"
#include "Vantrello/store/LibraryStore.h"
#include "shared/ColorSchemeFollower.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>

#include <cstdio>

namespace {

// How long a later launch keeps trying to hand its links over: a running
// instance busy starting up on a loaded machine may take a while to take
// them, and a launch that gave up would lose them.
constexpr int handOverTimeoutMs = 20'000;

// Makes this binary the user's handler of "vantrello:" links (the run
// script's registration); needs no display.
int registerLauncher(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    QFile entry(QStringLiteral(":/vantrello/vantrello.desktop"));
    if (!entry.open(QIODevice::ReadOnly))
        return 1;
    const std::optional<QString> failed =
        registerLauncherEntry(QString::fromUtf8(entry.readAll()), QCoreApplication::applicationFilePath());
    if (failed)
        std::fprintf(stderr, "%s\n", qPrintable(*failed));
    return failed ? 1 : 0;
}

} // namespace

// VantrelloApp: the QApplication made here, with the windows Application shows.
//
// One instance per user: a later launch hands its links (or, with none, a
// request to reopen the main window) to the running instance and ends.
//
// The desktop session ending, Ctrl+C in a terminal or `kill` quit the program
// as its Quit command does, with the quit's last writes.
int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--register-launcher") == 0)
        return registerLauncher(argc, argv);
    // Before the first thread: none of the threads, the toolkit's and the
    // pools', may take a signal to quit, which would end the process there.
    QuitSignals::holdBack();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrello"));
    QApplication::setDesktopFileName(QStringLiteral("vantrello"));
    // Outside a desktop session Qt knows no icon theme; the installed one
    // stands in so that symbols and file-type icons show. Before the first
    // icon is asked for, so that every theme is read with its fallback.
    installIconThemeFallbacks();
    // Every window, dialog and alert shows it in its title bar.
    QApplication::setWindowIcon(appIcon());

    const QStringList arguments = QApplication::arguments().mid(1);
    SingleInstance instance(SingleInstance::defaultSocketPath());
    if (!instance.becomePrimary()) {
        // A launch that only hands its links over has nothing to write: a
        // signal ends it at once, as signals do by default.
        QuitSignals::release();
        return instance.sendToPrimary(arguments, handOverTimeoutMs) ? 0 : 1;
    }

    // Light or dark as the desktop asks, before the first window shows.
    const ColorSchemeFollower colorScheme(QDBusConnection::sessionBus(), kdeGlobalsPath());
    ContextMenuKeys::install();
    Application application(LibraryStore::shared(), AppState::shared());
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &application, &Application::handleArguments);
    const QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &application, &quitVantrello);
    application.start();
    // Links that launched the program are handled once the window exists.
    if (!arguments.isEmpty())
        application.handleArguments(arguments);
    // Quitting never waits for reading or decoding still under way.
    return endRun(LibraryStore::shared(), QApplication::exec());
}
