#include "Vantrello/platform/QuietFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openQuietly(const QString &path, FinalLink link)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (link == FinalLink::refuse ? O_NOFOLLOW : 0);
    int fd = ::open(encoded.constData(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(encoded.constData(), flags);
    if (fd >= 0) {
        // Non-blocking only so that opening a FIFO cannot hang; reads of
        // regular files are not affected, but clear it for the caller.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

qint64 readFully(int fd, char *buffer, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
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
    const int fd = openQuietly(path);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const qint64 wanted = qMin<qint64>(maxBytes, st.st_size);
    QByteArray bytes(wanted, Qt::Uninitialized);
    const qint64 done = readFully(fd, bytes.data(), wanted);
    ::close(fd);
    if (done < 0)
        return std::nullopt;
    bytes.truncate(done);
    return bytes;
}
