// Run by the shelf store's tests: over the settings file given first, adds
// each further argument to the shelf in a call of its own, then ends itself
// with SIGKILL at once, as a crash or a forced quit would, before anything
// else could be written.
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
    for (const QString &path : arguments.mid(2))
        shelf.add({path});
    std::raise(SIGKILL);
    return 1;
}
