/*
 * Opens regular files for reading and reads from them. A path is first probed with a path-only
 * descriptor, which is checked for type and scope; the file is then opened for reading and
 * compared with the probe, so that what was checked is what gets read. A handed descriptor skips
 * the path steps and is checked by itself. openQuietly() and readFileQuietly() build on the class.
 */
#include "Vantrello/platform/QuietFile.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

// Inode numbers repeat across file systems, so the device has to match too.
bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray procPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

// The real path of the file behind a path-only descriptor: what /proc says,
// else the resolved path when it still names the same inode.
std::optional<QString> realPathOf(int probe, const QByteArray &path, const struct stat &probed)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(procPath(probe).constData(), buffer, sizeof buffer);
    // readlink() cuts long targets silently and adds no terminator: a full buffer counts as cut,
    // and the length is passed on explicitly.
    if (length > 0 && length < ssize_t(sizeof buffer))
        return QFile::decodeName(QByteArray(buffer, length));
    struct stat resolvedStat;
    if (!::realpath(path.constData(), buffer) || ::stat(buffer, &resolvedStat) != 0
        || !sameInode(resolvedStat, probed))
        return std::nullopt;
    return QFile::decodeName(buffer);
}

} // namespace

QuietFile::QuietFile(const QString &path, FinalLink link, const ReadScope &scope)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int nofollow = link == FinalLink::refuse ? O_NOFOLLOW : 0;
    // A path-only descriptor opens nothing: a FIFO stays closed, a device
    // untouched; with O_NOFOLLOW a link at the path is the link itself.
    const int probe = ::open(encoded.constData(), O_PATH | O_CLOEXEC | nofollow);
    if (probe < 0) {
        m_error = errno;
        return;
    }
    struct stat probed;
    if (::fstat(probe, &probed) != 0 || !S_ISREG(probed.st_mode)) {
        ::close(probe);
        m_error = EINVAL;
        return;
    }
    // Judged by the real path, since a symbolic link in a folder step can lead elsewhere even with
    // FinalLink::refuse.
    if (scope.isLimited()) {
        const std::optional<QString> real = realPathOf(probe, encoded, probed);
        if (!real || !scope.admits(*real)) {
            ::close(probe);
            m_error = EACCES;
            return;
        }
    }
    // The checked inode itself, whatever the path names by now. Without
    // /proc the path is opened again and must still name that inode.
    int fd = openWithoutAccessTime(AT_FDCWD, procPath(probe).constData(), kReadFlags);
    if (fd < 0 && errno == ENOENT)
        fd = openWithoutAccessTime(AT_FDCWD, encoded.constData(), kReadFlags | nofollow);
    // Saved before close(), which may change errno; on success the value means nothing and is
    // cleared below.
    m_error = errno;
    ::close(probe);
    if (fd < 0)
        return;
    struct stat opened;
    // The second open by path may meet a file put there since the probe, so type and inode are
    // compared again.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !sameInode(opened, probed)) {
        ::close(fd);
        m_error = EINVAL;
        return;
    }
    m_fd = fd;
    m_error = 0;
    m_length = qint64(opened.st_size);
}

QuietFile::QuietFile(HandedDescriptor handed)
{
    struct stat opened;
    // If fcntl() fails, its -1 masked with O_ACCMODE differs from O_RDONLY, so the descriptor is
    // refused as well.
    if (handed.fd < 0 || ::fstat(handed.fd, &opened) != 0 || !S_ISREG(opened.st_mode)
        || (::fcntl(handed.fd, F_GETFL) & O_ACCMODE) != O_RDONLY) {
        if (handed.fd >= 0)
            ::close(handed.fd);
        m_error = EINVAL;
        return;
    }
    m_fd = handed.fd;
    m_length = qint64(opened.st_size);
}

QuietFile::~QuietFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool QuietFile::openDevice(QFile &file) const
{
    // DontCloseHandle leaves the closing to this object, which must therefore outlive the use of
    // the QFile.
    return m_fd >= 0 && file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
}

int QuietFile::release()
{
    const int fd = m_fd;
    // The destructor now closes nothing, and isOpen() turns false.
    m_fd = -1;
    return fd;
}

int openQuietly(const QString &path, FinalLink link)
{
    QuietFile file(path, link);
    if (!file.isOpen()) {
        // The destructor that runs after this has no descriptor to close, so errno reaches the
        // caller intact.
        errno = file.error();
        return -1;
    }
    return file.release();
}

int openWithoutAccessTime(int folder, const char *name, int flags)
{
    const int fd = ::openat(folder, name, flags | O_NOATIME);
    // Only EPERM leads to a second try; other errors return at once with errno as it was set.
    if (fd >= 0 || errno != EPERM)
        return fd;
    return ::openat(folder, name, flags);
}

qint64 readFully(int fd, char *buffer, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A failure discards the count so far: 4 bytes read and then an error still give -1.
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

std::optional<QByteArray> readFileQuietly(const QString &path, qint64 maxBytes)
{
    const QuietFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    // The smaller bound sets the allocation: a limit of 4096 on a 100-byte file takes 100 bytes,
    // and growth after opening is not read.
    const qint64 wanted = qMin<qint64>(maxBytes, file.length());
    QByteArray bytes(wanted, Qt::Uninitialized);
    const qint64 done = readFully(file.fd(), bytes.data(), wanted);
    if (done < 0)
        return std::nullopt;
    // A file that shrank since opening yields fewer bytes; this drops the uninitialized tail.
    bytes.truncate(done);
    return bytes;
}
