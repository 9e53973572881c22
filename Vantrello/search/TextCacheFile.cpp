#include "Vantrello/search/TextCacheFile.h"

#include "Vantrello/platform/DateCoding.h"
#include "Vantrello/platform/ParallelSlices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace {

const QString kModified = QStringLiteral("modified");
const QString kText = QStringLiteral("text");
const QString kLabels = QStringLiteral("labels");
const QString kPath = QStringLiteral("path");
const QString kMove = QStringLiteral("move");
const QString kTo = QStringLiteral("to");

std::optional<QStringList> decodeLabels(const QJsonArray &array)
{
    QStringList labels;
    labels.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isString())
            return std::nullopt;
        labels.append(value.toString());
    }
    return labels;
}

QJsonObject entryObject(const TextCacheEntry &entry)
{
    QJsonObject object{{kModified, referenceSeconds(entry.modified)}, {kText, entry.text.text()}};
    if (entry.labels)
        object.insert(kLabels, QJsonArray::fromStringList(*entry.labels));
    return object;
}

// The entry members of `object`; members of other names are ignored.
std::optional<TextCacheEntry> decodeEntry(const QJsonObject &object)
{
    const QJsonValue modified = object.value(kModified);
    const QJsonValue text = object.value(kText);
    if (!modified.isDouble() || !text.isString())
        return std::nullopt;
    const QDateTime date = dateFromReferenceSeconds(modified.toDouble());
    if (!date.isValid())
        return std::nullopt;
    // Folded here, as the file is read, like a text the reader hands over.
    TextCacheEntry entry{date, text.toString(), std::nullopt};
    const QJsonValue labels = object.value(kLabels);
    if (labels.isArray()) {
        entry.labels = decodeLabels(labels.toArray());
        if (!entry.labels)
            return std::nullopt;
    } else if (!labels.isUndefined() && !labels.isNull()) {
        return std::nullopt;
    }
    return entry;
}

std::optional<TextCacheRecord> decodeRecord(QByteArrayView line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (const QJsonValue path = object.value(kPath); path.isString()) {
        std::optional<TextCacheEntry> entry = decodeEntry(object);
        if (!entry)
            return std::nullopt;
        return TextCacheRecord::stored(path.toString(), std::move(*entry));
    }
    const QJsonValue from = object.value(kMove);
    const QJsonValue to = object.value(kTo);
    if (!from.isString() || !to.isString())
        return std::nullopt;
    return TextCacheRecord::moved(from.toString(), to.toString());
}

DecodedTextCache decodeJournal(const QByteArray &bytes, qsizetype start)
{
    DecodedTextCache decoded;
    // The lines, found first: decoding them (and folding their texts) is
    // most of the work, and each line stands alone, so they are decoded on
    // several threads and then applied in order.
    std::vector<QByteArrayView> lines;
    for (qsizetype position = start; position < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', position);
        if (end < 0) {
            // A line without its end: the append a crash cut short.
            decoded.needsRewrite = true;
            break;
        }
        lines.push_back(QByteArrayView(bytes).sliced(position, end - position));
        position = end + 1;
    }
    std::vector<std::optional<TextCacheRecord>> records(lines.size());
    forEachSlice(lines.size(), 64, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            records[i] = decodeRecord(lines[i]);
    });
    decoded.cache.reserve(qsizetype(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::optional<TextCacheRecord> &record = records[i];
        const qint64 lineBytes = lines[i].size() + 1;
        if (!record) {
            decoded.needsRewrite = true;
            continue;
        }
        if (record->entry) {
            decoded.lineBytes.insert(record->path, lineBytes);
        } else if (decoded.cache.contains(record->path)) {
            decoded.lineBytes.insert(record->movedTo, decoded.lineBytes.take(record->path));
        }
        applyTextCacheRecord(decoded.cache, *record);
    }
    return decoded;
}

} // namespace

void applyTextCacheRecord(TextCache &cache, const TextCacheRecord &record)
{
    if (record.entry) {
        cache.insert(record.path, *record.entry);
        return;
    }
    const auto found = cache.find(record.path);
    if (found == cache.end())
        return;
    TextCacheEntry entry = std::move(*found);
    cache.erase(found);
    cache.insert(record.movedTo, std::move(entry));
}

QByteArray textCacheJournalHeader()
{
    return QByteArrayLiteral("{\"vantrelloTextCache\":2}\n");
}

QByteArray encodeTextCacheRecord(const TextCacheRecord &record)
{
    QJsonObject object;
    if (record.entry) {
        object = entryObject(*record.entry);
        object.insert(kPath, record.path);
    } else {
        object = QJsonObject{{kMove, record.path}, {kTo, record.movedTo}};
    }
    // Compact JSON escapes line breaks inside strings: one record, one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray encodeTextCacheJournal(const TextCache &cache)
{
    QByteArray bytes = textCacheJournalHeader();
    for (auto it = cache.cbegin(); it != cache.cend(); ++it)
        bytes += encodeTextCacheRecord(TextCacheRecord::stored(it.key(), *it));
    return bytes;
}

std::optional<DecodedTextCache> decodeTextCacheFile(const QByteArray &bytes)
{
    const QByteArray header = textCacheJournalHeader();
    if (bytes.startsWith(header))
        return decodeJournal(bytes, header.size());
    // Nothing, or a header cut short: a file whose creation a crash
    // interrupted.
    if (header.startsWith(bytes))
        return DecodedTextCache{{}, {}, true};
    if (std::optional<TextCache> single = decodeTextCache(bytes))
        return DecodedTextCache{std::move(*single), {}, true};
    // A journal whose header was damaged: its lines still hold entries.
    DecodedTextCache salvaged = decodeJournal(bytes, 0);
    if (salvaged.cache.isEmpty())
        return std::nullopt;
    salvaged.needsRewrite = true;
    return salvaged;
}

QByteArray encodeTextCache(const TextCache &cache)
{
    QJsonObject root;
    for (auto it = cache.cbegin(); it != cache.cend(); ++it)
        root.insert(it.key(), entryObject(*it));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<TextCache> decodeTextCache(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    TextCache cache;
    cache.reserve(root.size());
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        std::optional<TextCacheEntry> entry = decodeEntry(it->toObject());
        if (!entry)
            return std::nullopt;
        cache.insert(it.key(), std::move(*entry));
    }
    return cache;
}
