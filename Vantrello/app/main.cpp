#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/ContextMenuKeys.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/app/shell/SingleInstance.h"
#include "Vantrello/platform/MimeIcon.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>

// VantrelloApp: the QApplication made here, with the windows Application shows.
//
// One instance per user: a later launch hands its links (or, with none, a
// request to reopen the main window) to the running instance and ends.
int main(int argc, char **argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrello"));
    QApplication::setDesktopFileName(QStringLiteral("vantrello"));
    // Every window, dialog and alert shows it in its title bar.
    QApplication::setWindowIcon(appIcon());

    const QStringList arguments = QApplication::arguments().mid(1);
    SingleInstance instance(SingleInstance::defaultSocketPath());
    if (!instance.becomePrimary())
        return instance.sendToPrimary(arguments) ? 0 : 1;

    // Outside a desktop session Qt knows no icon theme; the installed one
    // stands in so that symbols and file-type icons show.
    installIconThemeFallbacks();
    ContextMenuKeys::install();
    Application application(LibraryStore::shared(), AppState::shared());
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &application, &Application::handleArguments);
    application.start();
    // Links that launched the program are handled once the window exists.
    if (!arguments.isEmpty())
        application.handleArguments(arguments);
    // Quitting never waits for reading or decoding still under way.
    return endRun(LibraryStore::shared(), QApplication::exec());
}
