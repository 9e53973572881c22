#include "Vantrello/platform/FileMoves.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kComparedBytes = 4 * 1024 * 1024;
constexpr size_t kChunk = 1 << 20;

MoveResult failure(int error)
{
    return {error == EEXIST || error == ENOTEMPTY ? MoveStatus::targetExists : MoveStatus::failed, error};
}

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool writeAll(int fd, const char *data, size_t size, const WriteFunction &write)
{
    while (size > 0) {
        const ssize_t n = write ? write(fd, data, size) : ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

ssize_t readSome(int fd, char *buffer, size_t size, off_t offset)
{
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

bool sameBytes(int a, int b, qint64 size)
{
    QByteArray left(qsizetype(kChunk), Qt::Uninitialized);
    QByteArray right(qsizetype(kChunk), Qt::Uninitialized);
    for (qint64 offset = 0; offset < size;) {
        const size_t want = size_t(qMin<qint64>(qint64(kChunk), size - offset));
        const ssize_t l = readSome(a, left.data(), want, off_t(offset));
        const ssize_t r = readSome(b, right.data(), want, off_t(offset));
        if (l <= 0 || l != r || std::memcmp(left.constData(), right.constData(), size_t(l)) != 0)
            return false;
        offset += l;
    }
    return true;
}

} // namespace

bool existsAt(const QString &path)
{
    // When it cannot be known (a folder that may not be searched, a name too
    // long to exist) the answer is no: callers go on to a move or creation
    // that refuses to replace anything and fails there, instead of looking
    // for a free name for ever.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno == EOVERFLOW;
}

MoveResult renameWithoutReplacing(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                    RENAME_NOREPLACE)
        == 0)
        return {MoveStatus::moved, 0};
    return failure(errno);
}

MoveResult moveWithoutReplacing(const QString &from, const QString &to)
{
    const MoveResult renamed = renameWithoutReplacing(from, to);
    if (renamed.status != MoveStatus::failed || renamed.error != EXDEV)
        return renamed;
    const MoveResult copied = copyFileExclusively(from, to);
    if (copied.status != MoveStatus::moved)
        return copied;
    if (::unlink(QFile::encodeName(from).constData()) != 0) {
        // Both would exist: keep the original where it was and take back
        // the copy, so the move is simply one that did not happen.
        const int error = errno;
        ::unlink(QFile::encodeName(to).constData());
        return {MoveStatus::failed, error};
    }
    return copied;
}

MoveResult copyFileExclusively(const QString &from, const QString &to, const WriteFunction &write)
{
    Descriptor source{::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (source.fd < 0)
        return failure(errno == ELOOP ? EXDEV : errno);
    struct stat st;
    if (::fstat(source.fd, &st) != 0)
        return failure(errno);
    if (!S_ISREG(st.st_mode))
        return {MoveStatus::failed, EXDEV};

    const QByteArray target = QFile::encodeName(to);
    Descriptor output{::open(target.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
    if (output.fd < 0)
        return failure(errno);

    // From here on the target is ours: every failure removes it again.
    auto discard = [&](int error) {
        ::unlink(target.constData());
        return MoveResult{MoveStatus::failed, error};
    };

    QByteArray buffer(qsizetype(kChunk), Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const ssize_t n = readSome(source.fd, buffer.data(), kChunk, off_t(copied));
        if (n < 0)
            return discard(errno);
        if (n == 0)
            break;
        if (!writeAll(output.fd, buffer.constData(), size_t(n), write))
            return discard(errno);
        copied += n;
    }
    if (::fsync(output.fd) != 0)
        return discard(errno);

    struct stat now;
    struct stat written;
    if (::fstat(source.fd, &now) != 0 || ::fstat(output.fd, &written) != 0)
        return discard(errno);
    const bool whole = copied == st.st_size && now.st_size == st.st_size && written.st_size == st.st_size
        && now.st_mtim.tv_sec == st.st_mtim.tv_sec && now.st_mtim.tv_nsec == st.st_mtim.tv_nsec;
    if (!whole || (st.st_size <= kComparedBytes && !sameBytes(source.fd, output.fd, st.st_size)))
        return discard(EIO);

    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(output.fd, times);
    ::fchmod(output.fd, st.st_mode & 07777);
    return {MoveStatus::moved, 0};
}
