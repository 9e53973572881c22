#pragma once

#include "Vantrello/platform/FileMoves.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

// Free file names next to the user's files. Any thread.

// The parts of a file name: the extension is what follows the last "." (none
// when the name has no dot or only a leading one); the base is the rest.
struct NameParts
{
    QString base;
    QString extension;
};
NameParts splitFileName(const QString &name);

// `base` + (" " + n when n > 1) + ("." + extension when there is one).
QString numberedName(const QString &base, const QString &extension, int n);

// The wished-for path when nothing is there; else, in the same folder, the
// base name followed by " 2", " 3", … before the extension.
QString uniqueURL(const QString &path);

// The names taken in one folder, read in one pass, for choosing many free
// names there: each name then costs lookups, not a call to the file system
// per candidate, and numbering one name many times goes on from the last
// number given instead of starting over. The caller tells it of each name it
// takes or frees. One thread at a time.
class TakenNames
{
public:
    // Lists the folder; a folder that cannot be read starts with no names
    // (moves that never replace anything then find the taken ones).
    explicit TakenNames(const QString &folder);

    bool contains(const QString &name) const { return m_names.contains(name); }
    void take(const QString &name) { m_names.insert(name); }
    void release(const QString &name);

    // numberedName(base, extension, n) for the first n of 1, 2, 3, … whose
    // name is not taken; or `own` (the name of the file being renamed in this
    // folder) when that comes first: the file keeps its name.
    QString freeName(const QString &base, const QString &extension, const QString &own = {});

private:
    QSet<QString> m_names;
    // base + "/" + extension -> the lowest number whose name may be free
    // (every smaller one is taken); dropped when such a name is freed.
    QHash<QString, int> m_next;
};

// Puts a file at the free name nearest to `wished` without ever replacing
// anything: `place` is tried at uniqueURL(wished), and when something
// appeared there in the meantime, at the next free name. Gives the path used
// and the outcome of the last try.
struct Placed
{
    QString path;
    MoveResult result;
};
Placed placeAtFreeName(const QString &wished, const std::function<MoveResult(const QString &target)> &place);
