#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/FolderProblem.h"
#include "Vantrello/platform/FileStat.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What one scan of the roots found: the records in the order the walk met
// them, and the problem of each root that has one, keyed by the root's
// standardised path.
struct ScanResult
{
    QList<FileItem> items;
    QHash<QString, FolderProblem> problems;
    // Entries left out because the program cannot name or reach them (a
    // folder counts once, with everything below it):
    // - names that are not valid UTF-8. Such a name has no faithful path
    //   text: decoded, it would name another file or none, so nothing of it
    //   may be opened, hashed, moved, renamed or trashed by that text;
    // - entries whose path would reach PATH_MAX bytes, which the system
    //   refuses to open by path;
    // - folders that cannot be opened or read, and files that cannot be
    //   described (no permission, an input/output error), below a root.
    // Entries that vanish while the walk passes are not counted.
    int skippedNames = 0;
};

// Whether a file is held only in the cloud and not downloaded. No file is on
// this platform; the test is a parameter so that the counting can be tested.
using CloudOnlyTest = std::function<bool(const QByteArray &path)>;

// Folder names whose contents are never scanned (exact, case-sensitive).
bool isSkippedFolderName(const QString &name);
// Lower-case extensions of packages that count as one file.
bool isPackageKeptAsFile(const QString &lowerExtension);
// Lower-case extensions of folders that are packages (bundles).
bool isPackageExtension(const QString &lowerExtension);

// Walks every root (absolute folder paths, in the user's order) and builds
// one record per visible file: hidden entries, skipped folders, packages
// other than the kept kinds, cloud-only files and entries the program cannot
// name or reach (counted in `skippedNames`) are left out; a file reached
// through two roots is listed once. Blocks for the whole walk (it walks
// folders on several threads) and returns the same list, in a deterministic
// order, for the same tree. Never fails; never runs on the main thread.
ScanResult scanRoots(const QStringList &roots, const CloudOnlyTest &isCloudOnly = {});

// The per-file step: the record of the file at `path` (absolute, as the walk
// met it) from its statx values. Used by the scan and by the record builder
// of a single file named in a link.
FileItem buildFileItem(const QString &path, const FileStat &stat, bool isPackage,
                       const QString &downloadsPrefix);

// The user's Downloads folder followed by "/"; empty when there is none.
QString downloadsPrefix();

// The standardised path of a root (the key of its problems and counts).
QString rootKey(const QString &root);

// The key of the first root, in order, whose standardised path followed by
// "/" begins the record's path; the empty string when none does.
QString rootPath(const FileItem &item, const QStringList &roots);

// The records of each root key, each list in scan order.
QHash<QString, QList<FileItem>> groupByRoot(const QList<FileItem> &items, const QStringList &roots);
