#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Whether `needle` occurs in `haystack`, byte for byte. Reads many positions
// at a time where the processor allows: searches read every indexed text,
// tens of megabytes. An empty needle occurs nowhere. Pure and thread-safe.
bool containsBytes(QByteArrayView haystack, const QByteArray &needle);
