#include "Vantrello/app/fileops/SortDestination.h"

#include "Vantrello/platform/Format.h"

QString storedDestination(const QString &folderPath, const QString &home)
{
    // The stored form is the shown one: the sorter reads "~" back as home.
    return abbreviateHome(folderPath, home);
}

QString shownDestination(const QString &destination, const QString &home)
{
    QString path = destination;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = home + path.mid(1);
    // Not a folder the sorter moves to: shown as typed, not as a place under
    // whatever folder the program happened to start in.
    if (!path.startsWith(QLatin1Char('/')))
        return destination;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return storedDestination(path, home);
}
