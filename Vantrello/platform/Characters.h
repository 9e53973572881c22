#pragma once

#include <QList>
#include <QStringView>

// Counts, cuts and splits of text in user-perceived characters (extended
// grapheme clusters): the unit every length, cut and "first character" of
// the program is stated in, so that "é" written as "e" plus an accent, a
// flag or a family emoji is one character, and a cut never breaks one.
// Pure and thread-safe.
namespace Characters {

// Number of characters in `text`.
qsizetype count(QStringView text);

// The position in `text` just past `count` characters counted from `from`
// (the end of `text` when fewer follow): `text.left(end(text, n))` is its
// first n characters. Looks only as far into `text` as the cut needs, so
// cutting the start of a long text costs little more than that start.
qsizetype end(QStringView text, qsizetype count, qsizetype from = 0);

// The characters of `text`, in order, as slices of it.
QList<QStringView> split(QStringView text);

// Whether `position` in `text` lies between two characters (the start and
// the end of `text` do). Reads `text` only back to the nearest letter,
// digit or ASCII character before `position`, beyond which no rule looks,
// and at most 1,024 code units back (a longer run of flags or of one emoji
// sequence is read from there).
bool isBoundary(QStringView text, qsizetype position);

} // namespace Characters
