#pragma once

#include <QDir>
#include <QString>

// How the auto-sort page shows and stores rule destinations: a folder inside
// the home folder is written with "~" in place of the home folder's path.
// Pure; `home` is the home folder's path without a trailing "/".

// The destination as the page shows it: "~" expanded, then the home folder
// written as "~" again; one that is neither absolute nor "~/…" is no folder
// and is shown as typed.
QString shownDestination(const QString &destination, const QString &home = QDir::homePath());

// A chosen folder as a rule stores it: "~" for the home folder, "~/…" inside
// it, any other folder as its full path.
QString storedDestination(const QString &folderPath, const QString &home = QDir::homePath());
