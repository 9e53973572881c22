#include "Vantrello/platform/OperationJournal.h"

#include "Vantrello/platform/Descriptor.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/FileMoves.h"
#include "Vantrello/platform/PathPlace.h"
#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/platform/WriteAll.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A record names three paths of at most PATH_MAX bytes each, in base64:
// anything larger is not one of ours, and is never read whole.
constexpr qint64 kMaxRecordBytes = 64 * 1024;
// One pass looks at this many journal files at most; the rest wait for the
// next (a journal this full is not the program's own doing).
constexpr int kMaxEntriesPerPass = 10000;

const QByteArray kEntryPrefix = QByteArrayLiteral("entry-");
const QByteArray kPendingPrefix = QByteArrayLiteral("pending-");
const QByteArray kMovePrefix = QByteArrayLiteral(".vantrello-move-");
const QByteArray kRenamePrefix = QByteArrayLiteral(".vantrello-rename-");
const QByteArray kOutputMark = QByteArrayLiteral(".vantrello-");

QByteArray randomLettersAndDigits(int count)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray text(count, Qt::Uninitialized);
    for (char &c : text)
        c = kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))];
    return text;
}

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool allOf(const QByteArray &text, bool (*test)(char))
{
    return std::all_of(text.cbegin(), text.cend(), test);
}

QByteArray absolute(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    return QFile::encodeName(QDir::currentPath()) + '/' + path;
}

// A path a record may name: absolute, no NUL, a last name, and no "." or
// ".." step that would lead elsewhere than it reads.
bool isPlainAbsolutePath(const QByteArray &path)
{
    if (!path.startsWith('/') || path.size() > PATH_MAX || path.contains('\0') || path.endsWith('/'))
        return false;
    for (const QByteArray &step : path.split('/')) {
        if (step == "." || step == "..")
            return false;
    }
    return true;
}

bool isOurTemporaryName(JournalRecord::Kind kind, const QByteArray &name)
{
    switch (kind) {
    case JournalRecord::Kind::move: {
        const QByteArray rest = name.mid(kMovePrefix.size());
        return name.startsWith(kMovePrefix) && !rest.isEmpty() && rest.size() <= 16
            && allOf(rest, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
    }
    case JournalRecord::Kind::rename: {
        const QByteArray rest = name.mid(kRenamePrefix.size());
        return name.startsWith(kRenamePrefix) && rest.size() == 36
            && allOf(rest, [](char c) { return (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9') || c == '-'; });
    }
    case JournalRecord::Kind::restore:
        return false;
    case JournalRecord::Kind::output: {
        // "." hint ".vantrello-" six letters and digits.
        const qsizetype mark = name.size() - 6 - kOutputMark.size();
        if (!name.startsWith('.') || mark < 1 || name.mid(mark, kOutputMark.size()) != kOutputMark)
            return false;
        const QByteArray hint = name.mid(1, mark - 1);
        return hint.size() <= 32 && allOf(hint, isLetterOrDigit) && allOf(name.right(6), isLetterOrDigit);
    }
    }
    return false;
}

const char *kindName(JournalRecord::Kind kind)
{
    switch (kind) {
    case JournalRecord::Kind::move:
        return "move";
    case JournalRecord::Kind::rename:
        return "rename";
    case JournalRecord::Kind::restore:
        return "restore";
    case JournalRecord::Kind::output:
        break;
    }
    return "output";
}

QByteArray encodeRecord(const JournalRecord &record)
{
    const auto number = [](auto value) { return QString::number(value); };
    const auto path = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };
    const FileIdentity &source = record.sourceIdentity;
    const QJsonObject object{
        {QStringLiteral("kind"), QString::fromLatin1(kindName(record.kind))},
        {QStringLiteral("source"), path(record.source)},
        {QStringLiteral("destination"), path(record.destination)},
        {QStringLiteral("temporary"), path(record.temporary)},
        {QStringLiteral("temporaryDevice"), number(record.temporaryDevice)},
        {QStringLiteral("temporaryInode"), number(record.temporaryInode)},
        {QStringLiteral("sourceDevice"), number(source.device)},
        {QStringLiteral("sourceInode"), number(source.inode)},
        {QStringLiteral("sourceLength"), number(source.length)},
        {QStringLiteral("sourceModified"), number(source.modifiedNs)},
        {QStringLiteral("sourceChanged"), number(source.changedNs)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The kind of the name kindName gives it; nothing for any other text.
std::optional<JournalRecord::Kind> kindNamed(const QString &name)
{
    for (const JournalRecord::Kind kind : {JournalRecord::Kind::move, JournalRecord::Kind::rename,
                                           JournalRecord::Kind::output, JournalRecord::Kind::restore}) {
        if (name == QLatin1String(kindName(kind)))
            return kind;
    }
    return std::nullopt;
}

// The fields as encodeRecord writes them: paths in base64, numbers as
// decimal text. Nothing when one is missing or not of its form.
std::optional<JournalRecord> readFields(const QJsonObject &object)
{
    const std::optional<JournalRecord::Kind> kind = kindNamed(object.value(QStringLiteral("kind")).toString());
    if (!kind)
        return std::nullopt;
    bool ok = true;
    const auto path = [&](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        ok = ok && value.isString();
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        ok = ok && bool(decoded);
        return decoded.decoded;
    };
    const auto unsignedNumber = [&](const char *key) {
        bool read = false;
        const quint64 value = object.value(QLatin1String(key)).toString().toULongLong(&read);
        ok = ok && read;
        return value;
    };
    const auto signedNumber = [&](const char *key) {
        bool read = false;
        const qint64 value = object.value(QLatin1String(key)).toString().toLongLong(&read);
        ok = ok && read;
        return value;
    };

    JournalRecord record;
    record.kind = *kind;
    record.source = path("source");
    record.destination = path("destination");
    record.temporary = path("temporary");
    record.temporaryDevice = unsignedNumber("temporaryDevice");
    // Absent from a record written before the hidden file was made.
    if (object.contains(QStringLiteral("temporaryInode")))
        record.temporaryInode = unsignedNumber("temporaryInode");
    record.sourceIdentity.type = FileIdentity::Type::regular;
    record.sourceIdentity.device = unsignedNumber("sourceDevice");
    record.sourceIdentity.inode = unsignedNumber("sourceInode");
    record.sourceIdentity.length = signedNumber("sourceLength");
    record.sourceIdentity.modifiedNs = signedNumber("sourceModified");
    record.sourceIdentity.changedNs = signedNumber("sourceChanged");
    if (!ok)
        return std::nullopt;
    return record;
}

// Whether settling can act on the record: its paths are plain absolute
// ones, and its hidden name is of this journal's patterns and lies beside
// the file it stands for. A restore's is the record of its file in the
// same Trash folder, the only thing settling ever removes for it.
bool isSettleable(const JournalRecord &record)
{
    if (!isPlainAbsolutePath(record.temporary))
        return false;
    if (record.kind == JournalRecord::Kind::restore) {
        const PathPlace trashed = placeOf(record.source);
        const PathPlace files = placeOf(trashed.folder);
        const bool isTrashRecord = files.name == "files"
            && record.temporary == files.folder + "/info/" + trashed.name + ".trashinfo";
        return isPlainAbsolutePath(record.source) && isPlainAbsolutePath(record.destination) && isTrashRecord;
    }
    if (!isOurTemporaryName(record.kind, placeOf(record.temporary).name))
        return false;
    const QByteArray folder = placeOf(record.temporary).folder;
    switch (record.kind) {
    case JournalRecord::Kind::output:
    case JournalRecord::Kind::restore:
        return true;
    case JournalRecord::Kind::move:
        return isPlainAbsolutePath(record.source) && isPlainAbsolutePath(record.destination)
            && placeOf(record.destination).folder == folder;
    case JournalRecord::Kind::rename:
        return isPlainAbsolutePath(record.source) && isPlainAbsolutePath(record.destination)
            && placeOf(record.source).folder == folder && placeOf(record.destination).folder == folder;
    }
    return false;
}

// A journal file's record; nothing when it is not JSON of the record's
// fields, or names anything settling could not act on.
std::optional<JournalRecord> decodeRecord(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const std::optional<JournalRecord> record = readFields(document.object());
    if (!record || !isSettleable(*record))
        return std::nullopt;
    return record;
}

// Whether the entry `name` of the folder is still the open file `fd` (not
// removed or replaced since it was opened).
bool stillNamed(int folder, const char *name, int fd)
{
    struct stat byName;
    struct stat open;
    return ::fstatat(folder, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0
        && byName.st_dev == open.st_dev && byName.st_ino == open.st_ino;
}

// The journal's folder and the data folder holding it are ours (0700); the
// folders above them are shared with every other program.
bool makeFolder(const QString &folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    const QByteArray data = placeOf(encoded).folder;
    QDir().mkpath(QFile::decodeName(placeOf(data).folder));
    ::mkdir(data.constData(), 0700);
    return ::mkdir(encoded.constData(), 0700) == 0 || errno == EEXIST;
}

// Whether the folder of a recorded path is there on the recorded device;
// when it is not, the volume the step worked on is not mounted now.
bool folderOnDevice(const QByteArray &path, quint64 device)
{
    struct stat st;
    return ::stat(placeOf(path).folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && quint64(st.st_dev) == device;
}

enum class Presence { absent, present, unknown };

Presence presenceOf(const QByteArray &path, struct stat *st = nullptr)
{
    struct stat local;
    if (::lstat(path.constData(), st ? st : &local) == 0)
        return Presence::present;
    return errno == ENOENT ? Presence::absent : Presence::unknown;
}

enum class Outcome { settled, waiting, unsettled, leftAlone };

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Whether `hidden` is the file the step made at its hidden name: the one
// recorded, or, when the step was interrupted between making it and
// recording it, an empty file made after the record was written.
bool isStepsOwnFile(const JournalRecord &record, const struct stat &hidden, qint64 entryWrittenNs)
{
    if (!S_ISREG(hidden.st_mode))
        return false;
    if (record.temporaryInode != 0)
        return quint64(hidden.st_dev) == record.temporaryDevice && quint64(hidden.st_ino) == record.temporaryInode;
    return hidden.st_size == 0 && nanoseconds(hidden.st_ctim) >= entryWrittenNs;
}

int openQuietly(const QByteArray &path)
{
    return openWithoutAccessTime(AT_FDCWD, path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Removes a move's source whose copy was published: only the very file that
// was copied, unchanged, with no other name, and byte for byte the copy.
bool finishMove(const JournalRecord &record)
{
    const Descriptor sourceFolder(::open(placeOf(record.source).folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Descriptor source(openQuietly(record.source));
    const Descriptor copy(openQuietly(record.destination));
    struct stat sourceStat;
    struct stat copyStat;
    if (sourceFolder.fd < 0 || source.fd < 0 || copy.fd < 0 || ::fstat(source.fd, &sourceStat) != 0
        || ::fstat(copy.fd, &copyStat) != 0)
        return false;
    const std::optional<FileIdentity> sourceNow = identityOf(source.fd);
    if (!sourceNow || !sourceNow->unchanged(record.sourceIdentity) || !S_ISREG(sourceStat.st_mode)
        || sourceStat.st_nlink != 1 || !S_ISREG(copyStat.st_mode)
        || (copyStat.st_dev == sourceStat.st_dev && copyStat.st_ino == sourceStat.st_ino)
        || copyStat.st_size != sourceStat.st_size || !sameContent(source.fd, copy.fd, sourceStat.st_size))
        return false;
    const QByteArray name = placeOf(record.source).name;
    const std::optional<FileIdentity> afterReading = identityOf(source.fd);
    if (!afterReading || !afterReading->unchanged(record.sourceIdentity)
        || !stillNamed(sourceFolder.fd, name.constData(), source.fd)
        || ::unlinkat(sourceFolder.fd, name.constData(), 0) != 0)
        return false;
    ::fsync(sourceFolder.fd);
    return true;
}

// A step whose output still has its hidden name was never published:
// nothing else was touched, and the hidden file goes when it is the one the
// step made; anything else there is left alone. Absent once the hidden name
// is gone, which only the step's caller can judge.
std::optional<Outcome> removeUnpublished(const JournalRecord &record, qint64 entryWrittenNs)
{
    if (!folderOnDevice(record.temporary, record.temporaryDevice))
        return Outcome::waiting;
    struct stat hidden;
    switch (presenceOf(record.temporary, &hidden)) {
    case Presence::present:
        if (!isStepsOwnFile(record, hidden, entryWrittenNs))
            return Outcome::leftAlone;
        if (::unlink(record.temporary.constData()) != 0 && errno != ENOENT)
            return Outcome::waiting;
        return Outcome::settled;
    case Presence::unknown:
        return Outcome::waiting;
    case Presence::absent:
        break;
    }
    return std::nullopt;
}

Outcome settleMove(const JournalRecord &record, qint64 entryWrittenNs)
{
    if (const std::optional<Outcome> unpublished = removeUnpublished(record, entryWrittenNs))
        return *unpublished;
    if (!folderOnDevice(record.source, record.sourceIdentity.device))
        return Outcome::waiting;
    const Presence source = presenceOf(record.source);
    const Presence destination = presenceOf(record.destination);
    if (source == Presence::unknown || destination == Presence::unknown)
        return Outcome::waiting;
    // Published and source gone (done), or never published (nothing done).
    if (source == Presence::absent || destination == Presence::absent)
        return Outcome::settled;
    return finishMove(record) ? Outcome::settled : Outcome::unsettled;
}

// An output published under its name is done.
Outcome settleOutput(const JournalRecord &record, qint64 entryWrittenNs)
{
    return removeUnpublished(record, entryWrittenNs).value_or(Outcome::settled);
}

// The file under the hidden name is the user's own: it gets its old name
// back, else the new one, never replacing anything.
Outcome settleRename(const JournalRecord &record)
{
    if (!folderOnDevice(record.temporary, record.temporaryDevice))
        return Outcome::waiting;
    switch (presenceOf(record.temporary)) {
    case Presence::absent:
        return Outcome::settled;
    case Presence::unknown:
        return Outcome::waiting;
    case Presence::present:
        break;
    }
    const QString hidden = QFile::decodeName(record.temporary);
    for (const QByteArray &place : {record.source, record.destination}) {
        if (renameWithoutReplacing(hidden, QFile::decodeName(place)).status == MoveStatus::moved)
            return Outcome::settled;
    }
    return Outcome::unsettled;
}

// A file still in the Trash was not moved; one back at its place (and gone
// from the Trash) leaves a record that names nothing, which goes. Anything
// else is the Trash's own business.
Outcome settleRestore(const JournalRecord &record)
{
    if (!folderOnDevice(record.source, record.sourceIdentity.device))
        return Outcome::waiting;
    switch (presenceOf(record.source)) {
    case Presence::present:
        return Outcome::settled;
    case Presence::unknown:
        return Outcome::waiting;
    case Presence::absent:
        break;
    }
    // The rename changed its change time; a file made there since (which
    // may even reuse the inode number) differs in more than that.
    const std::optional<FileIdentity> back = identityOf(QFile::decodeName(record.destination));
    const FileIdentity &moved = record.sourceIdentity;
    const bool isTheFile = back && back->sameFile(moved) && back->length == moved.length
        && back->modifiedNs == moved.modifiedNs;
    if (isTheFile && ::unlink(record.temporary.constData()) != 0 && errno != ENOENT)
        return Outcome::waiting;
    return Outcome::settled;
}

// `entryWrittenNs`: when the step's record was written.
Outcome settle(const JournalRecord &record, qint64 entryWrittenNs, QStringList &unsettled)
{
    switch (record.kind) {
    case JournalRecord::Kind::restore:
        return settleRestore(record);
    case JournalRecord::Kind::output:
        return settleOutput(record, entryWrittenNs);
    case JournalRecord::Kind::move: {
        const Outcome outcome = settleMove(record, entryWrittenNs);
        if (outcome == Outcome::unsettled)
            unsettled << QFile::decodeName(record.source) << QFile::decodeName(record.destination);
        return outcome;
    }
    case JournalRecord::Kind::rename: {
        const Outcome outcome = settleRename(record);
        if (outcome == Outcome::unsettled)
            unsettled << QFile::decodeName(record.temporary);
        return outcome;
    }
    }
    return Outcome::waiting;
}

std::optional<QByteArray> readBounded(int fd)
{
    QByteArray bytes(qsizetype(kMaxRecordBytes + 1), Qt::Uninitialized);
    const qint64 size = readFully(fd, bytes.data(), bytes.size());
    if (size < 0 || size > kMaxRecordBytes)
        return std::nullopt;
    bytes.truncate(size);
    return bytes;
}

void settleJournalFile(int folder, const QByteArray &name, SettleMode mode, SettleReport &report)
{
    const Descriptor file(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        // A link is no record of ours: only the link goes.
        if (errno == ELOOP)
            ::unlinkat(folder, name.constData(), 0);
        return;
    }
    // Held by a step still under way (here or in another instance).
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(folder, name.constData(), file.fd))
        return;
    const auto drop = [&] { ::unlinkat(folder, name.constData(), 0); };
    // A record that was never completed: its step never began.
    if (name.startsWith(kPendingPrefix))
        return drop();
    struct stat st;
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxRecordBytes)
        return drop();
    const std::optional<QByteArray> bytes = readBounded(file.fd);
    const std::optional<JournalRecord> record = bytes ? decodeRecord(*bytes) : std::nullopt;
    if (!record)
        return drop();
    QStringList unsettled;
    switch (settle(*record, nanoseconds(st.st_mtim), unsettled)) {
    case Outcome::settled:
        ++report.settled;
        return drop();
    case Outcome::leftAlone:
        report.leftAlone << QFile::decodeName(record->temporary);
        return drop();
    case Outcome::waiting:
        ++report.waiting;
        return;
    case Outcome::unsettled:
        if (mode == SettleMode::quiet) {
            ++report.waiting;
            return;
        }
        report.unsettled << unsettled;
        return drop();
    }
}

} // namespace

QString operationJournalFolder()
{
    return dataFolderPath() + QStringLiteral("/operations");
}

QByteArray hiddenOutputName(const QByteArray &hint)
{
    return '.' + hint + kOutputMark + randomLettersAndDigits(6);
}

JournalEntry::JournalEntry(const JournalRecord &record, const QString &folder)
    : m_record(record)
{
    for (QByteArray *path : {&m_record.source, &m_record.destination, &m_record.temporary}) {
        if (!path->isEmpty())
            *path = absolute(*path);
    }
    const QByteArray contents = encodeRecord(m_record);
    // A record that settling would not read back (a "." or ".." step, a
    // hidden name not of ours) could never be settled: its step must not
    // begin.
    if (!decodeRecord(contents)) {
        m_error = EINVAL;
        return;
    }
    if (!makeFolder(folder)) {
        m_error = errno;
        return;
    }
    m_folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_folder < 0) {
        m_error = errno;
        return;
    }
    // Written under a pending name and renamed when whole and synced, so a
    // record is either complete or known to be unfinished. A settle that
    // takes the pending file first (before it is locked here) removes it:
    // then another try.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray suffix = randomLettersAndDigits(16);
        const QByteArray pending = kPendingPrefix + suffix;
        const int fd = ::openat(m_folder, pending.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(m_folder, pending.constData(), fd)) {
            ::close(fd);
            continue;
        }
        const QByteArray name = kEntryPrefix + suffix;
        if (!writeAll(fd, contents.constData(), size_t(contents.size())) || ::fsync(fd) != 0
            || ::renameat2(m_folder, pending.constData(), m_folder, name.constData(), RENAME_NOREPLACE) != 0) {
            const int error = errno;
            ::unlinkat(m_folder, pending.constData(), 0);
            ::close(fd);
            errno = error;
            break;
        }
        if (::fsync(m_folder) != 0) {
            const int error = errno;
            ::unlinkat(m_folder, name.constData(), 0);
            ::close(fd);
            errno = error;
            break;
        }
        m_fd = fd;
        m_name = name;
        return;
    }
    m_error = errno ? errno : EAGAIN;
    ::close(m_folder);
    m_folder = -1;
}

JournalEntry::~JournalEntry()
{
    end();
}

JournalEntry::JournalEntry(JournalEntry &&other) noexcept
    : m_record(std::move(other.m_record))
    , m_folder(std::exchange(other.m_folder, -1))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_name(std::move(other.m_name))
    , m_error(other.m_error)
{
}

JournalEntry &JournalEntry::operator=(JournalEntry &&other) noexcept
{
    if (this != &other) {
        end();
        m_record = std::move(other.m_record);
        m_folder = std::exchange(other.m_folder, -1);
        m_fd = std::exchange(other.m_fd, -1);
        m_name = std::move(other.m_name);
        m_error = other.m_error;
    }
    return *this;
}

bool JournalEntry::recordTemporary(int fd)
{
    struct stat made;
    if (m_fd < 0 || ::fstat(fd, &made) != 0) {
        m_error = m_fd < 0 ? EBADF : errno;
        errno = m_error;
        return false;
    }
    m_record.temporaryInode = quint64(made.st_ino);
    // Rewritten in place under its lock; a record cut short by a crash
    // midway no longer reads as one, and settling then touches nothing.
    const QByteArray contents = encodeRecord(m_record);
    if (::lseek(m_fd, 0, SEEK_SET) == 0 && writeAll(m_fd, contents.constData(), size_t(contents.size()))
        && ::ftruncate(m_fd, off_t(contents.size())) == 0 && ::fsync(m_fd) == 0)
        return true;
    m_error = errno;
    return false;
}

void JournalEntry::end()
{
    // Removed while still locked, so no settle can take the step for an
    // interrupted one in between.
    if (m_fd >= 0) {
        ::unlinkat(m_folder, m_name.constData(), 0);
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_folder >= 0) {
        ::close(m_folder);
        m_folder = -1;
    }
}

SettleReport settleInterruptedOperations(SettleMode mode, const QString &folder)
{
    SettleReport report;
    const Descriptor journal(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (journal.fd < 0)
        return report;
    QList<QByteArray> names;
    // The listing gets a descriptor of its own, which closedir closes; when
    // fdopendir fails it stays this function's to close.
    const int listed = ::dup(journal.fd);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir && listed >= 0)
        ::close(listed);
    if (dir) {
        while (const struct dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if ((name.startsWith(kEntryPrefix) || name.startsWith(kPendingPrefix)) && names.size() < kMaxEntriesPerPass)
                names.append(name);
        }
        ::closedir(dir);
    }
    for (const QByteArray &name : names)
        settleJournalFile(journal.fd, name, mode, report);
    return report;
}
