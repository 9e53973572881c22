#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// String tests of the search, on user-visible characters: two strings that
// differ only in how an accented letter is encoded (composed or decomposed)
// compare equal, and a match never starts or ends inside a character (a
// grapheme cluster). All functions are pure and thread-safe.
namespace SearchText {

bool isAscii(QStringView text);

// A word prepared for the tests below: in composed form, with what the fast
// paths need to know about it.
struct Needle
{
    QString text;
    bool ascii = true;
};
Needle makeNeedle(const QString &word);

// Whether `needle` occurs in `haystack`, case-sensitively. An empty needle
// occurs in nothing.
bool contains(QStringView haystack, const Needle &needle);
// The same after lower-casing `haystack` (full Unicode mapping, independent
// of the locale); the needle is expected in lower case already.
bool lowerContains(QStringView haystack, const Needle &needle);
// Whether `text`, lower-cased, equals `lowerWord`.
bool lowerEquals(QStringView text, const Needle &lowerWord);

bool equals(QStringView a, QStringView b);
bool startsWith(QStringView text, QStringView prefix);
bool endsWith(QStringView text, QStringView suffix);

// `word` without its last character when that character is "s", else `word`.
QString withoutFinalS(const QString &word);

// Whether `start` and `end`, byte positions of `folded` (UTF-8, as
// IndexedText::fold gives it) at which a UTF-8 word was found, are character
// boundaries, so the word stands there as whole characters. Reads only a
// stretch of a few hundred bytes around the word (a run of flag letters
// longer than that is read from the stretch's start).
bool foldedBoundaries(QByteArrayView folded, qsizetype start, qsizetype end);

} // namespace SearchText
