// Moves each file named as an argument to the Trash and prints, one line
// each, "moved" or "stayed: <why>". The Trash tests run it in a home of
// their own (GIO reads the home once per process), and as an unprivileged
// user, where folder permissions really apply.
#include "Vantrello/platform/Trash.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    for (const QString &path : app.arguments().mid(1)) {
        const TrashResult result = moveFileToTrash(path);
        if (result.moved())
            out << "moved\n";
        else
            out << "stayed: " << result.error << '\n';
    }
    return 0;
}
