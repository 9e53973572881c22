#pragma once

#include "Vantrello/library/IndexedText.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What was read from one file, as the text index keeps it.
struct TextCacheEntry
{
    QDateTime modified; // the file's modification date when it was read
    IndexedText text;   // what was read, possibly empty; folded as it was read
    std::optional<QStringList> labels; // present (possibly empty) for images only

    friend bool operator==(const TextCacheEntry &, const TextCacheEntry &) = default;
};

// File path -> entry.
using TextCache = QHash<QString, TextCacheEntry>;

// One change to the cache as the cache file records it: an entry stored
// under a path (replacing any earlier one), or the entry under one path
// moved to another (replacing what that held).
struct TextCacheRecord
{
    QString path;
    std::optional<TextCacheEntry> entry; // absent for a move
    QString movedTo;                     // the new path of a move

    static TextCacheRecord stored(QString path, TextCacheEntry entry) { return {std::move(path), std::move(entry), {}}; }
    static TextCacheRecord moved(QString from, QString to) { return {std::move(from), std::nullopt, std::move(to)}; }
    friend bool operator==(const TextCacheRecord &, const TextCacheRecord &) = default;
};

// Applies a record to `cache` as the text index does: a move of a path
// without an entry changes nothing.
void applyTextCacheRecord(TextCache &cache, const TextCacheRecord &record);

// "text-cache.json" is a journal that grows by appending, so that reading
// and moving files never rewrites it whole: a first line naming the form,
// then one compact JSON object per line, each line ending in "\n":
//   {"path": "/a", "modified": <seconds since 2001-01-01 UTC>, "text": "…", "labels": [...]}
//   {"move": "/a", "to": "/b"}
// Entries are written exactly as the single-object form of earlier versions
// writes them; "labels" is left out when absent.
QByteArray textCacheJournalHeader();
// One record as its line, "\n" included.
QByteArray encodeTextCacheRecord(const TextCacheRecord &record);
// The header and one stored record per entry: the journal of `cache`
// without anything dead.
QByteArray encodeTextCacheJournal(const TextCache &cache);

// A cache file read back, with how much of it still describes live entries.
struct DecodedTextCache
{
    TextCache cache;
    // Bytes of the line that holds each entry of `cache` now (after moves).
    QHash<QString, qint64> lineBytes;
    // The file should be written whole before anything is appended: it is
    // in the single-object form of earlier versions, its last line was torn
    // by a crash in the middle of an append, or a line was damaged. What
    // could be read is in `cache`; a torn or damaged line is left out.
    bool needsRewrite = false;
};

// The cache in either form; of a journal whose header was damaged, the
// entries of its readable lines. Absent when the bytes hold neither a
// readable single-object cache nor any readable journal line. Pure and
// thread-safe.
std::optional<DecodedTextCache> decodeTextCacheFile(const QByteArray &bytes);

// The single-object form of earlier versions: one JSON object whose members
// are file paths, each an object with "modified", "text" and, when present,
// "labels". Compact.
QByteArray encodeTextCache(const TextCache &cache);

// The cache in that form. Absent when the bytes are not that form: not a
// JSON object, an entry without "modified" or "text", or a value of the wrong
// type anywhere (members of other names are ignored; a null "labels" counts
// as absent).
std::optional<TextCache> decodeTextCache(const QByteArray &bytes);
