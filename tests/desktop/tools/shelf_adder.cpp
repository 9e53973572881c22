// Run by the shelf store's tests: over the settings file given first, adds
// each further argument to the shelf in a call of its own (a burst), then
// quits in the next turn of the event loop and ends as a program does.
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/Defaults.h"

#include <QCoreApplication>
#include <QTimer>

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
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
