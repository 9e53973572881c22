#include "Vantrello/platform/FileStat.h"

#include "Vantrello/platform/DateCoding.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<FileStat> statAt(int dirFd, const char *name)
{
    struct statx sx;
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_ATIME | STATX_BTIME;
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0)
        return std::nullopt;

    FileStat st;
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
        st.accessed = dateFromTimespec(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    if ((sx.stx_mask & STATX_BTIME) && (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0))
        st.birth = dateFromTimespec(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    return st;
}

Directory::Directory(const QByteArray &path, Links links)
{
    const int noFollow = links == Links::refuse ? O_NOFOLLOW : 0;
    m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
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
    // fdopendir takes the descriptor over; give it a duplicate so that fd()
    // stays valid for the statx calls on the entries.
    const int dupFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (dupFd < 0)
        return result;
    DIR *dir = ::fdopendir(dupFd);
    if (!dir) {
        ::close(dupFd);
        return result;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        result.push_back({QByteArray(name), entry->d_type});
    }
    ::closedir(dir);
    return result;
}
