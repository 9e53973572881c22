#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Zip archives written in process through libarchive. Thread-safe; nothing is
// shared between calls.

// One file or folder to pack, and the name of its top entry in the archive
// (its own name, or a path such as "Archive/a.txt"). A root without a path
// is a folder entry of that name holding nothing itself.
struct ZipRoot
{
    QString path;
    QString entryName;
};

// How writing an archive ended. When a root (or something below it) could not
// be read, `unreadableRoot` is its index in the list and `readError` the
// errno of the read; otherwise a failure lay in writing the archive.
struct ZipOutcome
{
    bool written = false;
    qsizetype unreadableRoot = -1;
    int readError = 0;
};

// Writes a zip archive to the open descriptor `fd`: each root under its entry
// name, a folder with everything below it. Symbolic links are stored as links
// and never followed; sockets, FIFOs and devices are left out. Not written
// when anything cannot be read or the archive cannot be written (a full disk);
// what was written to `fd` is then not a usable archive.
// `skipPath` (the archive's own file, when it lies inside a folder being
// packed) is left out.
ZipOutcome writeZipArchive(int fd, const QList<ZipRoot> &roots, const QString &skipPath = {});
