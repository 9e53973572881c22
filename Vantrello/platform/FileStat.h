#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <vector>

// What one statx call tells about a directory entry. Symbolic links are not
// followed: a link is described as itself.
struct FileStat
{
    enum class Type : quint8 { regular, directory, symlink, other };
    Type type = Type::other;
    qint64 fileSize = 0;
    std::optional<qint64> allocatedSize; // st_blocks × 512, when the file system gives it
    QDateTime modified;                  // always given
    std::optional<QDateTime> accessed;
    std::optional<QDateTime> birth;      // absent where the file system keeps none
};

// statx of `name` relative to the open folder `dirFd` (AT_FDCWD for a path);
// absent when it fails.
std::optional<FileStat> statAt(int dirFd, const char *name);

// One entry of a folder listing. `type` is the d_type hint (DT_DIR, DT_REG, …,
// DT_UNKNOWN when the file system does not tell).
struct DirectoryEntry
{
    QByteArray name;
    unsigned char type;
};

// An open folder, closed when the object goes away.
class Directory
{
public:
    // Whether a symbolic link at the path itself is followed: yes for a root
    // the user gave (it may be a link), never below it.
    enum class Links : quint8 { follow, refuse };

    // On failure isOpen() is false and error() tells errno.
    Directory(const QByteArray &path, Links links);
    ~Directory();
    Directory(const Directory &) = delete;
    Directory &operator=(const Directory &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }

    // Every entry but "." and "..", in the order the file system gives them.
    // Reading the listing consumes the handle's position; call once.
    std::vector<DirectoryEntry> entries();

private:
    int m_fd = -1;
    int m_error = 0;
};
