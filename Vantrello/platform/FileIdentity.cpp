/*
 * Hands lookups by path, by descriptor and by name in an open folder to one statx helper, so
 * records obtained in different ways can be compared directly. A failed lookup yields no record,
 * which the comparison with a recorded identity counts as a change.
 */
#include "Vantrello/platform/FileIdentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

std::optional<FileIdentity> statxIdentity(int dirFd, const char *name, int flags)
{
    struct statx sx;
    const unsigned mask = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;
    // AT_NO_AUTOMOUNT keeps a mere look at an automount point from mounting it.
    if (statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0)
        return std::nullopt;
    FileIdentity identity;
    switch (sx.stx_mode & S_IFMT) {
    case S_IFREG:
        identity.type = FileIdentity::Type::regular;
        break;
    case S_IFDIR:
        identity.type = FileIdentity::Type::directory;
        break;
    case S_IFLNK:
        identity.type = FileIdentity::Type::symlink;
        break;
    default:
        identity.type = FileIdentity::Type::other;
        break;
    }
    // Packed the way stat reports st_dev, so the two can be compared.
    identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    identity.inode = sx.stx_ino;
    identity.length = qint64(sx.stx_size);
    // 5 s and 20 ns give 5000000020; a time before the epoch comes out negative.
    identity.modifiedNs = qint64(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    identity.changedNs = qint64(sx.stx_ctime.tv_sec) * 1000000000 + sx.stx_ctime.tv_nsec;
    return identity;
}

} // namespace

std::optional<FileIdentity> identityOf(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    return statxIdentity(AT_FDCWD, QFile::encodeName(path).constData(), 0);
}

std::optional<FileIdentity> identityOf(int fd)
{
    // AT_EMPTY_PATH makes the empty name stand for the descriptor itself, which may be an O_PATH
    // one.
    return statxIdentity(fd, "", AT_EMPTY_PATH);
}

std::optional<FileIdentity> identityAt(int dirFd, const char *name)
{
    return statxIdentity(dirFd, name, 0);
}

bool stillIdentical(const QString &path, const FileIdentity &recorded)
{
    const std::optional<FileIdentity> now = identityOf(path);
    return now && now->unchanged(recorded);
}
