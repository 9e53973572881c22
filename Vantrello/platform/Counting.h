#pragma once

#include <QString>

// Singular and plural for every count the program shows, in buttons, titles,
// dialogs and captions alike, so two texts side by side never disagree
// ("1 group" above "Move 1 file to the Trash?"). English: exactly one takes
// the singular; zero, negative and every other count the plural. Pure; safe
// from any thread.

enum class CountGrouping { grouped, plain };

// Whether `count` takes the singular form.
bool takesSingular(qint64 count);

// `singular` as `count` takes it, in the case it is given: "file" or "files",
// "File" or "Files", "copy" or "copies", "match" or "matches".
QString countedNoun(qint64 count, const QString &singular);

// A count and what it counts: "0 files", "1 file", "12,400 files". Grouped
// with the default locale's separators (formatGroupedInteger) in headers and
// badges, plain inside longer texts.
QString formatCountOf(qint64 count, const QString &singular, CountGrouping grouping = CountGrouping::grouped);
