// Run by the quitting tests: the program's launch as main() runs it (the
// shared store and application over $HOME and its settings, the intents on
// the session bus when there is one), quit in the first turn of its event
// loop, before anything the launch set off had time to run, or with
// --quit-on-input once a line comes on its standard input; ends as main()
// ends it.
//
//   launch_quit_probe [--quit-on-input]
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/Quitting.h"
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
    if (argc > 1 && qstrcmp(argv[1], "--quit-on-input") == 0) {
        // Once: the line is never read, so the input stays readable.
        QObject::connect(&input, &QSocketNotifier::activated, [&input] {
            input.setEnabled(false);
            quitVantrello();
        });
    } else {
        QTimer::singleShot(0, &quitVantrello);
    }
    return endRun(store, QApplication::exec());
}
