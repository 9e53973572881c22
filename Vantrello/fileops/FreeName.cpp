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

namespace {

QString numberKey(const QString &base, const QString &extension)
{
    // "/" is in no file name, so no two pairs give one key.
    return base + QLatin1Char('/') + extension;
}

// The number at the end of a numbered name ("Invoice 3" -> 3), or 0.
int trailingNumber(const QString &base, QString *stem)
{
    const qsizetype space = base.lastIndexOf(QLatin1Char(' '));
    if (space <= 0)
        return 0;
    bool ok = false;
    const int n = base.mid(space + 1).toInt(&ok);
    if (!ok || n < 2 || base.mid(space + 1) != QString::number(n))
        return 0;
    *stem = base.left(space);
    return n;
}

} // namespace

TakenNames::TakenNames(const QString &folder)
{
    const QStringList names = entryNames(folder).value_or(QStringList());
    m_names = QSet<QString>(names.cbegin(), names.cend());
}

void TakenNames::release(const QString &name)
{
    m_names.remove(name);
    const NameParts parts = splitFileName(name);
    m_next.remove(numberKey(parts.base, parts.extension));
    QString stem;
    if (trailingNumber(parts.base, &stem) > 0)
        m_next.remove(numberKey(stem, parts.extension));
}

QString TakenNames::freeName(const QString &base, const QString &extension, const QString &own)
{
    const QString key = numberKey(base, extension);
    int n = m_next.value(key, 1);
    // The walk from 1 would have met the file's own name before `n`: every
    // name before `n` is taken, so it would have stopped there.
    if (!own.isEmpty() && n > 1) {
        const NameParts parts = splitFileName(own);
        QString stem;
        const int ownNumber = parts.base == base ? 1 : trailingNumber(parts.base, &stem);
        if (parts.extension == extension && ownNumber > 0 && ownNumber < n && (ownNumber == 1 || stem == base))
            return own;
    }
    for (;; ++n) {
        const QString candidate = numberedName(base, extension, n);
        if (candidate == own || !m_names.contains(candidate)) {
            m_next.insert(key, n);
            return candidate;
        }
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
