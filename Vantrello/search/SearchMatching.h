#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/search/SearchFilter.h"
#include "Vantrello/search/SearchText.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A search walks hundreds of thousands of records spread over the heap;
// asking for a record's memory some records ahead keeps the walk from
// waiting on each one in turn. Hints only: they change no result.
void prefetchRecord(const FileItem &item);
// The characters of the name and the path (the text and folder filters).
void prefetchNameAndPath(const FileItem &item);

// One filter made ready to test many files: its words prepared, its dates as
// numbers. Holds references to the two text maps, which must outlive it.
// Not thread-safe itself; make one per search.
class PreparedFilter
{
public:
    // With `indexAhead`, a text filter first runs its tests of the indexed
    // texts and labels over the two maps once and then only looks its files
    // up in the result: cheaper when the filter meets many files.
    PreparedFilter(const SearchFilter &filter, const QHash<QString, QString> &texts,
                   const QHash<QString, QStringList> &labels, bool indexAhead);

    bool matches(const FileItem &item) const;

private:
    bool matchesText(const FileItem &item) const;
    bool textOrLabelsMatch(const QString &path) const;
    bool textMatches(const QString &text) const;
    bool labelsMatch(const QStringList &labels) const;

    const SearchFilter &m_filter;
    const QHash<QString, QString> &m_texts;
    const QHash<QString, QStringList> &m_labels;
    SearchText::Needle m_word;
    QString m_labelWord; // the word as the labels test reads it
    QString m_labelPrefix; // m_labelWord and a space
    QString m_labelSuffix; // a space and m_labelWord
    QByteArray m_foldedWord;
    bool m_wordHasSlash = false;
    qint64 m_fromKey = 0;
    qint64 m_toKey = 0;
    QStringList m_extensions;
    // With indexAhead: the paths whose text or labels match, and which path
    // lengths occur among them (most files are turned away by length alone).
    std::optional<QSet<QString>> m_indexHits;
    std::vector<bool> m_hitLengths;
};
