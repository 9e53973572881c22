#include "Vantrello/platform/ExtendedAttributes.h"

#include <atomic>
#include <cstdint>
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

// The attribute calls relative to an open folder (Linux 6.13 and later)
// spare the kernel a walk of the whole path for every file of a scan; older
// kernels answer ENOSYS once and full paths are used from then on.
#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif
#ifndef SYS_listxattrat
#define SYS_listxattrat 465
#endif
std::atomic<bool> attributeCallsAtWork{true};

// The argument block of getxattrat.
struct AttributeValue
{
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

// One file, named relative to an open folder (or AT_FDCWD and a full path);
// the full path is joined only when a call needs it.
class Place
{
public:
    Place(int dirFd, const char *name, const QByteArray *folderPath)
        : m_dirFd(dirFd), m_name(name), m_folderPath(folderPath)
    {
    }

    bool relative() const { return m_dirFd != AT_FDCWD && attributeCallsAtWork.load(std::memory_order_relaxed); }
    // After ENOSYS from a relative call: the caller tries again by path.
    bool fellBack(long result)
    {
        if (result >= 0 || errno != ENOSYS)
            return false;
        attributeCallsAtWork.store(false, std::memory_order_relaxed);
        return true;
    }
    const char *path()
    {
        if (!m_folderPath)
            return m_name;
        if (m_path.isEmpty())
            m_path = *m_folderPath + '/' + m_name;
        return m_path.constData();
    }

    ssize_t list(char *buffer, size_t size)
    {
        if (relative()) {
            const long result = syscall(SYS_listxattrat, m_dirFd, m_name, 0, buffer, size);
            if (!fellBack(result))
                return ssize_t(result);
        }
        return listxattr(path(), buffer, size);
    }

    // With no buffer: the value's size.
    ssize_t get(const char *attribute, void *buffer, size_t size)
    {
        if (relative()) {
            AttributeValue value{std::uint64_t(quintptr(buffer)), std::uint32_t(size), 0};
            const long result = syscall(SYS_getxattrat, m_dirFd, m_name, 0, attribute, &value, sizeof value);
            if (!fellBack(result))
                return ssize_t(result);
        }
        return getxattr(path(), attribute, buffer, size);
    }

private:
    int m_dirFd;
    const char *m_name;
    const QByteArray *m_folderPath;
    QByteArray m_path;
};

// The names the file carries, each in its full Linux form, as one block of
// NUL-terminated names; empty when it has none or they cannot be listed.
// Most files carry none or a few short ones, so one call with a small
// buffer usually answers.
QByteArray listAttributes(Place &place)
{
    char small[512];
    ssize_t read = place.list(small, sizeof small);
    if (read > 0)
        return QByteArray(small, read);
    if (read == 0 || errno != ERANGE)
        return {};
    QByteArray buffer;
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        const ssize_t size = place.list(nullptr, 0);
        if (size <= 0)
            return {};
        buffer = QByteArray(size, Qt::Uninitialized);
        read = place.list(buffer.data(), size_t(buffer.size()));
        if (read >= 0 || errno != ERANGE)
            break;
    }
    if (read <= 0)
        return {};
    buffer.truncate(read);
    return buffer;
}

bool isListed(const QByteArray &names, const QByteArray &attribute)
{
    // Whole names only: each stands between NULs or at the start.
    for (qsizetype at = names.indexOf(attribute); at >= 0; at = names.indexOf(attribute, at + 1)) {
        const qsizetype end = at + attribute.size();
        if ((at == 0 || names[at - 1] == 0) && (end == names.size() || names[end] == 0))
            return true;
    }
    return false;
}

// The value of a listed attribute; absent when it is empty or unreadable.
// Values are short (addresses, tag lists): one call into a buffer on the
// stack reads most; a longer one is read as readExtendedAttribute does.
std::optional<QByteArray> readListed(Place &place, const QByteArray &attribute)
{
    char small[4096];
    const ssize_t read = place.get(attribute.constData(), small, sizeof small);
    if (read > 0)
        return QByteArray(small, read);
    if (read == 0 || errno != ERANGE)
        return std::nullopt;
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        const ssize_t size = place.get(attribute.constData(), nullptr, 0);
        if (size < 1)
            return std::nullopt;
        QByteArray buffer(size, Qt::Uninitialized);
        const ssize_t got = place.get(attribute.constData(), buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 1)
            return std::nullopt;
        buffer.truncate(got);
        return buffer;
    }
    return std::nullopt;
}

FileAttributes readAttributes(Place &place, bool screenCapture)
{
    static const QByteArray originUrl = linuxName(kOriginUrl);
    static const QByteArray referrerUrl = linuxName(kReferrerUrl);
    static const QByteArray tags = linuxName(kTags);
    static const QByteArray capture = linuxName(kScreenCapture);

    FileAttributes result;
    const QByteArray names = listAttributes(place);
    if (names.isEmpty())
        return result;
    const auto readIfListed = [&](const QByteArray &attribute) -> std::optional<QByteArray> {
        if (!isListed(names, attribute))
            return std::nullopt;
        return readListed(place, attribute);
    };
    appendAddress(result.whereFrom, readIfListed(originUrl));
    appendAddress(result.whereFrom, readIfListed(referrerUrl));
    result.tags = parseTags(readIfListed(tags));
    // Present means a value of at least one byte.
    result.isScreenCapture = screenCapture && isListed(names, capture) && place.get(capture.constData(), nullptr, 0) > 0;
    return result;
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

FileAttributes readFileAttributes(const QByteArray &path, bool screenCapture)
{
    Place place(AT_FDCWD, path.constData(), nullptr);
    return readAttributes(place, screenCapture);
}

FileAttributes readFileAttributesAt(int dirFd, const char *name, const QByteArray &folderPath, bool screenCapture)
{
    Place place(dirFd, name, &folderPath);
    return readAttributes(place, screenCapture);
}
