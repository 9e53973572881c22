#include "Vantrello/fileops/UndoRecordFile.h"

#include "Vantrello/platform/DataFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// Far above a sort of tens of thousands of files with long paths; a larger
// file was not written here and is not parsed.
constexpr qint64 kMaxRecordBytes = 32 * 1024 * 1024;
constexpr int kFormat = 1;

const QString kFormatKey = QStringLiteral("format");
const QString kMovesKey = QStringLiteral("moves");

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
    if (!path.startsWith(QLatin1Char('/')) || !fileSystemPath(path))
        return std::nullopt;
    return path;
}

QJsonObject encode(const RenameRecord &record)
{
    return {
        {QStringLiteral("from"), record.from},
        {QStringLiteral("to"), record.to},
        {QStringLiteral("type"), typeName(record.moved.type)},
        {QStringLiteral("device"), QString::number(record.moved.device)},
        {QStringLiteral("inode"), QString::number(record.moved.inode)},
        {QStringLiteral("length"), QString::number(record.moved.length)},
        {QStringLiteral("modified"), QString::number(record.moved.modifiedNs)},
        {QStringLiteral("changed"), QString::number(record.moved.changedNs)},
    };
}

std::optional<RenameRecord> decode(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> from = pathOf(object.value(QStringLiteral("from")));
    const std::optional<QString> to = pathOf(object.value(QStringLiteral("to")));
    const std::optional<FileIdentity::Type> type = typeOf(object.value(QStringLiteral("type")));
    const auto device = numberOf<quint64>(object.value(QStringLiteral("device")));
    const auto inode = numberOf<quint64>(object.value(QStringLiteral("inode")));
    const auto length = numberOf<qint64>(object.value(QStringLiteral("length")));
    const auto modified = numberOf<qint64>(object.value(QStringLiteral("modified")));
    const auto changed = numberOf<qint64>(object.value(QStringLiteral("changed")));
    if (!from || !to || *from == *to || !type || !device || !inode || !length || *length < 0 || !modified || !changed)
        return std::nullopt;
    return RenameRecord{*from, *to, FileIdentity{*type, *device, *inode, *length, *modified, *changed}};
}

} // namespace

QList<RenameRecord> loadUndoRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes)
        return {};
    const QByteArray bytes = file.read(kMaxRecordBytes + 1);
    if (bytes.size() > kMaxRecordBytes)
        return {};
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    if (root.value(kFormatKey).toInt() != kFormat || !root.value(kMovesKey).isArray())
        return {};
    QList<RenameRecord> records;
    for (const QJsonValue &value : root.value(kMovesKey).toArray()) {
        std::optional<RenameRecord> record = decode(value);
        // One entry not as written here and the whole record is suspect.
        if (!record)
            return {};
        records.append(std::move(*record));
    }
    return records;
}

bool storeUndoRecord(const QString &path, const QList<RenameRecord> &records)
{
    QJsonArray moves;
    for (const RenameRecord &record : records)
        moves.append(encode(record));
    const QJsonObject root{{kFormatKey, kFormat}, {kMovesKey, moves}};
    QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // One too large to be read back would undo nothing after a restart; the
    // one before it must not stand in for it either.
    if (bytes.size() > kMaxRecordBytes)
        bytes = QJsonDocument(QJsonObject{{kFormatKey, kFormat}, {kMovesKey, QJsonArray()}}).toJson(QJsonDocument::Compact);
    return writeFileAtomically(path, bytes);
}

QString sortUndoRecordPath()
{
    return dataFolderPath() + QStringLiteral("/sort-undo.json");
}

QString renameUndoRecordPath()
{
    return dataFolderPath() + QStringLiteral("/rename-undo.json");
}
