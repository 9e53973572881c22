// Moves the file named as the argument to the Trash and prints "moved" or
// "stayed: <why>". The Trash tests run it as an unprivileged user, where
// folder permissions really apply.
#include "Vantrello/platform/Trash.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const TrashResult result = moveFileToTrash(app.arguments().value(1));
    QTextStream out(stdout);
    if (result.moved())
        out << "moved\n";
    else
        out << "stayed: " << result.error << '\n';
    return 0;
}
