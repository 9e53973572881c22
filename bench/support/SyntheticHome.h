#pragma once

#include <QString>
#include <QStringList>

// A generated home folder for benchmarks: `fileCount` files spread over the
// usual user folders in nested subfolders, with a realistic mix of kinds and
// sizes (sparse, so a large tree costs little disk), hidden files and
// folders, tool folders (node_modules, __pycache__), application bundles,
// downloads carrying "user.xdg.origin.url" and screenshots.
// The same seed gives the same tree. Returns the roots to scan.
QStringList generateSyntheticHome(const QString &home, int fileCount, unsigned seed = 1);

// The roots of an already generated home (the user folders that exist).
QStringList syntheticHomeRoots(const QString &home);

// The generated home at `home`, made once and kept between runs (a marker
// file tells a finished one); returns its roots.
QStringList ensureSyntheticHome(const QString &home, int fileCount);
