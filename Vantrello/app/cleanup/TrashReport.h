#pragma once

#include <QSet>
#include <QStringList>

class LibraryStore;

// Hands `paths` to the store's move to the Trash and returns the paths that
// really went. When some stayed, the store's error (which counts them) is
// followed by the list of exactly those paths, home folder as "~", so the
// user learns which ones they were. Main thread.
QSet<QString> moveToTrashReporting(LibraryStore &store, const QStringList &paths);
