// Run by the quitting tests: the program's launch as main() runs it (the
// shared store and application over $HOME and its settings, the intents on
// the session bus when there is one), quit in the first turn of its event
// loop, before anything the launch set off had time to run, or with
// --quit-on-input once a line comes on its standard input; ends as main()
// ends it. Given a size, the quitting turn sets the thumbnail size
// ("tileSize") to it right before the quit.
//
//   launch_quit_probe [--quit-on-input | tile size]
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));
    LibraryStore &store = LibraryStore::shared();
    Application application(store, AppState::shared());
    application.start();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && arguments[1] == QStringLiteral("--quit-on-input")) {
        // Once: the line is never read, so the input stays readable.
        QObject::connect(&input, &QSocketNotifier::activated, [&input] {
            input.setEnabled(false);
            quitVantrello();
        });
    } else {
        QTimer::singleShot(0, [&arguments] {
            if (arguments.size() > 1)
                Defaults::shared().setValue(QStringLiteral("tileSize"), arguments[1].toInt());
            quitVantrello();
        });
    }
    return endRun(store, QApplication::exec());
}
