#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Which file a path names and the state of its contents at one moment, from
// one statx call that does not follow a symbolic link at the path itself.
// Two records with equal device and inode are the same file (hard links, a
// folder reached through two roots); a change of length, modification time
// or change time means the contents may differ from what was read. The change
// time catches a rewrite whose length and modification time were put back
// (`cp -p`, `touch -r`), which no program can set by hand.
struct FileIdentity
{
    enum class Type : quint8 { regular, directory, symlink, other };

    Type type = Type::other;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 length = 0;     // st_size
    qint64 modifiedNs = 0; // modification time in nanoseconds since the epoch
    qint64 changedNs = 0;  // status change time (ctime) in nanoseconds since the epoch

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    bool sameFile(const FileIdentity &other) const { return device == other.device && inode == other.inode; }
    // The same file, of the same type, length, modification and change time.
    bool unchanged(const FileIdentity &other) const
    {
        return sameFile(other) && type == other.type && length == other.length && modifiedNs == other.modifiedNs
            && changedNs == other.changedNs;
    }
};

// The identity of the entry at `path`; absent when it cannot be examined
// (gone, no permission). A symbolic link is described as itself.
std::optional<FileIdentity> identityOf(const QString &path);

// The identity of an open file.
std::optional<FileIdentity> identityOf(int fd);

// The identity of the entry `name` of the open folder `dirFd`.
std::optional<FileIdentity> identityAt(int dirFd, const char *name);

// Whether `path` names what `recorded` describes: the same file, unchanged.
bool stillIdentical(const QString &path, const FileIdentity &recorded);
