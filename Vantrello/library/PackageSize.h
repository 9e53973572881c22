#pragma once

#include <QDateTime>
#include <QString>

// The size of a package (an application or document bundle): the summed
// allocated size of everything inside it, hidden files and nested packages
// included, over at most its first 25,001 entries (folders count as entries).
// Cached for the whole run per path and modification date, so an unchanged
// package is walked once. Safe to call from several threads at once: the
// cache's lock is held only to look up and to store, never during a walk.
qint64 packageSize(const QString &path, const QDateTime &modified);
