#include "Vantrello/search/SearchMatching.h"

#include "Vantrello/library/RecordRanking.h"
#include "Vantrello/platform/Characters.h"
#include "Vantrello/platform/ParallelSlices.h"
#include "Vantrello/search/ByteSearch.h"
#include "Vantrello/search/TextListing.h"
#include "Vantrello/search/IndexPositions.h"
#include "Vantrello/search/LabelListing.h"
#include "Vantrello/search/RecordSignatures.h"

#include <algorithm>
#include <cstring>


namespace {

// Whether the name of the folder holding `item`, lower-cased, equals `word`.
bool parentNameEquals(const FileItem &item, const SearchText::Needle &word, bool wordHasSlash)
{
    const QString &path = item.path();
    const qsizetype slash = path.size() - item.name().size() - 1;
    // A record's name is the last component of its path, after a slash: the
    // folder's name ends at that slash, and for an ASCII word without a slash
    // only the segment of the word's length before it can be equal.
    if (word.ascii && !wordHasSlash && slash > 0 && path[slash] == u'/') {
        const qsizetype start = slash - word.text.size();
        if (start >= 1 && path[start - 1] == u'/')
            return SearchText::lowerEquals(QStringView(path).sliced(start, word.text.size()), word);
        // A longer folder name never equals; a shorter one only when it
        // holds a dotted capital I, which lower-casing lengthens.
        for (qsizetype at = slash - 1; at >= std::max<qsizetype>(start, 0); --at) {
            if (path[at] == u'/') {
                const QStringView folder = QStringView(path).sliced(at + 1, slash - at - 1);
                return std::find(folder.cbegin(), folder.cend(), QChar(0x0130)) != folder.cend()
                       && SearchText::lowerEquals(folder, word);
            }
        }
        return false;
    }
    return SearchText::lowerEquals(parentName(path), word);
}

} // namespace

PreparedFilter::PreparedFilter(const SearchFilter &filter, const IndexedTexts &texts,
                               const QHash<QString, QStringList> &labels,
                               const std::shared_ptr<const RecordSignatures> &records, bool indexAhead)
    : m_filter(filter)
    , m_texts(texts)
    , m_labels(labels)
{
    switch (filter.kind()) {
    case SearchFilter::Kind::extensions:
        m_extensions = filter.extensions().values();
        if (records) {
            m_extensionHits = namesHolding(records->extensions(), [this](const QString &extension) {
                return m_extensions.contains(extension);
            });
        }
        break;
    case SearchFilter::Kind::dateRange:
        m_fromKey = filter.from() ? dateKey(*filter.from()) : 0;
        m_toKey = filter.to() ? dateKey(*filter.to()) : 0;
        break;
    case SearchFilter::Kind::source:
        m_word = SearchText::makeNeedle(filter.word());
        // A list holds a few source names, each shared by many records.
        if (records) {
            m_sourceHits = namesHolding(records->sourceNames(),
                                        [this](const QString &name) { return SearchText::lowerContains(name, m_word); });
        }
        break;
    case SearchFilter::Kind::folder:
        m_word = SearchText::makeNeedle(QLatin1Char('/') + filter.word() + QLatin1Char('/'));
        if (records) {
            m_folders = &records->folders();
            m_folderHits = m_folders->containing(m_word);
        }
        break;
    case SearchFilter::Kind::text: {
        m_word = SearchText::makeNeedle(filter.word());
        m_foldedWord = IndexedText::fold(filter.word());
        // "cats" finds the label "cat"; short words such as "bus" stay whole.
        const QString shortened = SearchText::withoutFinalS(filter.word());
        m_labelWord = (shortened != filter.word() && Characters::count(filter.word()) > 3) ? shortened
                                                                                                  : filter.word();
        m_wordHasSlash = filter.word().contains(u'/');
        m_labelPrefix = m_labelWord + QLatin1Char(' ');
        m_labelSuffix = QLatin1Char(' ') + m_labelWord;
        m_labelWordsAscii = SearchText::isAscii(filter.word());
        m_probes = GramSignature::probes(m_foldedWord);
        for (const std::uint32_t probe : m_probes)
            m_nameProbeBits |= std::uint64_t(1) << (probe & 63);
        m_folderHash = lowerAsciiHash(m_word.text);
        if (records && !m_word.text.isEmpty()) {
            // Tags are few and shared by many records: each is tested once.
            m_hitRecords.assign(records->signatures().size() / 64 + 1, 0);
            records->forEachTagged([this](const QString &tag) { return SearchText::lowerContains(tag, m_word); },
                                   [this](size_t position) {
                                       m_hitRecords[position >> 6] |= std::uint64_t(1) << (position & 63);
                                   });
            m_textsAhead = indexAhead;
            if (m_textsAhead)
                markIndexHits(records);
        }
        break;
    }
    default:
        break;
    }
}

void PreparedFilter::markIndexHits(const std::shared_ptr<const RecordSignatures> &records)
{
    const std::shared_ptr<const TextListing> textListing = TextListing::of(m_texts);
    const std::shared_ptr<const LabelListing> labelListing = LabelListing::of(m_labels);
    const std::shared_ptr<const IndexPositions> positions = IndexPositions::of(textListing, labelListing, records);

    // The texts that hold the word are found slice by slice on the thread
    // pool (tens of megabytes to read).
    using Hits = std::vector<std::uint32_t>; // first positions
    const std::vector<TextListing::Text> &folded = textListing->texts();
    std::vector<Hits> parts(sliceCount(folded.size(), 1024));
    forEachSlice(folded.size(), 1024, [&](size_t slice, size_t begin, size_t end) {
        Hits &hits = parts[slice];
        // The signatures lie apart on the heap: asking for them some texts
        // ahead keeps the walk from waiting on each in turn.
        constexpr size_t ahead = 8;
        for (size_t i = begin; i < end; ++i) {
            if (i + ahead < end)
                __builtin_prefetch(folded[i + ahead].bits);
            const TextListing::Text &text = folded[i];
            if (foldedMatches(text.bytes, text.size, text.bits, text.mask))
                hits.push_back(positions->texts()[i]);
        }
    });
    Hits labelled;
    forEachLabelHit(*labelListing, [&](bool plain, size_t index) {
        labelled.push_back(plain ? positions->plainLabels()[index] : positions->otherLabels()[index]);
    });
    parts.push_back(std::move(labelled));

    for (const Hits &hits : parts) {
        for (const std::uint32_t first : hits) {
            records->forEachFrom(first, [this](size_t position) {
                m_hitRecords[position >> 6] |= std::uint64_t(1) << (position & 63);
            });
        }
    }
}

template <typename Hit>
void PreparedFilter::forEachLabelHit(const LabelListing &listing, Hit hit) const
{
    const auto testEach = [&](const std::vector<LabelListing::Entry> &entries, bool plain) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (labelsMatch(*entries[i].labels))
                hit(plain, i);
        }
    };
    if (!m_labelWordsAscii || m_filter.word().contains(QLatin1Char(LabelListing::separator))) {
        testEach(listing.plain(), true);
        testEach(listing.others(), false);
        return;
    }
    // The four ways an ASCII label holds the word, each as one run of bytes
    // between or next to the separators that frame every label.
    const QByteArray sep(1, LabelListing::separator);
    const QByteArray word = m_filter.word().toLatin1();
    const QByteArray labelWord = m_labelWord.toLatin1();
    const QByteArray runs[] = {sep + word + sep, sep + labelWord + sep, sep + labelWord + ' ', ' ' + labelWord + sep};
    const QByteArray &bytes = listing.bytes();
    std::vector<size_t> found;
    for (const QByteArray &run : runs) {
        for (qsizetype at = bytes.indexOf(run); at >= 0; at = bytes.indexOf(run, at + 1))
            found.push_back(listing.entryAt(at));
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const size_t index : found)
        hit(true, index);
    testEach(listing.others(), false);
}

bool PreparedFilter::matches(const FileItem &item) const
{
    switch (m_filter.kind()) {
    case SearchFilter::Kind::category:
        return item.category() == m_filter.category();
    case SearchFilter::Kind::extensions:
        // The sets are a handful of words: comparing beats hashing.
        for (const QString &extension : m_extensions) {
            if (extension == item.ext())
                return true;
        }
        return false;
    case SearchFilter::Kind::screenshot:
        return item.isScreenshot();
    case SearchFilter::Kind::dateRange: {
        const qint64 recency = recencyKey(item);
        if (m_filter.from() && recency < m_fromKey)
            return false;
        return !m_filter.to() || recency < m_toKey;
    }
    case SearchFilter::Kind::minSize:
        return item.size() >= m_filter.byteCount();
    case SearchFilter::Kind::maxSize:
        return item.size() <= m_filter.byteCount();
    case SearchFilter::Kind::source: {
        if (const std::optional<QString> name = item.sourceName(); name && SearchText::lowerContains(*name, m_word))
            return true;
        for (const QString &origin : item.whereFrom()) {
            if (SearchText::lowerContains(origin, m_word))
                return true;
        }
        return false;
    }
    case SearchFilter::Kind::folder:
        return SearchText::lowerContains(item.path(), m_word);
    case SearchFilter::Kind::text:
        return matchesText(item);
    }
    return false;
}

bool PreparedFilter::matches(const FileItem &item, const RecordSignature &signature, size_t position) const
{
    if (m_filter.kind() != SearchFilter::Kind::text)
        return matches(item);
    if (m_word.text.isEmpty())
        return false;
    // The tags, and with indexAhead the text and labels, were tested ahead.
    if (!m_hitRecords.empty() && isHit(position))
        return true;
    // Each test below is skipped only where the signature proves it false;
    // the record itself is read only when one of them may hold.
    if (!nameRuledOut(signature) && SearchText::lowerContains(item.name(), m_word))
        return true;
    if (!folderRuledOut(signature) && parentNameEquals(item, m_word, m_wordHasSlash))
        return true;
    return !m_textsAhead && textOrLabelsMatch(item.path());
}

bool PreparedFilter::matchesText(const FileItem &item) const
{
    // An empty phrase (quotes around blanks) finds nothing, also not through
    // a label that would begin or end with a blank.
    if (m_word.text.isEmpty())
        return false;
    if (SearchText::lowerContains(item.name(), m_word))
        return true;
    for (const QString &tag : item.tags()) {
        if (SearchText::lowerContains(tag, m_word))
            return true;
    }
    if (parentNameEquals(item, m_word, m_wordHasSlash))
        return true;
    return textOrLabelsMatch(item.path());
}

bool PreparedFilter::textOrLabelsMatch(const QString &path) const
{
    if (const auto text = m_texts.constFind(path); text != m_texts.cend() && textMatches(*text))
        return true;
    const auto labels = m_labels.constFind(path);
    return labels != m_labels.cend() && labelsMatch(*labels);
}

bool PreparedFilter::textMatches(const IndexedText &text) const
{
    if (text.isEmpty() || m_foldedWord.isEmpty())
        return false;
    return foldedMatches(text.folded().data(), text.folded().size(), text.signatureBits(), text.signatureMask());
}

bool PreparedFilter::foldedMatches(const char *bytes, qsizetype size, const std::uint64_t *bits,
                                   std::uint32_t mask) const
{
    // The signature turns away most texts that lack the word without
    // reading them.
    if (size == 0 || m_foldedWord.isEmpty() || !GramSignature::mayContain(bits, mask, m_probes))
        return false;
    // A hit counts only as whole characters, as in names: "👍" is not found
    // inside "👍🏾".
    const QByteArrayView text(bytes, size);
    for (qsizetype at = findBytes(text, m_foldedWord, 0); at >= 0; at = findBytes(text, m_foldedWord, size_t(at) + 1)) {
        if (SearchText::foldedBoundaries(text, at, at + m_foldedWord.size()))
            return true;
    }
    return false;
}

bool PreparedFilter::labelsMatch(const QStringList &labels) const
{
    const QString &word = m_filter.word();
    for (const QString &label : labels) {
        // Between ASCII strings the tests are plain comparisons: the blank at
        // the joint of a prefix or suffix is always a character boundary.
        if (m_labelWordsAscii && SearchText::isAscii(label)) {
            if (label == word || label == m_labelWord || label.startsWith(m_labelPrefix)
                || label.endsWith(m_labelSuffix))
                return true;
            continue;
        }
        // Composing characters never brings ASCII characters together, and
        // only three characters compose to ASCII: without the ASCII word as
        // it stands (which every way of matching holds), the label fails.
        if (m_labelWordsAscii && !label.contains(m_labelWord)
            && std::none_of(label.cbegin(), label.cend(), [](QChar c) {
                   return c.unicode() == 0x212A || c.unicode() == 0x037E || c.unicode() == 0x1FEF;
               }))
            continue;
        if (SearchText::equals(label, word) || SearchText::equals(label, m_labelWord)
            || SearchText::startsWith(label, m_labelPrefix) || SearchText::endsWith(label, m_labelSuffix))
            return true;
    }
    return false;
}

void prefetchRecord(const FileItem &item)
{
    // The record's fields lie in one block on the heap: two of its cache
    // lines hold everything the tests read besides the strings' characters.
    __builtin_prefetch(&item.path());
    __builtin_prefetch(&item.modified());
}

void prefetchForKeeping(const FileItem &item)
{
    // A copy of the record counts one more reference, in the block's first
    // cache line, which also holds the path.
    __builtin_prefetch(&item.path(), 1);
}

void prefetchStrings(const FileItem &item, bool name, bool wholePath)
{
    const QString &path = item.path();
    if (name && !path.isEmpty()) {
        __builtin_prefetch(item.name().constData());
        // The folder's name and the look-up of text and label hits read the
        // end of the path only.
        __builtin_prefetch(path.constData() + path.size() - 1);
    }
    if (wholePath) {
        for (qsizetype at = 0; at < path.size(); at += 32)
            __builtin_prefetch(path.constData() + at);
    }
}
