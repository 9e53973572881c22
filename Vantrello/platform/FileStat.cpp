#include "Vantrello/platform/FileStat.h"

#include "Vantrello/platform/DateCoding.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The date of a file time. A file written once is often born, changed and
// last read within one millisecond: a time in the same millisecond as the
// modification time shares its date instead of making the same one again.
QDateTime fileDate(const struct statx_timestamp &time, const struct statx_timestamp &modifiedTime,
                   const QDateTime &modified)
{
    // Nanoseconds are below one second: dates truncate them to the millisecond.
    if (time.tv_sec == modifiedTime.tv_sec && time.tv_nsec / 1000000 == modifiedTime.tv_nsec / 1000000)
        return modified;
    return dateFromTimespec(time.tv_sec, time.tv_nsec);
}

quint64 orderKey(const char *name)
{
    quint64 key = 0;
    for (int i = 0; i < 8 && name[i] != 0; ++i)
        key |= quint64(static_cast<unsigned char>(name[i])) << (56 - 8 * i);
    return key;
}

} // namespace

std::optional<FileStat> statAt(int dirFd, const char *name)
{
    struct statx sx;
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_ATIME | STATX_BTIME;
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0)
        return std::nullopt;

    // Made in place: a scan describes every file, and each date moved on
    // the way would be one more call into the date code.
    std::optional<FileStat> result(std::in_place);
    FileStat &st = *result;
    switch (sx.stx_mode & S_IFMT) {
    case S_IFREG:
        st.type = FileStat::Type::regular;
        break;
    case S_IFDIR:
        st.type = FileStat::Type::directory;
        break;
    case S_IFLNK:
        st.type = FileStat::Type::symlink;
        break;
    default:
        st.type = FileStat::Type::other;
        break;
    }
    if (sx.stx_mask & STATX_SIZE)
        st.fileSize = qint64(sx.stx_size);
    if (sx.stx_mask & STATX_BLOCKS)
        st.allocatedSize = qint64(sx.stx_blocks) * 512;
    st.modified = dateFromTimespec(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    if (sx.stx_mask & STATX_ATIME)
        st.accessed.emplace(fileDate(sx.stx_atime, sx.stx_mtime, st.modified));
    if ((sx.stx_mask & STATX_BTIME) && (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0))
        st.birth.emplace(fileDate(sx.stx_btime, sx.stx_mtime, st.modified));
    return result;
}

bool DirectoryListing::nameOrder(const Entry &a, const Entry &b)
{
    if (a.orderKey != b.orderKey)
        return a.orderKey < b.orderKey;
    return std::strcmp(a.name, b.name) < 0;
}

bool DirectoryListing::read(int fd)
{
    // Keep this much room for each call: with less, most folders would
    // need a second call before the one that finds the end.
    constexpr size_t minimumRoom = 16 * 1024;
    if (m_buffer.size() < m_bufferBytes)
        m_buffer.resize(m_bufferBytes);
    m_entries.clear();
    m_offsets.clear();
    size_t used = 0;
    bool complete = true;
    for (;;) {
        if (m_buffer.size() - used < minimumRoom)
            m_buffer.resize(m_buffer.size() * 2);
        const ssize_t read = ::getdents64(fd, m_buffer.data() + used, m_buffer.size() - used);
        if (read == 0)
            break;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            complete = false;
            break;
        }
        // Records are aligned for dirent64 and never cross the end of what
        // one call returned.
        for (size_t at = used; at < used + size_t(read);) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(m_buffer.data() + at);
            const char *name = entry->d_name;
            if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
                m_offsets.emplace_back(at + offsetof(struct dirent64, d_name), entry->d_type);
            at += entry->d_reclen;
        }
        used += size_t(read);
    }
    // The buffer may have moved while it grew: the names are pointed at only now.
    const int error = errno;
    m_entries.reserve(m_offsets.size());
    for (const auto &[offset, type] : m_offsets) {
        const char *name = m_buffer.data() + offset;
        m_entries.push_back({name, orderKey(name), type});
    }
    errno = error;
    return complete;
}

Directory::Directory(const QByteArray &path, Links links)
{
    const int noFollow = links == Links::refuse ? O_NOFOLLOW : 0;
    m_fd = ::openat(AT_FDCWD, path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
    if (m_fd < 0)
        m_error = errno;
}

Directory::~Directory()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<DirectoryEntry> Directory::entries()
{
    std::vector<DirectoryEntry> result;
    if (m_fd < 0)
        return result;
    DirectoryListing listing;
    listing.read(m_fd);
    result.reserve(listing.entries().size());
    for (const DirectoryListing::Entry &entry : listing.entries())
        result.push_back({QByteArray(entry.name), entry.type});
    return result;
}
