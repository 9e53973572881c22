#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Pieces of the query parser that are worth knowing on their own; the parser
// itself is SearchFilter::parse. All functions are pure and thread-safe.
namespace QueryParser {

// The byte count of a size phrase: `number` (decimal digits, maybe with a
// fraction) times the factor of `unit` ("kb", "megs", "b", …), truncated
// toward zero. A number that does not read as a decimal number counts as 0;
// a product beyond the largest 64-bit count is that largest count.
qint64 byteCount(QStringView number, QStringView unit);

// A span count: decimal digits; nothing when they do not read as a 64-bit
// integer (non-ASCII digits, too many of them).
std::optional<qint64> spanCount(QStringView digits);

// A source word without its service suffixes: ".com", ".ai", ".so", ".org",
// ".net" and ".io" are each cut off once, in that order.
QString sourceName(const QString &match);

} // namespace QueryParser
