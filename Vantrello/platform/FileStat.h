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
// absent when it fails, with errno telling why. Asks for exactly the fields
// above.
std::optional<FileStat> statAt(int dirFd, const char *name);

// One entry of a folder listing. `type` is the d_type hint (DT_DIR, DT_REG, …,
// DT_UNKNOWN when the file system does not tell).
struct DirectoryEntry
{
    QByteArray name;
    unsigned char type;
};

// The entries of one folder, read with getdents64 straight into one large
// buffer that is kept from folder to folder: a walk that lists folders one
// after another through the same listing allocates only when a folder is
// larger than every one before. Not thread-safe; one per thread.
class DirectoryListing
{
public:
    // `bufferBytes`: the size of the buffer to start with; it doubles when a
    // folder needs more.
    explicit DirectoryListing(size_t bufferBytes = 32 * 1024) : m_bufferBytes(bufferBytes) {}

    struct Entry
    {
        const char *name; // NUL-terminated, inside the listing's buffer
        // The name's first eight bytes as one big-endian number, padded
        // with zeros: names that differ there compare as their keys do, so
        // sorting by name rarely needs to compare the names themselves.
        quint64 orderKey;
        unsigned char type;
    };

    // Whether `a` comes before `b` in byte order (as strcmp orders them).
    static bool nameOrder(const Entry &a, const Entry &b);

    // Reads every entry of the open folder `fd` but "." and "..", in the
    // order the file system gives them, replacing the previous listing; the
    // names stay valid until the next read. False, with errno telling why,
    // when reading failed part way; the entries read until then are kept.
    bool read(int fd);

    std::vector<Entry> &entries() { return m_entries; }
    const std::vector<Entry> &entries() const { return m_entries; }

private:
    size_t m_bufferBytes;
    std::vector<char> m_buffer;
    std::vector<Entry> m_entries;
    std::vector<std::pair<size_t, unsigned char>> m_offsets; // of the names while reading
};

// An open folder, closed when the object goes away.
class Directory
{
public:
    // Whether a symbolic link at the path itself is followed: yes for a root
    // the user gave (it may be a link), never below it.
    enum class Links : quint8 { follow, refuse };

    // Opens with openat(O_DIRECTORY | O_CLOEXEC), and O_NOFOLLOW when links
    // are refused. On failure isOpen() is false and error() tells errno.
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
