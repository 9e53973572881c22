#pragma once

#include <QString>

// Cuts and counts of text in user-perceived characters (extended grapheme
// clusters), the unit every length limit of read text is stated in. Pure and
// thread-safe.

// Number of user-perceived characters in `text`.
qsizetype characterCount(const QString &text);

// The first `limit` user-perceived characters of `text` (all of it when it
// holds no more).
QString firstCharacters(const QString &text, qsizetype limit);
