#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/library/GramSignature.h"
#include "Vantrello/library/IndexedText.h"
#include "Vantrello/search/LabelListing.h"
#include "Vantrello/search/RecordSignatures.h"
#include "Vantrello/search/SearchFilter.h"
#include "Vantrello/search/SearchText.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// A search walks hundreds of thousands of records spread over the heap;
// asking for a record's memory some records ahead keeps the walk from
// waiting on each one in turn. Hints only: they change no result.
void prefetchRecord(const FileItem &item);
// The same for a record about to be copied into a result.
void prefetchForKeeping(const FileItem &item);
// The characters that the text filter reads (the name and the end of the
// path), and with `wholePath` all of the path (the folder filter).
void prefetchStrings(const FileItem &item, bool name, bool wholePath);

// One filter made ready to test many files: its words prepared, its dates as
// numbers. Holds references to the two text maps, which must outlive it.
// Not thread-safe itself; make one per search.
class PreparedFilter
{
public:
    // `records`: the signatures of the list that will be searched, when
    // decide() is to be asked of its records; the filters then test the
    // list's folders, source names, extensions and tags once each instead
    // of every record. With `indexAhead` besides, a text filter first runs
    // its tests of the indexed texts and labels over the two maps once and
    // marks the records whose path they hit: cheaper when the filter meets
    // many files. Without, it looks each file up.
    PreparedFilter(const SearchFilter &filter, const IndexedTexts &texts,
                   const QHash<QString, QStringList> &labels, const std::shared_ptr<const RecordSignatures> &records,
                   bool indexAhead);

    bool matches(const FileItem &item) const;
    // The same for the record at `position` of the list given as `records`,
    // with its signature at hand: a text filter reads the record only where
    // the signature lets the word through.
    bool matches(const FileItem &item, const RecordSignature &signature, size_t position) const;

    // What the keys of a record's signature alone tell about this filter:
    // that it fails, that it holds, or that the record must be read (the
    // filter's matches()). Reads no record: a search asks it first of every
    // record. `position` is the record's position in the list given as
    // `records`.
    enum class Verdict : quint8 { fails, holds, readRecord };
    Verdict decide(const RecordSignature &signature, size_t position) const
    {
        switch (m_filter.kind()) {
        case SearchFilter::Kind::category:
            return signature.category == m_filter.category() ? Verdict::holds : Verdict::fails;
        case SearchFilter::Kind::screenshot:
            return (signature.flags & RecordSignature::screenshot) ? Verdict::holds : Verdict::fails;
        case SearchFilter::Kind::dateRange:
            return (m_filter.from() && signature.recency < m_fromKey) || (m_filter.to() && signature.recency >= m_toKey)
                       ? Verdict::fails
                       : Verdict::holds;
        case SearchFilter::Kind::minSize:
            return signature.size >= m_filter.byteCount() ? Verdict::holds : Verdict::fails;
        case SearchFilter::Kind::maxSize:
            return signature.size <= m_filter.byteCount() ? Verdict::holds : Verdict::fails;
        case SearchFilter::Kind::extensions:
            return decideExtension(signature);
        case SearchFilter::Kind::text:
            return decideText(signature, position);
        case SearchFilter::Kind::source:
            return decideSource(signature);
        case SearchFilter::Kind::folder:
            return decideFolder(position);
        }
        return Verdict::readRecord;
    }

private:
    // The extension by the bit for its name; read where the list has more
    // extensions than it numbers.
    Verdict decideExtension(const RecordSignature &signature) const
    {
        if (m_extensionHits.empty() || signature.extension == RecordSignature::unlisted)
            return Verdict::readRecord;
        return holdsName(m_extensionHits, signature.extension) ? Verdict::holds : Verdict::fails;
    }
    // A word: a record whose tags, text or labels hold it is found, whatever
    // its name says; one whose keys rule the word out fails; any other is
    // read.
    Verdict decideText(const RecordSignature &signature, size_t position) const
    {
        if (m_word.text.isEmpty())
            return Verdict::fails;
        if (!m_hitRecords.empty() && isHit(position))
            return Verdict::holds;
        return ruledOut(signature) ? Verdict::fails : Verdict::readRecord;
    }
    // A source: by the bit for the record's source name; where that does
    // not hold the word, only the origins are read.
    Verdict decideSource(const RecordSignature &signature) const
    {
        if (!(signature.flags & RecordSignature::hasOrigin))
            return Verdict::fails;
        if (m_sourceHits.empty() || signature.source == RecordSignature::unlisted)
            return Verdict::readRecord;
        if (signature.source != RecordSignature::noSource && holdsName(m_sourceHits, signature.source))
            return Verdict::holds;
        return (signature.flags & RecordSignature::hasWhereFrom) ? Verdict::readRecord : Verdict::fails;
    }
    // A folder: by the answer for the record's folder; a record without one
    // here is read.
    Verdict decideFolder(size_t position) const
    {
        if (!m_folderHits)
            return Verdict::readRecord;
        const std::uint32_t folder = m_folders->folderOf(position);
        if (folder == RecordFolders::noFolder)
            return Verdict::readRecord;
        return ((*m_folderHits)[folder >> 6] >> (folder & 63)) & 1 ? Verdict::holds : Verdict::fails;
    }

    // A bit per name of a list (RecordSignatures::sourceNames() or
    // extensions()), set where `holds` does for the name.
    template <typename Holds>
    static std::vector<std::uint64_t> namesHolding(const QStringList &names, Holds holds)
    {
        std::vector<std::uint64_t> bits(size_t(names.size()) / 64 + 1, 0);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (holds(names[i]))
                bits[size_t(i) >> 6] |= std::uint64_t(1) << (i & 63);
        }
        return bits;
    }
    // Whether the name numbered `number` (from 1) has its bit set.
    static bool holdsName(const std::vector<std::uint64_t> &bits, unsigned number)
    {
        return (bits[(number - 1) >> 6] >> ((number - 1) & 63)) & 1;
    }
    // Whether the signature alone proves that a record that is no marked hit
    // fails a text filter made with indexAhead.
    bool ruledOut(const RecordSignature &signature) const
    {
        return m_textsAhead && nameRuledOut(signature) && folderRuledOut(signature);
    }
    bool nameRuledOut(const RecordSignature &signature) const
    {
        return m_word.ascii && (signature.flags & RecordSignature::nameAscii)
               && (signature.nameBits & m_nameProbeBits) != m_nameProbeBits;
    }
    bool folderRuledOut(const RecordSignature &signature) const
    {
        return m_word.ascii && (signature.flags & RecordSignature::folderAscii) && signature.folderHash != m_folderHash;
    }
    bool isHit(size_t position) const { return (m_hitRecords[position >> 6] >> (position & 63)) & 1; }

    bool matchesText(const FileItem &item) const;
    bool textOrLabelsMatch(const QString &path) const;
    bool textMatches(const IndexedText &text) const;
    bool foldedMatches(const char *bytes, qsizetype size, const std::uint64_t *bits, std::uint32_t mask) const;
    void markIndexHits(const std::shared_ptr<const RecordSignatures> &records);
    // Calls `hit(plain, index)` for each entry of `listing` whose labels hold
    // the word: its index in plain() or, without `plain`, in others().
    template <typename Hit>
    void forEachLabelHit(const LabelListing &listing, Hit hit) const;
    bool labelsMatch(const QStringList &labels) const;

    const SearchFilter &m_filter;
    const IndexedTexts &m_texts;
    const QHash<QString, QStringList> &m_labels;
    SearchText::Needle m_word;
    QString m_labelWord; // the word as the labels test reads it
    QString m_labelPrefix; // m_labelWord and a space
    QString m_labelSuffix; // a space and m_labelWord
    bool m_labelWordsAscii = false; // the word, and so all three above
    QByteArray m_foldedWord;
    GramSignature::Probes m_probes; // of m_foldedWord
    std::uint64_t m_nameProbeBits = 0; // the probes in a 64-bit signature
    bool m_wordHasSlash = false;
    std::uint16_t m_folderHash = 0; // lowerAsciiHash of m_word
    qint64 m_fromKey = 0;
    qint64 m_toKey = 0;
    QStringList m_extensions;
    // With `records`: a bit per name of its extensions(), set where the
    // extension is one of the filter's, and one per name of its
    // sourceNames(), set where the name holds the word. Empty otherwise.
    std::vector<std::uint64_t> m_extensionHits;
    std::vector<std::uint64_t> m_sourceHits;
    // A text filter with `records`: a bit per record of the list, set where
    // the record's tags hold the word and, with indexAhead (m_textsAhead),
    // where its text or labels do. Empty otherwise.
    std::vector<std::uint64_t> m_hitRecords;
    bool m_textsAhead = false;
    // A folder filter with `records`: the list's folders and the answer for
    // each (RecordFolders::containing). Null otherwise.
    const RecordFolders *m_folders = nullptr;
    std::shared_ptr<const RecordFolders::Bits> m_folderHits;
};
