#pragma once

#include <QString>
#include <QStringList>

// Whether a search text is really a question that the Ask page could answer.
// Pure and thread-safe.

// The 17 words with which a question may begin, lower case, in a fixed order.
const QStringList &questionWords();

// True when the text, with blanks (spaces and tabs, not line breaks) trimmed
// from both ends and lower-cased, ends with "?", or when its first word is
// one of questionWords() and it has at least three words. Words are the
// non-empty pieces between single spaces; a tab or line break inside the
// text does not separate words. An empty or blank text is no question.
bool looksLikeQuestion(const QString &text);
