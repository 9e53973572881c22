#include "Vantrello/search/PassageRetrieval.h"

#include "Vantrello/library/RecordRanking.h"
#include "Vantrello/search/ByteSearch.h"
#include "Vantrello/search/FoldedTextCache.h"
#include "Vantrello/search/GramSignature.h"
#include "Vantrello/search/IndexPositions.h"
#include "Vantrello/search/LabelListing.h"
#include "Vantrello/search/RecordSignatures.h"
#include "Vantrello/search/SearchText.h"

#include <QMutex>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OnDeviceAI {

const QSet<QString> &stopWords()
{
    // A function-local static: built once, safely, by whichever thread comes first.
    static const QSet<QString> words{
        QStringLiteral("what"),     QStringLiteral("which"),     QStringLiteral("when"),   QStringLiteral("where"),
        QStringLiteral("who"),      QStringLiteral("whom"),      QStringLiteral("whose"),  QStringLiteral("why"),
        QStringLiteral("how"),      QStringLiteral("much"),      QStringLiteral("many"),   QStringLiteral("did"),
        QStringLiteral("does"),     QStringLiteral("do"),        QStringLiteral("is"),     QStringLiteral("are"),
        QStringLiteral("was"),      QStringLiteral("were"),      QStringLiteral("the"),    QStringLiteral("a"),
        QStringLiteral("an"),       QStringLiteral("of"),        QStringLiteral("in"),     QStringLiteral("on"),
        QStringLiteral("for"),      QStringLiteral("to"),        QStringLiteral("my"),     QStringLiteral("me"),
        QStringLiteral("i"),        QStringLiteral("and"),       QStringLiteral("or"),     QStringLiteral("it"),
        QStringLiteral("its"),      QStringLiteral("that"),      QStringLiteral("this"),   QStringLiteral("with"),
        QStringLiteral("from"),     QStringLiteral("at"),        QStringLiteral("by"),     QStringLiteral("can"),
        QStringLiteral("could"),    QStringLiteral("should"),    QStringLiteral("would"),  QStringLiteral("you"),
        QStringLiteral("find"),     QStringLiteral("show"),      QStringLiteral("tell"),   QStringLiteral("about"),
        QStringLiteral("any"),      QStringLiteral("there"),     QStringLiteral("have"),   QStringLiteral("has"),
        QStringLiteral("had"),      QStringLiteral("be"),        QStringLiteral("been"),   QStringLiteral("file"),
        QStringLiteral("files"),    QStringLiteral("document"),  QStringLiteral("documents"), QStringLiteral("total"),
    };
    return words;
}

} // namespace OnDeviceAI

namespace {

constexpr int snippetRadius = 350;
constexpr int nameScore = 3;
constexpr int textScore = 2;
constexpr int labelScore = 1;

bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// A query word with what lets a search turn files away unread.
struct Word
{
    SearchText::Needle needle;
    // The word's longest run of ASCII characters. Wherever the lower-cased
    // word occurs, the run occurs too, in the same ASCII letters, in the
    // folded text (folding lower-cases and drops accents, and no character
    // lower-cases to an ASCII letter that folds to another): a folded text
    // without the run cannot hold the word.
    QByteArray asciiRun;
    QString asciiRunText; // the same run as text
    qsizetype runOffset = 0; // where the run starts in needle.text
    GramSignature::Probes probes;
};

Word prepare(const QString &word)
{
    Word prepared{SearchText::makeNeedle(word), {}, {}, 0, {}};
    const QString &text = prepared.needle.text;
    QByteArray run;
    const auto endRun = [&](qsizetype end) {
        if (run.size() > prepared.asciiRun.size()) {
            prepared.asciiRun = run;
            prepared.runOffset = end - run.size();
        }
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80)
            run.append(char(text[i].unicode()));
        else
            endRun(i);
    }
    endRun(text.size());
    prepared.asciiRunText = QString::fromLatin1(prepared.asciiRun);
    prepared.probes = GramSignature::probes(prepared.asciiRun);
    return prepared;
}

bool mayHold(const Word &word, const char *bytes, qsizetype size, const std::uint64_t *bits, std::uint32_t mask)
{
    if (word.asciiRun.isEmpty())
        return true;
    if (!GramSignature::mayContain(bits, mask, word.probes))
        return false;
    return containsBytes(QByteArrayView(bytes, size), word.asciiRun);
}

// The text as retrieval searches it: lower-cased, in composed form, so that
// an accented letter matches however either side encodes it.
QString searchable(const QString &text)
{
    const QString lowered = text.toLower();
    return SearchText::isAscii(lowered) ? lowered : lowered.normalized(QString::NormalizationForm_C);
}

// Whether `position` in `text` is a character boundary. Decided on a few
// characters around it: before a letter, mark or digit (where a query word
// starts) and after one (where it ends) the rules that look further back,
// for emoji sequences and flag pairs, never apply.
bool isBoundary(const QString &text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    const char16_t before = text[position - 1].unicode();
    const char16_t after = text[position].unicode();
    if (before < 0x80 && after < 0x80)
        return !(before == u'\r' && after == u'\n');
    constexpr qsizetype reach = 16;
    const qsizetype from = std::max<qsizetype>(0, position - reach);
    const qsizetype to = std::min(text.size(), position + reach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, int(to - from));
    finder.setPosition(int(position - from));
    return finder.isAtBoundary();
}

// Where `needle` first occurs in `text` (searchable form) as whole
// characters, or -1.
qsizetype firstMatch(const QString &text, const SearchText::Needle &needle)
{
    qsizetype at = text.indexOf(needle.text);
    // A word holds no line breaks, so in ASCII text every start and end is a
    // character boundary.
    if (at < 0 || SearchText::isAscii(text))
        return at;
    for (; at >= 0; at = text.indexOf(needle.text, at + 1)) {
        if (isBoundary(text, at) && isBoundary(text, at + needle.text.size()))
            return at;
    }
    return -1;
}

// Whether lower-casing `text` turns a character that is not ASCII into an
// ASCII letter (the Kelvin sign, the dotted capital I) or changes its length.
bool lowersToAscii(const QString &text)
{
    // Both lie above U+012F, which most texts (accented Latin letters
    // included) never reach: one pass rules those out.
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype at = 0;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi16(0x012F);
    __m128i above = _mm_setzero_si128();
    for (; at + 8 <= size; at += 8)
        above = _mm_or_si128(above, _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at)), below));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xFFFF)
        return text.contains(QChar(0x212A)) || text.contains(QChar(0x0130));
#endif
    for (; at < size; ++at) {
        if (units[at] == 0x212A || units[at] == 0x0130)
            return true;
    }
    return false;
}

// What retrieval learns about the texts of one listing, by their place in
// it: each text as the caller's map holds it (found without hashing its path
// again), and whether lower-casing it could make ASCII letters (a pass over
// the whole text, costly over megabytes). Learnt at the first question that
// reads a text, kept while the listing is the current one. A listing is
// handed out again only for a map that shares its data, so a text found in
// one caller's map is the very string the listing keeps alive for the next.
// Thread-safe: questions at once may learn the same fact, which is the same.
class TextFacts
{
public:
    using Listing = FoldedTextCache::Listing;

    explicit TextFacts(const std::shared_ptr<const Listing> &listing)
        : m_listing(listing), m_texts(listing->texts().size()), m_lowers(listing->texts().size())
    {
    }

    static std::shared_ptr<TextFacts> of(const std::shared_ptr<const Listing> &listing)
    {
        static QMutex lock;
        static std::shared_ptr<TextFacts> last;
        QMutexLocker locker(&lock);
        if (!last || last->m_listing.lock() != listing)
            last = std::make_shared<TextFacts>(listing);
        return last;
    }

    const QString &textAt(size_t index, const QString &path, const QHash<QString, QString> &texts)
    {
        const QString *known = m_texts[index].load(std::memory_order_relaxed);
        if (!known) {
            static const QString none;
            const auto it = texts.constFind(path);
            known = it != texts.cend() ? &it.value() : &none;
            m_texts[index].store(known, std::memory_order_relaxed);
        }
        return *known;
    }

    bool lowersToAsciiAt(size_t index, const QString &text)
    {
        std::uint8_t known = m_lowers[index].load(std::memory_order_relaxed);
        if (known == unknown) {
            known = lowersToAscii(text) ? yes : no;
            m_lowers[index].store(known, std::memory_order_relaxed);
        }
        return known == yes;
    }

private:
    enum : std::uint8_t { unknown, no, yes };

    std::weak_ptr<const Listing> m_listing;
    std::vector<std::atomic<const QString *>> m_texts;
    std::vector<std::atomic<std::uint8_t>> m_lowers;
};

// The index in `text` after `count` characters from `from` (or its end).
qsizetype advance(const QString &text, qsizetype from, qsizetype count)
{
    if (SearchText::isAscii(text) && !text.contains(u'\r'))
        return std::min(text.size(), from + count);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(from);
    qsizetype at = from;
    for (qsizetype i = 0; i < count && at < text.size(); ++i) {
        at = finder.toNextBoundary();
        if (at < 0)
            return text.size();
    }
    return at;
}

// What a unit of text must be, OR-ed with `fold`, to stand for one ASCII
// character of a word: a lower-case letter also stands for its capital
// (they differ only in bit 0x20), any other character only for itself.
struct UnitTest
{
    char16_t unit;
    char16_t fold;
};

UnitTest unitTest(char16_t c)
{
    return {c, char16_t(c >= u'a' && c <= u'z' ? 0x20 : 0)};
}

bool passes(char16_t c, UnitTest test)
{
    return char16_t(c | test.fold) == test.unit;
}

// The places from `from` on (up to `limit`, exclusive) where a word of
// `length` units may start in `units`: its first and last unit pass their
// tests. Tries many places at a time where the processor allows, calling
// `check` with each such place in order until it returns true. Returns the
// place `check` accepted, or -1 with `resume` set to where a plain scan must
// go on.
#if defined(__x86_64__)
template<typename Check>
__attribute__((target("avx2"))) qsizetype scanWide(const char16_t *units, qsizetype limit, qsizetype length,
                                                   UnitTest first, UnitTest last, qsizetype from, qsizetype &resume,
                                                   Check check)
{
    const __m256i firstUnit = _mm256_set1_epi16(short(first.unit));
    const __m256i firstFold = _mm256_set1_epi16(short(first.fold));
    const __m256i lastUnit = _mm256_set1_epi16(short(last.unit));
    const __m256i lastFold = _mm256_set1_epi16(short(last.fold));
    qsizetype at = from;
    for (; at + 16 <= limit; at += 16) {
        const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(units + at));
        const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(units + at + length - 1));
        unsigned mask = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_or_si256(starts, firstFold), firstUnit),
                             _mm256_cmpeq_epi16(_mm256_or_si256(ends, lastFold), lastUnit))));
        mask &= 0x55555555; // one bit per unit
        while (mask != 0) {
            const qsizetype candidate = at + qsizetype(__builtin_ctz(mask) / 2);
            if (check(candidate))
                return candidate;
            mask &= mask - 1;
        }
    }
    resume = at;
    return -1;
}
#endif

// The next place from `from` where the ASCII `needle` (lower case, not
// empty) stands in `text` in ASCII letters, capitals read in lower case, or
// -1. With `whole`, only places where it starts and ends at character
// boundaries count.
qsizetype nextAsciiMatch(const QString &text, const QString &needle, qsizetype from, bool whole)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const auto *word = reinterpret_cast<const char16_t *>(needle.utf16());
    const qsizetype length = needle.size();
    // The last place where the word fits.
    const qsizetype limit = text.size() - length + 1;
    const UnitTest first = unitTest(word[0]);
    const UnitTest last = unitTest(word[length - 1]);
    const auto check = [&](qsizetype at) {
        // Only ASCII letters in lower case stand for the word's letters.
        for (qsizetype i = 1; i < length - 1; ++i) {
            if (!passes(units[at + i], unitTest(word[i])))
                return false;
        }
        return !whole || (isBoundary(text, at) && isBoundary(text, at + length));
    };
    qsizetype at = std::max<qsizetype>(from, 0);
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && at < limit) {
        const qsizetype found = scanWide(units, limit, length, first, last, at, at, check);
        if (found >= 0)
            return found;
    }
#endif
    for (; at < limit; ++at) {
        if (passes(units[at], first) && passes(units[at + length - 1], last) && check(at))
            return at;
    }
    return -1;
}

// Whether the word may stand with its ASCII run at `at`, where the run
// stands in `text`, judged on the units next to it. The word has a character
// beyond ASCII right before or after its run (the run is its longest), and an
// ASCII unit of the text stays one when lower-cased and composed: the unit
// before the run because no character composes with a following letter, the
// one after when no combining mark follows it either. Such a neighbour rules
// the place out.
bool mayStandAround(const QString &text, qsizetype at, const Word &word)
{
    if (word.runOffset > 0 && (at == 0 || text[at - 1].unicode() < 0x80))
        return false;
    const qsizetype end = at + word.asciiRunText.size();
    if (word.runOffset + word.asciiRunText.size() < word.needle.text.size()) {
        if (end == text.size())
            return false;
        if (text[end].unicode() < 0x80 && (end + 1 == text.size() || text[end + 1].unicode() < 0x80))
            return false;
    }
    return true;
}

// Where a word that is not all ASCII first occurs in the searchable form of
// `text`, as the index in `text` of the character where it starts, or -1.
// For a text where lower-casing turns nothing into ASCII and changes no
// length, and a word with an ASCII run: the word can only stand around a
// place where its run does, so only a few characters around each such place
// are lower-cased and composed, never the whole text. Lower-casing and
// composing keep the number of characters, which maps a place found there
// back into the text.
qsizetype firstWordMatch(const QString &text, const Word &word)
{
    const QString &run = word.asciiRunText;
    // A decomposed accent spreads a character over up to four code units.
    constexpr qsizetype margin = 8;
    const qsizetype before = 4 * word.runOffset + margin;
    const qsizetype after = 4 * (word.needle.text.size() - word.runOffset - run.size()) + margin;
    for (qsizetype at = nextAsciiMatch(text, run, 0, false); at >= 0; at = nextAsciiMatch(text, run, at + 1, false)) {
        if (!mayStandAround(text, at, word))
            continue;
        qsizetype start = std::max<qsizetype>(0, at - before);
        while (!isBoundary(text, start))
            --start;
        qsizetype end = std::min(text.size(), at + run.size() + after);
        while (!isBoundary(text, end))
            ++end;
        const QString window = searchable(text.sliced(start, end - start));
        // The window starts and ends at character boundaries, where
        // composing stops and which a word's own boundaries never look past:
        // a place found in it is a place in the whole text. The first is the
        // text's first: an earlier one would hold an earlier run.
        const qsizetype hit = firstMatch(window, word.needle);
        if (hit < 0)
            continue;
        return advance(text, start, SearchText::characterCount(QStringView(window).left(hit)));
    }
    return -1;
}

// Kept for every record: small, since a question reads the whole library.
struct Hits
{
    std::int32_t score = 0;
    std::int32_t matchAt = -1; // texts are read up to a few megabytes
    bool inStoredText = false; // matchAt indexes the text as stored, not its searchable form
};

} // namespace

QStringList queryWords(const QString &question)
{
    const QString lowered = question.toLower();
    QStringList words;
    QSet<QString> seen;
    QString piece;
    const auto keep = [&] {
        // Pieces compare as characters: a composed and a decomposed accent
        // give the same word.
        const QString word = piece.normalized(QString::NormalizationForm_C);
        piece.clear();
        if (SearchText::characterCount(word) > 1 && !OnDeviceAI::stopWords().contains(word) && !seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
    };
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        char32_t c = lowered[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < lowered.size() && lowered[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(lowered[i], lowered[i + 1]);
        if (isWordCharacter(c))
            piece.append(QStringView(lowered).sliced(i, pair ? 2 : 1));
        else
            keep();
        i += pair ? 1 : 0;
    }
    keep();
    return words;
}

bool passageOrder(const RetrievedPassage &a, const RetrievedPassage &b)
{
    if (a.score != b.score)
        return a.score > b.score;
    return recencyKey(a.item) > recencyKey(b.item);
}

QString snippet(const QString &text, const QString &lowered, std::optional<qsizetype> matchAt, int radius)
{
    if (text.isEmpty())
        return {};
    const qsizetype span = 2 * qsizetype(std::max(radius, 0));
    if (!matchAt)
        return text.left(advance(text, 0, span));
    const qsizetype p = SearchText::characterCount(QStringView(lowered).left(std::clamp<qsizetype>(*matchAt, 0, lowered.size())));
    qsizetype start = 0;
    if (p > radius) {
        const qsizetype skip = p - radius;
        // A start that lies past the end (the text shorter than the searched
        // form) falls back to the text's start.
        start = advance(text, 0, skip);
        if (start >= text.size() || SearchText::characterCount(QStringView(text).left(start)) < skip)
            start = 0;
    }
    const qsizetype end = advance(text, start, span);
    QString excerpt;
    if (start > 0)
        excerpt += QChar(0x2026);
    excerpt += QStringView(text).sliced(start, end - start);
    if (end < text.size())
        excerpt += QChar(0x2026);
    return excerpt;
}

QList<RetrievedPassage> retrievePassages(const QString &question, const QList<FileItem> &items,
                                         const QHash<QString, QString> &texts,
                                         const QHash<QString, QStringList> &labels, int limit)
{
    const QStringList wordTexts = queryWords(question);
    if (wordTexts.isEmpty() || items.isEmpty() || limit <= 0)
        return {};
    std::vector<Word> words;
    for (const QString &word : wordTexts)
        words.push_back(prepare(word));

    // The search's listings of the same library, texts and labels: shared
    // with it and kept between questions, so neither folds or lists anything
    // twice.
    const auto records = RecordSignatures::of(items);
    const auto textListing = FoldedTextCache::shared().listing(texts);
    const auto labelListing = LabelListing::of(labels);
    const auto positions = IndexPositions::of(textListing, labelListing, records);
    const auto facts = TextFacts::of(textListing);
    std::vector<Hits> hits(size_t(items.size()));

    // Names: signatures turn most records away. The names of the others lie
    // all over memory, so each is fetched a few records before it is read.
    const std::vector<RecordSignature> &signatures = records->signatures();
    const auto mayName = [&signatures](size_t i, const Word &word) {
        return !(signatures[i].flags & RecordSignature::nameAscii)
               || GramSignature::mayContain(&signatures[i].nameBits, 63, word.probes);
    };
    std::vector<std::uint32_t> named;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (std::any_of(words.cbegin(), words.cend(), [&](const Word &word) { return mayName(i, word); }))
            named.push_back(std::uint32_t(i));
    }
    constexpr size_t ahead = 8;
    for (size_t k = 0; k < named.size(); ++k) {
        if (k + 2 * ahead < named.size())
            __builtin_prefetch(&items[qsizetype(named[k + 2 * ahead])].name());
        if (k + ahead < named.size())
            __builtin_prefetch(items[qsizetype(named[k + ahead])].name().constData());
        const size_t i = named[k];
        for (const Word &word : words) {
            if (mayName(i, word) && SearchText::lowerContains(items[qsizetype(i)].name(), word.needle))
                hits[i].score += nameScore;
        }
    }

    // Texts: only those whose folded form may hold a word are lower-cased.
    const std::vector<FoldedTextCache::Listing::Text> &listed = textListing->texts();
    std::vector<const Word *> candidates;
    for (size_t t = 0; t < listed.size(); ++t) {
        const FoldedTextCache::Listing::Text &folded = listed[t];
        candidates.clear();
        for (const Word &word : words) {
            if (mayHold(word, folded.bytes, folded.size, folded.bits, folded.mask))
                candidates.push_back(&word);
        }
        if (candidates.empty())
            continue;
        const QString &text = facts->textAt(t, *folded.path, texts);
        Hits found;
        // Words are found in the text as stored, which needs no lower-cased
        // copy, unless lower-casing could make ASCII letters of it or a word
        // has no ASCII letters to look for.
        found.inStoredText = !facts->lowersToAsciiAt(t, text)
                             && std::all_of(candidates.cbegin(), candidates.cend(),
                                            [](const Word *word) { return !word->asciiRun.isEmpty(); });
        const QString lowered = found.inStoredText ? QString() : searchable(text);
        for (const Word *word : candidates) {
            const qsizetype at = !found.inStoredText ? firstMatch(lowered, word->needle)
                                 : word->needle.ascii ? nextAsciiMatch(text, word->needle.text, 0, true)
                                                      : firstWordMatch(text, *word);
            if (at < 0)
                continue;
            found.score += textScore;
            if (found.matchAt < 0 || at < found.matchAt)
                found.matchAt = std::int32_t(at);
        }
        if (found.score == 0)
            continue;
        records->forEachFrom(positions->texts()[t], [&](size_t position) {
            hits[position].score += found.score;
            hits[position].matchAt = found.matchAt;
            hits[position].inStoredText = found.inStoredText;
        });
    }

    // Labels, compared as stored: the first label holding a word counts.
    const auto scoreLabels = [&](const std::vector<LabelListing::Entry> &entries,
                                 const std::vector<std::uint32_t> &entryPositions) {
        for (size_t e = 0; e < entries.size(); ++e) {
            int score = 0;
            for (const Word &word : words) {
                const QStringList &list = *entries[e].labels;
                if (std::any_of(list.cbegin(), list.cend(),
                                [&](const QString &label) { return SearchText::contains(label, word.needle); }))
                    score += labelScore;
            }
            if (score > 0)
                records->forEachFrom(entryPositions[e], [&](size_t position) { hits[position].score += score; });
        }
    };
    scoreLabels(labelListing->plain(), positions->plainLabels());
    scoreLabels(labelListing->others(), positions->otherLabels());

    struct Kept
    {
        int score;
        qint64 recency;
        qsizetype position;
    };
    std::vector<Kept> kept;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (hits[i].score >= 2)
            kept.push_back({hits[i].score, recencyKey(items[qsizetype(i)]), qsizetype(i)});
    }
    // passageOrder, with the library position breaking ties: a total order,
    // so a partial sort gives exactly the stable order's first passages.
    const auto before = [](const Kept &a, const Kept &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.recency != b.recency)
            return a.recency > b.recency;
        return a.position < b.position;
    };
    const size_t count = std::min(kept.size(), size_t(limit));
    std::partial_sort(kept.begin(), kept.begin() + qsizetype(count), kept.end(), before);

    QList<RetrievedPassage> passages;
    passages.reserve(qsizetype(count));
    for (size_t k = 0; k < count; ++k) {
        const FileItem &item = items[kept[k].position];
        const Hits &found = hits[size_t(kept[k].position)];
        const QString text = texts.value(item.path());
        const std::optional<qsizetype> matchAt =
            found.matchAt >= 0 ? std::optional<qsizetype>(found.matchAt) : std::nullopt;
        const QString searched = (!matchAt || found.inStoredText) ? text : searchable(text);
        passages.append({item, snippet(text, searched, matchAt, snippetRadius), kept[k].score});
    }
    return passages;
}
