#include "Vantrello/platform/ArchiveListing.h"

#include "Vantrello/platform/FileStat.h"
#include "Vantrello/platform/QuietFile.h"

#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The archive's file, read through libarchive's callbacks so that every byte
// read is counted and the time is watched. Skips and seeks move the offset
// without reading: a zip's entries and an uncompressed tar's contents are
// passed over for free.
struct Source
{
    int fd = -1;
    qint64 bytesLeft = 0;
    Clock::time_point deadline;
    char buffer[64 * 1024];

    bool overTime() const { return Clock::now() > deadline; }
};

la_ssize_t readSource(archive *reader, void *data, const void **block)
{
    auto *source = static_cast<Source *>(data);
    if (source->overTime() || source->bytesLeft <= 0) {
        archive_set_error(reader, EFBIG, "listing limit reached");
        return -1;
    }
    const qint64 n = readFully(source->fd, source->buffer, qint64(sizeof source->buffer));
    if (n < 0) {
        archive_set_error(reader, errno, "read failed");
        return -1;
    }
    source->bytesLeft -= n;
    *block = source->buffer;
    return la_ssize_t(n);
}

la_int64_t seekSource(archive *, void *data, la_int64_t offset, int whence)
{
    const off_t at = ::lseek(static_cast<Source *>(data)->fd, off_t(offset), whence);
    return at < 0 ? ARCHIVE_FATAL : la_int64_t(at);
}

la_int64_t skipSource(archive *, void *data, la_int64_t request)
{
    return ::lseek(static_cast<Source *>(data)->fd, off_t(request), SEEK_CUR) < 0 ? 0 : request;
}

// The entry's path without "." parts and doubled or trailing slashes; nothing
// for an absolute path or one with "..", which would name something outside
// the folder it is unpacked into.
std::optional<QString> relativeEntryPath(const char *name)
{
    if (!name || name[0] == '/')
        return std::nullopt;
    QStringList parts;
    for (const QString &part : QString::fromUtf8(name).split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            return std::nullopt;
        if (part != u".")
            parts.append(part);
    }
    return parts.join(u'/');
}

const char *entryName(archive_entry *entry)
{
    // UTF-8 when the archive tells its names' encoding (a zip's flag, a
    // pax header); else the bytes as stored, which is what an unpacker
    // writes on a file system of UTF-8 names.
    const char *utf8 = archive_entry_pathname_utf8(entry);
    return utf8 ? utf8 : archive_entry_pathname(entry);
}

struct ArchiveFree
{
    void operator()(archive *reader) const { archive_read_free(reader); }
};

} // namespace

std::optional<QList<ArchiveFile>> listArchiveFiles(const QString &path, const ArchiveListingLimits &limits)
{
    auto source = std::make_unique<Source>();
    source->fd = openQuietly(path, FinalLink::refuse);
    if (source->fd < 0)
        return std::nullopt;
    source->bytesLeft = limits.maxBytesRead;
    source->deadline = Clock::now() + limits.maxTime;
    const auto closeFile = qScopeGuard([fd = source->fd] { ::close(fd); });

    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    if (!reader)
        return std::nullopt;
    archive *a = reader.get();
    // The compressions libarchive undoes in process: "all" would also take
    // in filters that start an outside program on a file's say-so.
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_zstd(a);
    // The formats of the archives the program recognises by extension (zip,
    // rar, 7z, tar, tgz, gz), and a file of no bytes, which holds nothing.
    archive_read_support_format_zip(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    archive_read_support_format_empty(a);
    archive_read_set_read_callback(a, readSource);
    archive_read_set_seek_callback(a, seekSource);
    archive_read_set_skip_callback(a, skipSource);
    archive_read_set_callback_data(a, source.get());
    if (archive_read_open1(a) != ARCHIVE_OK)
        return std::nullopt;

    QList<ArchiveFile> files;
    QHash<QString, qint64> sizes; // of the files listed so far, for hard links
    qsizetype entries = 0;
    archive_entry *entry = nullptr;
    int status;
    while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        if (++entries > limits.maxEntries || source->overTime())
            return std::nullopt;
        const std::optional<QString> entryPath = relativeEntryPath(entryName(entry));
        if (!entryPath)
            return std::nullopt;
        if (const char *target = archive_entry_hardlink(entry)) {
            // A tar stores a hard link as a name for a file listed before.
            const std::optional<QString> targetPath = relativeEntryPath(target);
            const auto known = targetPath ? sizes.constFind(*targetPath) : sizes.cend();
            if (known == sizes.cend() || entryPath->isEmpty())
                return std::nullopt;
            files.append({*entryPath, *known});
        } else if (archive_entry_filetype(entry) == AE_IFREG) {
            if (entryPath->isEmpty() || !archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0)
                return std::nullopt;
            files.append({*entryPath, qint64(archive_entry_size(entry))});
            sizes.insert(*entryPath, files.last().size);
        }
        if (archive_read_data_skip(a) != ARCHIVE_OK)
            return std::nullopt;
    }
    if (status != ARCHIVE_EOF)
        return std::nullopt;
    return files;
}

bool folderHoldsFiles(const QString &folder, const QList<ArchiveFile> &files)
{
    const Directory top(QFile::encodeName(folder), Directory::Links::refuse);
    if (!top.isOpen())
        return false;
    for (const ArchiveFile &file : files) {
        const QList<QByteArray> parts = QFile::encodeName(file.path).split('/');
        // Step by step from the folder, never through a link.
        int at = top.fd();
        bool reached = true;
        for (qsizetype i = 0; i + 1 < parts.size() && reached; ++i) {
            const int next = ::openat(at, parts[i].constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (at != top.fd())
                ::close(at);
            reached = next >= 0;
            at = next;
        }
        if (!reached)
            return false;
        const std::optional<FileStat> stat = statAt(at, parts.last().constData());
        if (at != top.fd())
            ::close(at);
        if (!stat || stat->type != FileStat::Type::regular || stat->fileSize != file.size)
            return false;
    }
    return true;
}
