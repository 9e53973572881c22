// Run by the quitting test: the program's launch as main() runs it (the
// shared store and application over $HOME and its settings), quit in the
// first turn of its event loop, before anything the launch set off had time
// to run; ends as main() ends it. Given a size, the same turn sets the
// thumbnail size ("tileSize") to it right before the quit.
//
//   launch_quit_probe [tile size]
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));
    LibraryStore &store = LibraryStore::shared();
    Application application(store, AppState::shared());
    application.start();
    const QStringList arguments = QApplication::arguments();
    QTimer::singleShot(0, [&arguments] {
        if (arguments.size() > 1)
            Defaults::shared().setValue(QStringLiteral("tileSize"), arguments[1].toInt());
        quitVantrello();
    });
    return endRun(store, QApplication::exec());
}
