#include "Vantrello/fileops/FreeName.h"

#include <cerrno>

NameParts splitFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

QString numberedName(const QString &base, const QString &extension, int n)
{
    QString name = base;
    if (n > 1)
        name += QLatin1Char(' ') + QString::number(n);
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return name;
}

QString uniqueURL(const QString &path)
{
    if (!existsAt(path))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const NameParts parts = splitFileName(path.mid(slash + 1));
    for (int n = 2;; ++n) {
        const QString candidate = folder + numberedName(parts.base, parts.extension, n);
        if (!existsAt(candidate))
            return candidate;
    }
}

Placed placeAtFreeName(const QString &wished, const std::function<MoveResult(const QString &target)> &place)
{
    // Each round either succeeds, fails for another reason, or finds a name
    // that was taken since it was checked; the next round then skips it. A
    // file system that keeps refusing names it says are free ends the try.
    Placed placed;
    for (int round = 0; round < 1000; ++round) {
        placed.path = uniqueURL(wished);
        placed.result = place(placed.path);
        if (placed.result.status != MoveStatus::targetExists)
            return placed;
    }
    placed.result = {MoveStatus::failed, EEXIST};
    return placed;
}
