#include "Vantrello/platform/ExtendedAttributes.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QByteArray kOriginUrl("xdg.origin.url");
const QByteArray kReferrerUrl("xdg.referrer.url");
const QByteArray kTags("xdg.tags");
const QByteArray kScreenCapture("com.apple.metadata:kMDItemIsScreenCapture");

// Another program may rewrite an attribute between our size query and our
// read; a value that keeps growing past this many tries is given up on.
constexpr int kReadTries = 4;

QByteArray linuxName(const QByteArray &name)
{
    return QByteArrayLiteral("user.") + name;
}

// listxattr relative to an open folder (Linux 6.13 and later), which spares
// the kernel a walk of the whole path for every file of a scan; older kernels
// answer ENOSYS once and the full path is used from then on.
#ifndef SYS_listxattrat
#define SYS_listxattrat 465
#endif
std::atomic<bool> listxattratWorks{true};

ssize_t listNames(int dirFd, const QByteArray &name, const QByteArray &path, char *buffer, size_t size)
{
    if (dirFd != AT_FDCWD && listxattratWorks.load(std::memory_order_relaxed)) {
        const long result = syscall(SYS_listxattrat, dirFd, name.constData(), 0, buffer, size);
        if (result >= 0 || errno != ENOSYS)
            return ssize_t(result);
        listxattratWorks.store(false, std::memory_order_relaxed);
    }
    return listxattr(path.constData(), buffer, size);
}

// The names the file carries, each in its full Linux form; empty when it has
// none or they cannot be listed. Most files carry none or a few short ones,
// so one call with a small buffer usually answers.
QList<QByteArray> listAttributes(int dirFd, const QByteArray &name, const QByteArray &path)
{
    char small[512];
    ssize_t read = listNames(dirFd, name, path, small, sizeof small);
    QByteArray buffer;
    if (read > 0) {
        buffer = QByteArray(small, read);
    } else if (read < 0 && errno == ERANGE) {
        for (int attempt = 0; attempt < kReadTries; ++attempt) {
            const ssize_t size = listNames(dirFd, name, path, nullptr, 0);
            if (size <= 0)
                return {};
            buffer = QByteArray(size, Qt::Uninitialized);
            read = listNames(dirFd, name, path, buffer.data(), size_t(buffer.size()));
            if (read >= 0 || errno != ERANGE)
                break;
        }
        if (read <= 0)
            return {};
        buffer.truncate(read);
    } else {
        return {};
    }
    // The list is NUL-terminated names; the last terminator leaves an empty
    // tail that is no name.
    QList<QByteArray> names = buffer.split('\0');
    names.removeAll(QByteArray());
    return names;
}

void appendAddress(QStringList &addresses, const std::optional<QByteArray> &value)
{
    if (value)
        addresses.append(QString::fromUtf8(*value));
}

QStringList parseTags(const std::optional<QByteArray> &value)
{
    QStringList tags;
    if (!value)
        return tags;
    const QStringList parts = QString::fromUtf8(*value).split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString tag = part.trimmed();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

} // namespace

std::optional<QByteArray> readExtendedAttribute(const QByteArray &path, const QByteArray &name)
{
    const QByteArray attribute = linuxName(name);
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        const ssize_t size = getxattr(path.constData(), attribute.constData(), nullptr, 0);
        if (size < 1)
            return std::nullopt;
        QByteArray buffer(size, Qt::Uninitialized);
        const ssize_t read = getxattr(path.constData(), attribute.constData(), buffer.data(),
                                      size_t(buffer.size()));
        // ERANGE: the value grew since the size query; ask for its size again.
        if (read < 0 && errno == ERANGE)
            continue;
        if (read < 1)
            return std::nullopt;
        // The value may have shrunk since the size query: the rest of the
        // buffer was never written.
        buffer.truncate(read);
        return buffer;
    }
    return std::nullopt;
}

bool hasExtendedAttribute(const QByteArray &path, const QByteArray &name)
{
    return getxattr(path.constData(), linuxName(name).constData(), nullptr, 0) > 0;
}

QStringList readWhereFrom(const QByteArray &path)
{
    QStringList addresses;
    appendAddress(addresses, readExtendedAttribute(path, kOriginUrl));
    appendAddress(addresses, readExtendedAttribute(path, kReferrerUrl));
    return addresses;
}

QStringList readTags(const QByteArray &path)
{
    return parseTags(readExtendedAttribute(path, kTags));
}

bool isStorableTag(const QString &tag)
{
    return !tag.isEmpty() && !tag.contains(QLatin1Char(',')) && tag.trimmed() == tag;
}

bool writeTags(const QByteArray &path, const QStringList &tags)
{
    const QByteArray attribute = linuxName(kTags);
    if (tags.isEmpty()) {
        // Nothing to remove is as good as removed.
        return removexattr(path.constData(), attribute.constData()) == 0 || errno == ENODATA;
    }
    for (const QString &tag : tags) {
        if (!isStorableTag(tag))
            return false;
    }
    const QByteArray value = tags.join(QLatin1Char(',')).toUtf8();
    return setxattr(path.constData(), attribute.constData(), value.constData(), size_t(value.size()), 0) == 0;
}

FileAttributes readFileAttributes(const QByteArray &path)
{
    return readFileAttributesAt(AT_FDCWD, path, path);
}

FileAttributes readFileAttributesAt(int dirFd, const QByteArray &name, const QByteArray &path)
{
    FileAttributes result;
    const QList<QByteArray> names = listAttributes(dirFd, name, path);
    if (names.isEmpty())
        return result;

    const auto readIfListed = [&](const QByteArray &name) -> std::optional<QByteArray> {
        if (!names.contains(linuxName(name)))
            return std::nullopt;
        return readExtendedAttribute(path, name);
    };
    appendAddress(result.whereFrom, readIfListed(kOriginUrl));
    appendAddress(result.whereFrom, readIfListed(kReferrerUrl));
    result.tags = parseTags(readIfListed(kTags));
    result.isScreenCapture = names.contains(linuxName(kScreenCapture))
                             && hasExtendedAttribute(path, kScreenCapture);
    return result;
}
