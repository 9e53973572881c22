/*
 * Converts undo records to JSON and back, and reconciles the records of unfinished moves with what
 * is on disk. Storing passes each record through encode, marks the pending run and replaces the
 * file atomically. Loading takes two passes: decode checks every entry first, and only when all
 * are well formed does settled look up the files of the pending ones. The size limit is applied
 * both when storing and when reading, so a record is not written that would be too large to load.
 */
#include "Vantrello/fileops/UndoRecordFile.h"

#include "Vantrello/platform/DataFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <optional>

namespace {

// Far above a sort of tens of thousands of files with long paths; a larger
// file was not written here and is not parsed.
constexpr qint64 kMaxRecordBytes = 32 * 1024 * 1024;
// Written into each record and required on loading: a record with another number loads as empty.
constexpr int kFormat = 1;

const QString kFormatKey = QStringLiteral("format");
const QString kMovesKey = QStringLiteral("moves");
const QString kPendingKey = QStringLiteral("pending");
const QString kMoving = QStringLiteral("moving");
const QString kMovingBack = QStringLiteral("movingBack");

QString typeName(FileIdentity::Type type)
{
    switch (type) {
    case FileIdentity::Type::regular:
        return QStringLiteral("regular");
    case FileIdentity::Type::directory:
        return QStringLiteral("directory");
    case FileIdentity::Type::symlink:
        return QStringLiteral("symlink");
    case FileIdentity::Type::other:
        break;
    }
    return QStringLiteral("other");
}

// Inverts typeName by trying each type, so the names are spelled in one place only. A text that
// names no type gives nothing, and decode then refuses the entry.
std::optional<FileIdentity::Type> typeOf(const QJsonValue &value)
{
    for (FileIdentity::Type type : {FileIdentity::Type::regular, FileIdentity::Type::directory,
                                    FileIdentity::Type::symlink, FileIdentity::Type::other}) {
        if (value.toString() == typeName(type))
            return type;
    }
    return std::nullopt;
}

// 64-bit numbers are written as decimal text: a JSON number (a double) would
// round device and inode numbers.
template<typename Number>
std::optional<Number> numberOf(const QJsonValue &value)
{
    // A JSON number is refused as well, even a small one: as a double, 9007199254740993 becomes
    // 9007199254740992.
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const QString text = value.toString();
    if constexpr (std::is_unsigned_v<Number>) {
        const Number number = text.toULongLong(&ok);
        return ok ? std::optional<Number>(number) : std::nullopt;
    } else {
        const Number number = text.toLongLong(&ok);
        return ok ? std::optional<Number>(number) : std::nullopt;
    }
}

// A path as the moves take it: absolute and without NUL.
std::optional<QString> pathOf(const QJsonValue &value)
{
    const QString path = value.toString();
    // A missing key or a value that is not a string reads as an empty path and fails the first
    // test.
    if (!path.startsWith(QLatin1Char('/')) || !fileSystemPath(path))
        return std::nullopt;
    return path;
}

QJsonObject encode(const RenameRecord &record, std::optional<PendingMoves::Step> pending)
{
    QJsonObject object{
        {QStringLiteral("from"), record.from},
        {QStringLiteral("to"), record.to},
        {QStringLiteral("type"), typeName(record.moved.type)},
        {QStringLiteral("device"), QString::number(record.moved.device)},
        {QStringLiteral("inode"), QString::number(record.moved.inode)},
        {QStringLiteral("length"), QString::number(record.moved.length)},
        {QStringLiteral("modified"), QString::number(record.moved.modifiedNs)},
        {QStringLiteral("changed"), QString::number(record.moved.changedNs)},
    };
    // Left out for a finished move, so the absence of the key is what tells decode that the move
    // was made.
    if (pending)
        object.insert(kPendingKey, *pending == PendingMoves::Step::moving ? kMoving : kMovingBack);
    return object;
}

struct StoredMove
{
    RenameRecord record;
    std::optional<PendingMoves::Step> pending;
};

std::optional<StoredMove> decode(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    std::optional<PendingMoves::Step> pending;
    // An absent key means a finished move, but a step that is present and unknown refuses the
    // entry: taken as finished, it could claim a move that never happened.
    if (const QJsonValue step = object.value(kPendingKey); !step.isUndefined()) {
        if (step == kMoving)
            pending = PendingMoves::Step::moving;
        else if (step == kMovingBack)
            pending = PendingMoves::Step::movingBack;
        else
            return std::nullopt;
    }
    const std::optional<QString> from = pathOf(object.value(QStringLiteral("from")));
    const std::optional<QString> to = pathOf(object.value(QStringLiteral("to")));
    const std::optional<FileIdentity::Type> type = typeOf(object.value(QStringLiteral("type")));
    const auto device = numberOf<quint64>(object.value(QStringLiteral("device")));
    const auto inode = numberOf<quint64>(object.value(QStringLiteral("inode")));
    const auto length = numberOf<qint64>(object.value(QStringLiteral("length")));
    const auto modified = numberOf<qint64>(object.value(QStringLiteral("modified")));
    const auto changed = numberOf<qint64>(object.value(QStringLiteral("changed")));
    // The numbers are tested for being there, not for being nonzero, so 0 is accepted in each of
    // them; `length` alone is also barred from being negative. Equal paths are refused because
    // such an entry describes no move.
    if (!from || !to || *from == *to || !type || !device || !inode || !length || *length < 0 || !modified || !changed)
        return std::nullopt;
    return StoredMove{RenameRecord{*from, *to, FileIdentity{*type, *device, *inode, *length, *modified, *changed}},
                      pending};
}

// The record as the files now stand; nothing when the move it describes is
// not (or no longer) made.
std::optional<RenameRecord> settled(const StoredMove &stored)
{
    const RenameRecord &record = stored.record;
    if (!stored.pending)
        return record;
    if (*stored.pending == PendingMoves::Step::moving) {
        // A file at `to` is not enough: it must be the one recorded at `from`, or the move was not
        // made. The identity found now replaces the stored one, since a file copied to another
        // device has a new device and inode there.
        const std::optional<FileIdentity> atNewPlace = identityOf(record.to);
        if (!atNewPlace || !isMovedFile(record.moved, *atNewPlace))
            return std::nullopt;
        return RenameRecord{record.from, record.to, *atNewPlace};
    }
    // The undo counts as done only when `from` holds the moved file itself. When nothing or some
    // other file is there, the record stays, so that undo can still be tried; `to` is not looked
    // at here.
    const std::optional<FileIdentity> atOldPlace = identityOf(record.from);
    if (atOldPlace && isMovedFile(record.moved, *atOldPlace))
        return std::nullopt;
    return record;
}

} // namespace

bool isMovedFile(const FileIdentity &was, const FileIdentity &now)
{
    if (now.type != was.type)
        return false;
    // On one device the inode alone decides, so a file edited after the move still matches, while
    // another file with equal length and time does not. Across devices the inode says nothing, and
    // the test below takes over.
    if (now.device == was.device)
        return now.inode == was.inode;
    return now.length == was.length && now.modifiedNs == was.modifiedNs;
}

std::optional<QByteArray> undoRecordBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes)
        return std::nullopt;
    // One byte past the limit is asked for so that a file that grew after the size test is
    // noticed: 33554432 bytes are accepted, 33554433 are refused rather than cut short.
    QByteArray bytes = file.read(kMaxRecordBytes + 1);
    if (bytes.size() > kMaxRecordBytes)
        return std::nullopt;
    return bytes;
}

bool restoreUndoRecord(const QString &path, const std::optional<QByteArray> &bytes)
{
    if (bytes)
        return writeFileAtomically(path, *bytes);
    // Removing a file that is already absent fails, yet the wanted state is reached, so the second
    // test counts that as success.
    return QFile::remove(path) || !QFile::exists(path);
}

QList<RenameRecord> loadUndoRecord(const QString &path)
{
    const std::optional<QByteArray> bytes = undoRecordBytes(path);
    if (!bytes)
        return {};
    const QJsonObject root = QJsonDocument::fromJson(*bytes).object();
    // Text that does not parse gives an empty object, whose missing format reads as 0 and is
    // refused here.
    if (root.value(kFormatKey).toInt() != kFormat || !root.value(kMovesKey).isArray())
        return {};
    QList<StoredMove> stored;
    for (const QJsonValue &value : root.value(kMovesKey).toArray()) {
        std::optional<StoredMove> move = decode(value);
        // One entry not as written here and the whole record is suspect.
        if (!move)
            return {};
        stored.append(std::move(*move));
    }
    QList<RenameRecord> records;
    records.reserve(stored.size());
    // Stored order is kept, but pending moves that were not made, or were already undone, drop
    // out, so the result can be shorter than the stored list.
    for (const StoredMove &move : std::as_const(stored)) {
        if (std::optional<RenameRecord> record = settled(move))
            records.append(std::move(*record));
    }
    return records;
}

bool storeUndoRecord(const QString &path, const QList<RenameRecord> &records, const PendingMoves &pending)
{
    QJsonArray moves;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // The run is half-open: after 2 moves made and with 3 planned, `first` is 2 and `count` 3,
        // which marks indexes 2, 3 and 4. The default count of 0 marks none.
        const bool underWay = i >= pending.first && i < pending.first + pending.count;
        moves.append(encode(records[i], underWay ? std::optional(pending.step) : std::nullopt));
    }
    const QJsonObject root{{kFormatKey, kFormat}, {kMovesKey, moves}};
    QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // One too large to be read back would undo nothing after a restart; the
    // one before it must not stand in for it either. Moves not yet made are
    // not begun instead: the stored record still names all that were.
    if (bytes.size() > kMaxRecordBytes && pending.count > 0) {
        // Set by hand, since no system call has failed: the file has not been touched yet.
        errno = EFBIG;
        return false;
    }
    // With no move pending there is nothing left to hold back, so an empty list is stored in place
    // of the records, and the result is true once that is written.
    if (bytes.size() > kMaxRecordBytes)
        bytes = QJsonDocument(QJsonObject{{kFormatKey, kFormat}, {kMovesKey, QJsonArray()}}).toJson(QJsonDocument::Compact);
    int error = 0;
    if (writeFileAtomically(path, bytes, &error))
        return true;
    errno = error;
    return false;
}

QString sortUndoRecordPath()
{
    return dataFolderPath() + QStringLiteral("/sort-undo.json");
}

QString renameUndoRecordPath()
{
    return dataFolderPath() + QStringLiteral("/rename-undo.json");
}
