#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Whether `needle` occurs in `haystack`, byte for byte. Reads many positions
// at a time where the processor allows: searches read every indexed text,
// tens of megabytes. An empty needle occurs nowhere. Pure and thread-safe.
bool containsBytes(QByteArrayView haystack, const QByteArray &needle);

// The first position at or after `from` where `needle` occurs in `haystack`,
// or -1; the same fast search, for callers that check each occurrence.
qsizetype findBytes(QByteArrayView haystack, const QByteArray &needle, size_t from);
