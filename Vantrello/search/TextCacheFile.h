#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What was read from one file, as the text index keeps it.
struct TextCacheEntry
{
    QDateTime modified; // the file's modification date when it was read
    QString text;       // what was read, possibly empty
    std::optional<QStringList> labels; // present (possibly empty) for images only

    friend bool operator==(const TextCacheEntry &, const TextCacheEntry &) = default;
};

// File path -> entry.
using TextCache = QHash<QString, TextCacheEntry>;

// The JSON of "text-cache.json": one object whose members are file paths,
// each an object with "modified" (seconds since 2001-01-01 00:00:00 UTC),
// "text" and, when present, "labels". Compact. Pure and thread-safe.
QByteArray encodeTextCache(const TextCache &cache);

// The cache in such a file. Absent when the bytes are not that form: not a
// JSON object, an entry without "modified" or "text", or a value of the wrong
// type anywhere (members of other names are ignored; a null "labels" counts
// as absent).
std::optional<TextCache> decodeTextCache(const QByteArray &bytes);
