#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/search/FoldedTextCache.h"
#include "Vantrello/search/GramSignature.h"
#include "Vantrello/search/RecordSignatures.h"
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
// The characters that the text filter reads (the name and the end of the
// path), and with `wholePath` all of the path (the folder filter).
void prefetchStrings(const FileItem &item, bool name, bool wholePath);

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
    // The same, with the record's signature at hand: a text filter reads the
    // record only where the signature lets the word through.
    bool matches(const FileItem &item, const RecordSignature &signature) const;

private:
    bool matchesText(const FileItem &item) const;
    bool textOrLabelsMatch(const QString &path) const;
    bool textMatches(const QString &text) const;
    bool foldedMatches(const char *bytes, qsizetype size, const std::uint64_t *bits, std::uint32_t mask) const;
    void findIndexHits(const QHash<QString, QString> &texts, const QHash<QString, QStringList> &labels);
    bool labelsMatch(const QStringList &labels) const;

    const SearchFilter &m_filter;
    const QHash<QString, QString> &m_texts;
    const QHash<QString, QStringList> &m_labels;
    SearchText::Needle m_word;
    QString m_labelWord; // the word as the labels test reads it
    QString m_labelPrefix; // m_labelWord and a space
    QString m_labelSuffix; // a space and m_labelWord
    bool m_labelWordsAscii = false; // the word, and so all three above
    QByteArray m_foldedWord;
    GramSignature::Probes m_probes; // of m_foldedWord
    bool m_wordHasSlash = false;
    std::uint16_t m_folderHash = 0; // lowerAsciiHash of m_word
    qint64 m_fromKey = 0;
    qint64 m_toKey = 0;
    QStringList m_extensions;
    // With indexAhead: the paths whose text or labels match, which path
    // lengths occur among them, and a bit for each of them in m_hitBits at a
    // place drawn from the path's length and last characters. Most files are
    // turned away by length or by that bit, without hashing the whole path.
    std::optional<QSet<QString>> m_indexHits;
    std::vector<bool> m_hitLengths;
    std::vector<std::uint64_t> m_hitBits;
};
