// Run by the shelf store's tests: over the settings file given first, adds
// the further arguments to the shelf in one call, then ends itself with
// SIGKILL at once, as a crash or a forced quit would, before anything else
// could be written.
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/Defaults.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2)
        return 2;
    Defaults defaults(arguments[1]);
    ShelfStore shelf(defaults);
    shelf.add(arguments.mid(2));
    std::raise(SIGKILL);
    return 1;
}
