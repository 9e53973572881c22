#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/IndexedText.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Passage retrieval: the files of the library whose name, indexed text or
// image labels hold the words of a question, scored, ordered best first, each
// with an excerpt of its text around the first place a question word occurs.
// Every function here is pure and safe to call from any thread. Characters
// are counted as user-visible characters (grapheme clusters).

// One file that answers a question; at most one per file in a list.
struct RetrievedPassage
{
    FileItem item;
    QString snippet; // at most 700 characters, plus "…" marks; empty without text
    int score = 0;   // 2 or more

    const QString &id() const { return item.path(); }
};

namespace OnDeviceAI {

// The 60 lower-case words that never count as query words.
const QSet<QString> &stopWords();

} // namespace OnDeviceAI

// The words of a question that retrieval looks for: the lower-cased question
// cut at every character that is not a letter, mark or digit, keeping pieces
// longer than one character that are no stop words, in order of first
// appearance, without repeats.
QStringList queryWords(const QString &question);

// Whether passage `a` belongs before `b`: higher score first, then the file
// of the later recency (added date, else the distant past, or modification
// date, whichever is later). Neither comes first when both are equal.
bool passageOrder(const RetrievedPassage &a, const RetrievedPassage &b);

// The excerpt of `text` around a match. `lowered` is the text as retrieval
// searched it (lower-cased) and `matchAt` the index in `lowered` where the
// first match starts, or nothing when no query word occurs in the text.
// Without a match: the first 2 × radius characters. With one, p characters
// into `lowered`: 2 × radius characters of `text` from max(p − radius, 0)
// (from the start when that lies past the end), with "…" before when the
// window does not start the text and "…" after when it ends before the end.
QString snippet(const QString &text, const QString &lowered, std::optional<qsizetype> matchAt, int radius);

// At most `limit` passages for `question` over `items` (in library order),
// best first by passageOrder; items of equal rank keep their order. `texts`
// and `labels` are keyed by file path. One pass over the library; excerpts
// are made only for the passages returned. A negative limit counts as 0.
QList<RetrievedPassage> retrievePassages(const QString &question, const QList<FileItem> &items,
                                         const IndexedTexts &texts,
                                         const QHash<QString, QStringList> &labels, int limit);
