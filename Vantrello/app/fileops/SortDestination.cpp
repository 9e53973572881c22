#include "Vantrello/app/fileops/SortDestination.h"

QString storedDestination(const QString &folderPath, const QString &home)
{
    if (folderPath == home)
        return QStringLiteral("~");
    if (folderPath.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + folderPath.mid(home.size());
    return folderPath;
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
