#pragma once

#include <QString>
#include <QStringList>

// What the generated files hold. Written: each begins with a few real bytes
// and so occupies a block, as a user's file does (the kept trees of the
// benchmarks are made so). Sparse: none holds any data, only its size, for
// homes of millions of files, where a block each would cost gigabytes of
// disk; the scan reads no file's content, so it sees the same files but for
// their allocated size.
enum class FileHeads { Written, Sparse };

// A generated home folder for benchmarks: `fileCount` files spread over the
// usual user folders in nested subfolders, with a realistic mix of kinds and
// sizes (sparse, so a large tree costs little disk), hidden files and
// folders, tool folders (node_modules, __pycache__), application bundles,
// downloads carrying "user.xdg.origin.url" and screenshots.
// The same seed gives the same tree. Whether every entry was written.
bool generateSyntheticHome(const QString &home, int fileCount, unsigned seed = 1,
                                  FileHeads heads = FileHeads::Written);

// The roots of an already generated home (the user folders that exist).
QStringList syntheticHomeRoots(const QString &home);

// The generated home at `home`, made once and kept between runs (see
// ensureGeneratedTree); returns its roots. Ends the process when there is
// no such home and it cannot be made.
QStringList ensureSyntheticHome(const QString &home, int fileCount, FileHeads heads = FileHeads::Written);

// The home a benchmark uses: the folder given as its second argument, else
// the kept one for `fileCount` files under /tmp.
QString syntheticHomePath(const QStringList &args, int fileCount);

// Points the settings and data folders (XDG_CONFIG_HOME, XDG_DATA_HOME) into
// `folder`, so a benchmark never writes the user's. Call before the
// application object exists.
void useDataFoldersIn(const QString &folder);

// Makes `home` the home folder of this run (HOME), with the settings, data,
// caches and runtime folder (sockets) inside it: nothing of the run reaches
// the user's. Call before the application object exists.
void useHomeFolder(const QString &home);
