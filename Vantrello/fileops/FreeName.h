#pragma once

#include "Vantrello/platform/FileMoves.h"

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
