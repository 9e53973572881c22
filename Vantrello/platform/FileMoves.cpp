#include "Vantrello/platform/FileMoves.h"

#include "Vantrello/platform/Descriptor.h"
#include "Vantrello/platform/OperationJournal.h"
#include "Vantrello/platform/PathPlace.h"
#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/platform/WriteAll.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr qint64 kComparedBytes = 4 * 1024 * 1024;
constexpr size_t kChunk = 1 << 20;

MoveResult failure(int error)
{
    return {error == EEXIST || error == ENOTEMPTY ? MoveStatus::targetExists : MoveStatus::failed, error};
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

// Errors of a file system that keeps no "user." attributes at all.
bool refusesUserAttributes(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

// What a browser notes about where a download came from: worth keeping, but
// nothing the user wrote, so a file may go where it cannot be kept.
bool isDownloadOrigin(const QByteArray &name)
{
    return name == "user.xdg.origin.url" || name == "user.xdg.referrer.url";
}

// Copies the "user." attributes (tags, download origin, anything a program
// of the user's keeps there); other namespaces belong to the system. Gives
// `moved` when every one was copied, or when the target refuses them and
// the file has only download-origin records; attributesNotKept when it
// refuses one of the user's own; failed with errno otherwise.
MoveResult copyUserAttributes(int from, int to, const CrossDeviceSteps &steps)
{
    ssize_t listSize = ::flistxattr(from, nullptr, 0);
    if (listSize < 0)
        return errno == ENOTSUP ? MoveResult{MoveStatus::moved, 0} : MoveResult{MoveStatus::failed, errno};
    QByteArray names(listSize, Qt::Uninitialized);
    listSize = ::flistxattr(from, names.data(), size_t(names.size()));
    if (listSize < 0)
        return {MoveStatus::failed, errno};
    names.truncate(listSize);
    for (const QByteArray &name : names.split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            return {MoveStatus::failed, errno};
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t read = ::fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
        if (read < 0)
            return {MoveStatus::failed, errno};
        const int set = steps.setAttribute ? steps.setAttribute(to, name.constData(), value.constData(), size_t(read))
                                           : ::fsetxattr(to, name.constData(), value.constData(), size_t(read), 0);
        if (set == 0)
            continue;
        const int error = errno;
        if (!refusesUserAttributes(error))
            return {MoveStatus::failed, error};
        if (!isDownloadOrigin(name))
            return {MoveStatus::attributesNotKept, error};
    }
    return {MoveStatus::moved, 0};
}

// A new hidden file in the target's folder, created exclusively; its name
// in `name`. The move is in the journal (`entry`) before the file exists, so
// an interruption from here on is settled at the next start: the hidden
// copy removed, or a published copy's source removed when it is the same.
int createHiddenFile(int folder, const QByteArray &from, const QByteArray &to, const FileIdentity &source,
                     QByteArray &name, JournalEntry &entry)
{
    entry = JournalEntry();
    struct stat folderStat;
    if (::fstat(folder, &folderStat) != 0)
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".vantrello-move-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        JournalRecord record;
        record.kind = JournalRecord::Kind::move;
        record.source = from;
        record.destination = to;
        record.temporary = placeOf(to).folder + '/' + name;
        record.sourceIdentity = source;
        record.temporaryDevice = quint64(folderStat.st_dev);
        entry = JournalEntry(record);
        if (!entry.isWritten()) {
            errno = entry.error();
            return -1;
        }
        const int fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 && !entry.recordTemporary(fd)) {
            ::close(fd);
            ::unlinkat(folder, name.constData(), 0);
            errno = entry.error();
            return -1;
        }
        if (fd >= 0 || errno != EEXIST)
            return fd;
        entry.end();
    }
    return -1;
}

// What the entry `name` of the folder is now, looked at through a descriptor
// of its own (O_PATH opens nothing, so a pipe or device put there cannot
// block).
std::optional<FileIdentity> entryIdentity(int folder, const char *name)
{
    const Descriptor now(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (now.fd < 0)
        return std::nullopt;
    return identityOf(now.fd);
}

// What one move across file systems holds open from its first step to its
// last: both folders (every step acts on the same ones, whatever is renamed
// above them meanwhile) and the file it copies.
struct CrossDeviceMove
{
    CrossDeviceMove(const QByteArray &from, const QByteArray &to) : source(placeOf(from)), target(placeOf(to)) {}

    PathPlace source;
    PathPlace target;
    Descriptor sourceFolder;
    Descriptor targetFolder;
    Descriptor input;
    FileIdentity copied; // the source as it was when opened
    struct stat sourceStat {};
};

// Opens both folders and the source, read without marking the user's file
// as used. Only a regular file is copied (a link or anything else: EXDEV),
// and a taken target name is known before anything is written; gives the
// result of a move refused here, nothing when it may go on.
std::optional<MoveResult> openMove(CrossDeviceMove &move)
{
    move.sourceFolder.fd = ::open(move.source.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    move.targetFolder.fd = ::open(move.target.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (move.sourceFolder.fd < 0 || move.targetFolder.fd < 0)
        return failure(errno);
    move.input.fd =
        openWithoutAccessTime(move.sourceFolder.fd, move.source.name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (move.input.fd < 0)
        return failure(errno == ELOOP ? EXDEV : errno);
    const std::optional<FileIdentity> copied = identityOf(move.input.fd);
    if (!copied || ::fstat(move.input.fd, &move.sourceStat) != 0)
        return failure(errno);
    move.copied = *copied;
    if (!S_ISREG(move.sourceStat.st_mode))
        return MoveResult{MoveStatus::failed, EXDEV};
    struct stat existing;
    if (::fstatat(move.targetFolder.fd, move.target.name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return MoveResult{MoveStatus::targetExists, EEXIST};
    return std::nullopt;
}

// Copies every byte of `input` into `output`, counting them in `written`;
// 0, or the errno of the read or write that failed.
int copyBytes(int input, int output, const CrossDeviceSteps &steps, qint64 &written)
{
    QByteArray buffer(qsizetype(kChunk), Qt::Uninitialized);
    for (;;) {
        const ssize_t n = readSome(input, buffer.data(), kChunk, off_t(written));
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (!writeAll(output, buffer.constData(), size_t(n), steps.write))
            return errno;
        written += n;
    }
}

// Gives the copy the rest of what the user knows the file by: its "user."
// attributes, permissions and times, then syncs it. The times go last:
// nothing after them may change the modification time.
MoveResult finishCopy(int input, int output, const struct stat &sourceStat, const CrossDeviceSteps &steps)
{
    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    const MoveResult attributes = copyUserAttributes(input, output, steps);
    if (attributes.status != MoveStatus::moved)
        return attributes;
    if (::fchmod(output, sourceStat.st_mode & 07777) != 0 || ::futimens(output, times) != 0 || ::fsync(output) != 0)
        return {MoveStatus::failed, errno};
    return {MoveStatus::moved, 0};
}

// The copy's identity when it is whole: the source did not change while it
// was read, and the copy has its length (and, for files small enough to
// read twice, its bytes); nothing otherwise.
std::optional<FileIdentity> wholeCopy(int input, int output, const FileIdentity &copied, qint64 written)
{
    const std::optional<FileIdentity> sourceNow = identityOf(input);
    const std::optional<FileIdentity> copy = identityOf(output);
    if (!sourceNow || !sourceNow->unchanged(copied) || !copy || written != copied.length
        || copy->length != copied.length
        || (copied.length <= kComparedBytes && !sameContent(input, output, copied.length)))
        return std::nullopt;
    return copy;
}

// Gives the hidden copy the target's name, never replacing anything, and
// makes the new name durable; 0, or the errno of the rename.
int publishCopy(int folder, const QByteArray &hidden, const QByteArray &name)
{
    if (::renameat2(folder, hidden.constData(), folder, name.constData(), RENAME_NOREPLACE) != 0)
        return errno;
    ::fsync(folder);
    return 0;
}

// Removes the source once the copy is published, only while its path still
// names the very file that was copied, unchanged: one saved or renamed onto
// it while the copy ran is not what was copied. Otherwise the copy is taken
// back (only while it is still the one made here), so a move that cannot
// finish is one that did not happen.
MoveResult removeSource(const CrossDeviceMove &move, const FileIdentity &copy)
{
    const auto takeBack = [&](int error) {
        const std::optional<FileIdentity> placed = entryIdentity(move.targetFolder.fd, move.target.name.constData());
        if (placed && placed->sameFile(copy))
            ::unlinkat(move.targetFolder.fd, move.target.name.constData(), 0);
        return MoveResult{MoveStatus::failed, error};
    };
    const std::optional<FileIdentity> sourceAtPath = entryIdentity(move.sourceFolder.fd, move.source.name.constData());
    if (!sourceAtPath || !sourceAtPath->unchanged(move.copied))
        return takeBack(ESTALE);
    if (::unlinkat(move.sourceFolder.fd, move.source.name.constData(), 0) != 0)
        return takeBack(errno);
    // The journal's record goes when the move returns; on another file
    // system a power cut could keep that removal and lose the unlink,
    // leaving the file in two places with no record of the move.
    ::fsync(move.sourceFolder.fd);
    return {MoveStatus::moved, 0};
}

// The copy is made under a hidden name, finished, checked and published
// before the source goes; the journal's entry lives until this returns.
MoveResult moveAcrossFileSystems(const QByteArray &from, const QByteArray &to, const CrossDeviceSteps &steps)
{
    CrossDeviceMove move(from, to);
    if (const std::optional<MoveResult> refused = openMove(move))
        return *refused;

    QByteArray hidden;
    JournalEntry entry;
    const Descriptor output(createHiddenFile(move.targetFolder.fd, from, to, move.copied, hidden, entry));
    if (output.fd < 0)
        return entry.error() != 0 ? MoveResult{MoveStatus::notRecorded, errno} : failure(errno);
    // From here on the hidden file is ours: every failure removes it again.
    const auto discard = [&](int error) {
        ::unlinkat(move.targetFolder.fd, hidden.constData(), 0);
        return MoveResult{MoveStatus::failed, error};
    };

    qint64 written = 0;
    if (const int error = copyBytes(move.input.fd, output.fd, steps, written))
        return discard(error);
    const MoveResult finished = finishCopy(move.input.fd, output.fd, move.sourceStat, steps);
    if (finished.status != MoveStatus::moved) {
        discard(finished.error);
        return finished;
    }
    const std::optional<FileIdentity> copy = wholeCopy(move.input.fd, output.fd, move.copied, written);
    if (!copy)
        return discard(EIO);
    if (const int error = publishCopy(move.targetFolder.fd, hidden, move.target.name)) {
        discard(error);
        return failure(error);
    }

    if (steps.beforeRemovingSource)
        steps.beforeRemovingSource();
    return removeSource(move, *copy);
}

} // namespace

std::optional<QByteArray> fileSystemPath(const QString &path)
{
    QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || encoded.contains('\0'))
        return std::nullopt;
    return encoded;
}

std::optional<QStringList> entryNames(const QString &folder)
{
    const std::optional<QByteArray> encoded = fileSystemPath(folder);
    DIR *dir = encoded ? ::opendir(encoded->constData()) : nullptr;
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

bool existsAt(const QString &path)
{
    // When it cannot be known (a folder that may not be searched, a name too
    // long to exist) the answer is no: callers go on to a move or creation
    // that refuses to replace anything and fails there, instead of looking
    // for a free name for ever.
    const std::optional<QByteArray> encoded = fileSystemPath(path);
    struct stat st;
    return encoded && (::lstat(encoded->constData(), &st) == 0 || errno == EOVERFLOW);
}

MoveResult renameWithoutReplacing(const QString &from, const QString &to)
{
    const std::optional<QByteArray> source = fileSystemPath(from);
    const std::optional<QByteArray> target = fileSystemPath(to);
    if (!source || !target)
        return {MoveStatus::failed, EINVAL};
    if (::renameat2(AT_FDCWD, source->constData(), AT_FDCWD, target->constData(), RENAME_NOREPLACE) == 0)
        return {MoveStatus::moved, 0};
    return failure(errno);
}

MoveResult moveWithoutReplacing(const QString &from, const QString &to, const CrossDeviceSteps &steps)
{
    const MoveResult renamed = renameWithoutReplacing(from, to);
    if (renamed.status != MoveStatus::failed || renamed.error != EXDEV)
        return renamed;
    return moveAcrossFileSystems(*fileSystemPath(from), *fileSystemPath(to), steps);
}

bool sameContent(int a, int b, qint64 length)
{
    QByteArray left(qsizetype(kChunk), Qt::Uninitialized);
    QByteArray right(qsizetype(kChunk), Qt::Uninitialized);
    for (qint64 offset = 0; offset < length;) {
        const size_t want = size_t(qMin<qint64>(qint64(kChunk), length - offset));
        const ssize_t l = readSome(a, left.data(), want, off_t(offset));
        const ssize_t r = readSome(b, right.data(), want, off_t(offset));
        if (l <= 0 || l != r || std::memcmp(left.constData(), right.constData(), size_t(l)) != 0)
            return false;
        offset += l;
    }
    return true;
}
