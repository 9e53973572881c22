#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Archives made by a test with libarchive, holding exactly the entries it
// gives, hostile ones included (absolute paths, "..", hard links).
struct ArchiveEntry
{
    enum class Kind { file, folder, symlink, hardlink };
    ArchiveEntry(QByteArray name, QByteArray bytes = {}, Kind kind = Kind::file, QByteArray target = {})
        : name(std::move(name)), bytes(std::move(bytes)), kind(kind), target(std::move(target))
    {
    }
    QByteArray name;
    QByteArray bytes;  // a file's content
    Kind kind;
    QByteArray target; // a link's target
};

enum class ArchiveFormat { zip, tar, tarGz, sevenZip };

// Writes the archive at `path`; false when libarchive refuses.
bool writeTestArchive(const QString &path, ArchiveFormat format, const QList<ArchiveEntry> &entries);
