/*
 * Works out where a trashed file and its record lie inside a Trash folder, and reads, checks,
 * writes and undoes such records with plain system calls. No state is kept between calls: each one
 * builds its paths from the Trash folder and the name in "files", so that name has to be found
 * with findTrashedName before a record can be read or the file put back. Reading and writing share
 * recordedPlace, so a path is compared in the same form in which it is stored. Failures come back
 * as false or an absent value.
 */
#include "Vantrello/platform/TrashRecord.h"

#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/platform/WriteAll.h"

#include <QDateTime>

#include <climits>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kRecordSuffix[] = ".trashinfo";
constexpr qsizetype kRecordSuffixSize = sizeof(kRecordSuffix) - 1;
// GLib writes a record through "<record>.XXXXXX" and renames it into place.
constexpr qsizetype kTemporarySuffixSize = 7;
// A record is a few lines; anything larger is not one.
constexpr qsizetype kRecordLimit = 64 * 1024;
// Same-named files already in the Trash push a new one to a numbered name;
// past this many the name is not looked for further.
constexpr int kNumberedNames = 100'000;


// Uses lstat, so a dangling link still counts as present.
bool exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

QByteArray recordPath(const QByteArray &trashFolder, const QByteArray &trashedName)
{
    return trashRecordPath(trashFolder, trashedName);
}

} // namespace

QByteArray trashedFilePath(const QByteArray &trashFolder, const QByteArray &trashedName)
{
    return trashFolder + "/files/" + trashedName;
}

QByteArray trashRecordPath(const QByteArray &trashFolder, const QByteArray &trashedName)
{
    return trashFolder + "/info/" + trashedName + kRecordSuffix;
}

QByteArray recordedPlace(const QByteArray &originalPath, const QByteArray &topFolder)
{
    if (topFolder.isEmpty())
        return originalPath;
    // The closing slash makes the match end at a folder boundary: with top "/mnt/a",
    // "/mnt/a/b/c.txt" becomes "b/c.txt", while "/mnt/ab/c.txt" stays absolute.
    const QByteArray prefix = topFolder.endsWith('/') ? topFolder : topFolder + '/';
    return originalPath.startsWith(prefix) ? originalPath.mid(prefix.size()) : originalPath;
}

// The longest name, in bytes, whose record GLib can still write. With a limit of 255 that is 255 -
// 10 - 7 = 238.
qsizetype trashNameRoom(const QByteArray &trashFolder)
{
    // The folders of a Trash not yet made lie on the volume of the nearest
    // one that is.
    QByteArray folder = trashFolder + "/info";
    long nameMax = -1;
    for (;;) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            nameMax = ::fpathconf(fd, _PC_NAME_MAX);
            ::close(fd);
            break;
        }
        if (folder == "/" || folder.isEmpty())
            break;
        // A slash at the start, or none at all, leads to "/", so the climb always ends there.
        const qsizetype slash = folder.lastIndexOf('/');
        folder = slash <= 0 ? QByteArray("/") : folder.left(slash);
    }
    // fpathconf gives -1 for an error as well as for no fixed limit.
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    return qsizetype(nameMax) - kRecordSuffixSize - kTemporarySuffixSize;
}

std::optional<QByteArray> findTrashedName(const QByteArray &trashFolder, const QByteArray &name, dev_t device,
                                          ino_t inode)
{
    const QByteArray files = trashFolder + "/files/";
    const qsizetype dot = name.indexOf('.');
    for (int number = 1; number <= kNumberedNames; ++number) {
        QList<QByteArray> candidates;
        if (number == 1) {
            candidates.append(name);
        } else {
            // For number 2, "a.tar.gz" is tried as "a.2.tar.gz" (split at the first dot), then as
            // "a.tar.gz.2".
            const QByteArray suffix = '.' + QByteArray::number(number);
            if (dot >= 0)
                candidates.append(name.left(dot) + suffix + name.mid(dot));
            candidates.append(name + suffix);
        }
        bool anyRecord = false;
        for (const QByteArray &candidate : std::as_const(candidates)) {
            struct stat st;
            // A rename within a volume keeps device and inode, so these identify the moved file
            // whatever its new name.
            if (::lstat((files + candidate).constData(), &st) == 0 && st.st_dev == device && st.st_ino == inode)
                return candidate;
            anyRecord = anyRecord || exists(recordPath(trashFolder, candidate));
        }
        // A move takes the first number without a record, so the numbers
        // in use run without a gap up to the one it took.
        if (!anyRecord)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TrashInfo> readRecord(const QByteArray &trashFolder, const QByteArray &trashedName)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO; the fstat below then turns away whatever
    // isn't a regular file.
    const int fd = ::open(recordPath(trashFolder, trashedName).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // The one byte beyond the limit tells an oversized record from one of exactly 64 KiB.
    QByteArray bytes(kRecordLimit + 1, Qt::Uninitialized);
    const qint64 size = readFully(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (size <= 0 || size > kRecordLimit)
        return std::nullopt;
    bytes.truncate(size);
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.value(0).trimmed() != "[Trash Info]")
        return std::nullopt;
    std::optional<TrashInfo> info;
    QByteArray date;
    for (const QByteArray &line : lines) {
        // The first "Path=" line wins. Its value is not trimmed, since spaces may belong to the
        // name.
        if (line.startsWith("Path=") && !info)
            info = TrashInfo{QByteArray::fromPercentEncoding(line.mid(5)), {}};
        else if (line.startsWith("DeletionDate=") && date.isEmpty())
            date = line.mid(13).trimmed();
    }
    if (info)
        info->deletionDate = date;
    return info;
}

bool recordNames(const QByteArray &trashFolder, const QByteArray &trashedName, const QByteArray &originalPath,
                 const QByteArray &topFolder)
{
    const std::optional<TrashInfo> info = readRecord(trashFolder, trashedName);
    return info && info->path == recordedPlace(originalPath, topFolder);
}

bool writeRecord(const QByteArray &trashFolder, const QByteArray &trashedName, const QByteArray &originalPath,
                 const QByteArray &topFolder)
{
    // Spelled as GLib spells it: everything but unreserved characters and
    // "/" percent-encoded.
    const QByteArray place = recordedPlace(originalPath, topFolder).toPercentEncoding("/");
    const QByteArray date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    const QByteArray record = "[Trash Info]\nPath=" + place + "\nDeletionDate=" + date + '\n';
    // Written straight under its final name, the record needs 10 bytes beyond the file's name
    // rather than 17, so a name too long for GLib's temporary file can still fit.
    const int fd = ::open(recordPath(trashFolder, trashedName).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool whole = writeAll(fd, record.constData(), size_t(record.size())) && ::fsync(fd) == 0;
    // close comes first in the condition so that it runs even after a failed write.
    return ::close(fd) == 0 && whole;
}

bool putBack(const QByteArray &trashFolder, const QByteArray &trashedName, const QByteArray &originalPath)
{
    const QByteArray trashed = trashedFilePath(trashFolder, trashedName);
    // RENAME_NOREPLACE makes the kernel refuse an occupied target in the same step, leaving no gap
    // between check and move. The record is removed only after the rename succeeds, so a refused
    // file keeps it.
    if (::renameat2(AT_FDCWD, trashed.constData(), AT_FDCWD, originalPath.constData(), RENAME_NOREPLACE) != 0)
        return false;
    ::unlink(recordPath(trashFolder, trashedName).constData());
    return true;
}
