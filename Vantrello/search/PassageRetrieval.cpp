#include "Vantrello/search/PassageRetrieval.h"

#include "Vantrello/library/GramSignature.h"
#include "Vantrello/library/RecordRanking.h"
#include "Vantrello/platform/Characters.h"
#include "Vantrello/search/ByteSearch.h"
#include "Vantrello/search/IndexPositions.h"
#include "Vantrello/search/LabelListing.h"
#include "Vantrello/search/LaneScan.h"
#include "Vantrello/search/NameListing.h"
#include "Vantrello/search/RecordSignatures.h"
#include "Vantrello/search/SearchText.h"
#include "Vantrello/search/TextListing.h"

#include <algorithm>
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

// Whether the word may stand in `text` by its signature's grams.
bool hasGrams(const Word &word, const TextListing::Text &text)
{
    return word.asciiRun.isEmpty() || GramSignature::mayContain(text.bits, text.mask, word.probes);
}

// The text as retrieval searches it: lower-cased, in composed form, so that
// an accented letter matches however either side encodes it.
QString searchable(const QString &text)
{
    const QString lowered = text.toLower();
    return SearchText::isAscii(lowered) ? lowered : lowered.normalized(QString::NormalizationForm_C);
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
        if (Characters::isBoundary(text, at) && Characters::isBoundary(text, at + needle.text.size()))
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
    std::ptrdiff_t at = from;
    const qsizetype found = LaneScan::firstPassing(LaneScan::WideUnits(first.unit, first.fold, last.unit, last.fold),
                                                   units, limit, length, from, at, check);
    resume = at;
    return found;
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
        return !whole || (Characters::isBoundary(text, at) && Characters::isBoundary(text, at + length));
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
        while (!Characters::isBoundary(text, start))
            --start;
        qsizetype end = std::min(text.size(), at + run.size() + after);
        while (!Characters::isBoundary(text, end))
            ++end;
        const QString window = searchable(text.sliced(start, end - start));
        // The window starts and ends at character boundaries, where
        // composing stops and which a word's own boundaries never look past:
        // a place found in it is a place in the whole text. The first is the
        // text's first: an earlier one would hold an earlier run.
        const qsizetype hit = firstMatch(window, word.needle);
        if (hit < 0)
            continue;
        return Characters::end(text, Characters::count(QStringView(window).left(hit)), start);
    }
    return -1;
}

// Calls `visit(e)` once for each entry e of `listing` (a NameListing or a
// LabelListing: entries laid out in one buffer of bytes, each from its start
// to the next one's) whose bytes hold `key`, in order.
template<typename Listing, typename Entries, typename Visit>
void forEachEntryHolding(const Listing &listing, const Entries &entries, const QByteArray &key, Visit visit)
{
    for (qsizetype at = findBytes(listing.bytes(), key, 0); at >= 0;) {
        const size_t e = listing.entryAt(at);
        visit(e);
        if (e + 1 == entries.size())
            return;
        at = findBytes(listing.bytes(), key, size_t(entries[e + 1].start));
    }
}

// Adds nameScore to `base` at each record for each word its name holds.
// Names are read in a row a word at a time from one buffer; a word beyond
// ASCII is looked for there by its ASCII run and then in the name itself,
// one without a run in every name beyond ASCII.
void scoreNames(const std::vector<Word> &words, const QList<FileItem> &items, const NameListing &names,
                std::vector<int> &base)
{
    const std::vector<NameListing::Entry> &entries = names.entries();
    const auto scoreName = [&](size_t position, const Word &word) {
        if (SearchText::lowerContains(items[qsizetype(position)].name(), word.needle))
            base[position] += nameScore;
    };
    for (const Word &word : words) {
        if (!word.needle.ascii && word.asciiRun.isEmpty()) {
            for (const NameListing::Entry &entry : entries) {
                if (!entry.plain)
                    scoreName(entry.position, word);
            }
            continue;
        }
        const QByteArray key = word.needle.ascii ? word.needle.text.toLatin1() : word.asciiRun;
        forEachEntryHolding(names, entries, key, [&](size_t e) {
            // A plain name holds an ASCII word wherever its bytes do, and no
            // other word.
            if (!entries[e].plain)
                scoreName(entries[e].position, word);
            else if (word.needle.ascii)
                base[entries[e].position] += nameScore;
        });
    }
    for (const std::uint32_t position : names.others()) {
        for (const Word &word : words)
            scoreName(position, word);
    }
}

// Adds labelScore to `base` at each record for each word its labels hold,
// compared as stored: the first label holding a word counts. `plainAt` and
// `othersAt` are the first positions of the listing's entries in `records`.
void scoreLabels(const std::vector<Word> &words, const LabelListing &labels, const std::vector<std::uint32_t> &plainAt,
                 const std::vector<std::uint32_t> &othersAt, const RecordSignatures &records, std::vector<int> &base)
{
    const auto add = [&](std::uint32_t position, int score) {
        records.forEachFrom(position, [&](size_t at) { base[at] += score; });
    };
    // Plain labels (ASCII letters, digits, blanks and punctuation) all lie in
    // one buffer, read once per word: a word cannot span the separators, and
    // in ASCII every place is a character boundary.
    const std::vector<LabelListing::Entry> &plain = labels.plain();
    std::vector<int> plainScores(plain.size(), 0);
    for (const Word &word : words) {
        if (!word.needle.ascii)
            continue;
        forEachEntryHolding(labels, plain, word.needle.text.toLatin1(),
                            [&](size_t e) { plainScores[e] += labelScore; });
    }
    for (size_t e = 0; e < plain.size(); ++e) {
        if (plainScores[e] > 0)
            add(plainAt[e], plainScores[e]);
    }
    // The others are composed before they are compared, which keeps every
    // run of ASCII letters and digits a label has and makes none: a label
    // without the word's ASCII run as stored cannot hold the word.
    const auto holds = [](const QString &label, const Word &word) {
        return (word.asciiRun.isEmpty() || label.contains(word.asciiRunText))
               && SearchText::contains(label, word.needle);
    };
    const std::vector<LabelListing::Entry> &others = labels.others();
    for (size_t e = 0; e < others.size(); ++e) {
        const QStringList &list = *others[e].labels;
        int score = 0;
        for (const Word &word : words) {
            if (std::any_of(list.cbegin(), list.cend(), [&](const QString &label) { return holds(label, word); }))
                score += labelScore;
        }
        if (score > 0)
            add(othersAt[e], score);
    }
}

// What is known of one text for the question's words, learnt a word at a
// time (the rarest first) and only as far as a ranking needs it.
struct TextHits
{
    std::uint32_t next = 0;    // the words before this one (rarest first) have been looked for
    std::uint32_t open = 0;    // words from `next` on whose grams the text has
    std::uint32_t present = 0; // words found
    std::int32_t matchAt = -1; // the earliest place among those found
    std::int8_t inStoredText = -1; // matchAt indexes the text as stored (1) or its searchable form (0); -1 unknown

    int bound() const { return textScore * int(open + present); }
    int score() const { return textScore * int(present); }
};

// The question's ranking of one record: passageOrder, with the library
// position breaking ties, a total order.
struct Ranked
{
    int score;
    qint64 recency;
    qsizetype position;
};

bool ranksBefore(const Ranked &a, const Ranked &b)
{
    if (a.score != b.score)
        return a.score > b.score;
    if (a.recency != b.recency)
        return a.recency > b.recency;
    return a.position < b.position;
}

std::vector<Word> prepareAll(const QStringList &wordTexts)
{
    std::vector<Word> words;
    for (const QString &word : wordTexts)
        words.push_back(prepare(word));
    return words;
}

// Which words may stand in each text, by the grams of its signature (a word
// whose grams a text lacks cannot occur in it): each text's open words, and
// in `passing` the number of texts each word may stand in. Calls
// `open(t)` for every text that some word may stand in.
template<typename Open>
std::vector<TextHits> openWords(const std::vector<Word> &words, const std::vector<TextListing::Text> &listed,
                                std::vector<int> &passing, Open open)
{
    std::vector<TextHits> textHits(listed.size());
    passing.assign(words.size(), 0);
    // The signatures lie all over memory: the bits each word tests first are
    // fetched a few texts before they are read.
    constexpr size_t ahead = 8;
    for (size_t t = 0; t < listed.size(); ++t) {
        if (t + ahead < listed.size()) {
            const TextListing::Text &next = listed[t + ahead];
            for (const Word &word : words) {
                if (!word.probes.empty())
                    __builtin_prefetch(next.bits + ((word.probes.front() & next.mask) >> 6));
            }
        }
        for (size_t w = 0; w < words.size(); ++w) {
            if (hasGrams(words[w], listed[t])) {
                ++textHits[t].open;
                ++passing[w];
            }
        }
        if (textHits[t].open != 0)
            open(t);
    }
    return textHits;
}

// The order in which a text's words are looked for: those that pass fewer
// signatures (the rarer ones) first, as they are the likelier to be missing
// and so to settle a record; of equal counts the longer run first.
std::vector<size_t> rarestFirst(const std::vector<Word> &words, const std::vector<int> &passing)
{
    std::vector<size_t> order(words.size());
    for (size_t w = 0; w < words.size(); ++w)
        order[w] = w;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return passing[a] != passing[b] ? passing[a] < passing[b] : words[a].asciiRun.size() > words[b].asciiRun.size();
    });
    return order;
}

// Reads the library's texts for the question's words, a text only as far as
// the ranking needs it: a record whose best possible score cannot reach the
// passages already found is never read. Every word is found as before, so
// the passages are exactly those of reading every text in full.
class TextReading
{
public:
    TextReading(const std::vector<Word> &words, const std::vector<TextListing::Text> &listed,
                const RecordSignatures &records, const IndexPositions &positions, std::vector<std::int32_t> &textOf)
        : m_words(words)
        , m_listed(listed)
        , m_everyWordHasAsciiRun(
              std::all_of(words.cbegin(), words.cend(), [](const Word &word) { return !word.asciiRun.isEmpty(); }))
    {
        std::vector<int> passing;
        m_hits = openWords(words, listed, passing, [&](size_t t) {
            records.forEachFrom(positions.texts()[t], [&](size_t position) { textOf[position] = std::int32_t(t); });
        });
        m_order = rarestFirst(words, passing);
    }

    const TextHits &hits(size_t t) const { return m_hits[t]; }

    // Looks for the open words of text `t` until its score is known or
    // cannot reach `needed`.
    void learn(size_t t, int needed)
    {
        TextHits &known = m_hits[t];
        if (known.open == 0 || known.bound() < needed)
            return;
        const TextListing::Text &folded = m_listed[t];
        // An ASCII text lower-cased is its folded form, character for
        // character: a word is looked for there, in place, and stands where
        // it does in the text. Any other text is put together from what the
        // index keeps, once a word may stand in it.
        if (folded.text->isAscii())
            known.inStoredText = 1;
        Forms forms;
        while (known.next < m_order.size()) {
            const Word &word = m_words[m_order[known.next++]];
            if (!hasGrams(word, folded))
                continue;
            --known.open;
            const qsizetype at =
                mayHold(word, folded.bytes, folded.size, folded.bits, folded.mask) ? firstPlace(word, t, forms) : -1;
            if (at >= 0) {
                ++known.present;
                if (known.matchAt < 0 || at < known.matchAt)
                    known.matchAt = std::int32_t(at);
            }
            if (known.open == 0 || known.bound() < needed)
                return;
        }
    }

private:
    // A text beyond ASCII as stored and in searchable form, each made once
    // it is needed.
    struct Forms
    {
        QString text;
        QString lowered;
    };

    // Where `word`, which may stand in text `t`, first does, or -1.
    qsizetype firstPlace(const Word &word, size_t t, Forms &forms)
    {
        const TextListing::Text &folded = m_listed[t];
        const IndexedText &indexed = *folded.text;
        if (indexed.isAscii()) {
            // A word beyond ASCII never stands in ASCII text.
            return word.needle.ascii
                       ? findBytes(QByteArrayView(folded.bytes, folded.size), word.needle.text.toLatin1(), 0)
                       : -1;
        }
        TextHits &known = m_hits[t];
        if (forms.text.isNull()) {
            forms.text = indexed.text();
            if (known.inStoredText < 0)
                known.inStoredText = m_everyWordHasAsciiRun && !lowersToAscii(forms.text) ? 1 : 0;
        }
        if (!known.inStoredText) {
            if (forms.lowered.isNull())
                forms.lowered = searchable(forms.text);
            return firstMatch(forms.lowered, word.needle);
        }
        return word.needle.ascii ? nextAsciiMatch(forms.text, word.needle.text, 0, true)
                                 : firstWordMatch(forms.text, word);
    }

    const std::vector<Word> &m_words;
    const std::vector<TextListing::Text> &m_listed;
    const bool m_everyWordHasAsciiRun;
    std::vector<TextHits> m_hits;
    std::vector<size_t> m_order; // rarest first
};

// The records by their best possible score (name, labels and every word
// that may stand in their text), kept from 2 on, at the index of that score.
std::vector<std::vector<std::uint32_t>> byBound(const std::vector<int> &base, const std::vector<std::int32_t> &textOf,
                                                const TextReading &reading)
{
    std::vector<std::vector<std::uint32_t>> buckets;
    for (size_t i = 0; i < base.size(); ++i) {
        const int bound = base[i] + (textOf[i] >= 0 ? reading.hits(size_t(textOf[i])).bound() : 0);
        if (bound < 2)
            continue;
        if (size_t(bound) >= buckets.size())
            buckets.resize(size_t(bound) + 1);
        buckets[size_t(bound)].push_back(std::uint32_t(i));
    }
    return buckets;
}

// The score `candidate` needs to be kept: 2 at all; with the list full, the
// last one's, or one more where that one ranks first at an equal score.
int neededScore(const Ranked &candidate, const std::vector<Ranked> &best, size_t wanted)
{
    if (best.size() != wanted)
        return 2;
    const Ranked &last = best.back();
    const bool winsTies =
        candidate.recency > last.recency || (candidate.recency == last.recency && candidate.position < last.position);
    return std::max(2, last.score + (winsTies ? 0 : 1));
}

// The best `wanted` records in ranking order. Records are taken by their
// best possible score, highest first, and read only while that can still
// reach the best found so far.
std::vector<Ranked> chooseBest(const std::vector<int> &base, const std::vector<std::int32_t> &textOf,
                               const std::vector<RecordSignature> &signatures, TextReading &reading, size_t wanted)
{
    const std::vector<std::vector<std::uint32_t>> buckets = byBound(base, textOf, reading);
    std::vector<Ranked> best; // in ranking order, at most `wanted`
    for (size_t bound = buckets.size(); bound-- > 2;) {
        if (best.size() == wanted && int(bound) < best.back().score)
            break;
        for (const std::uint32_t i : buckets[bound]) {
            Ranked ranked{0, signatures[i].recency, qsizetype(i)};
            const int needed = neededScore(ranked, best, wanted);
            if (int(bound) < needed)
                continue;
            int score = base[i];
            if (textOf[i] >= 0) {
                reading.learn(size_t(textOf[i]), needed - base[i]);
                const TextHits &known = reading.hits(size_t(textOf[i]));
                if (base[i] + known.bound() < needed)
                    continue;
                score += known.score();
            }
            if (score < needed)
                continue;
            ranked.score = score;
            best.insert(std::upper_bound(best.begin(), best.end(), ranked, ranksBefore), ranked);
            if (best.size() > wanted)
                best.pop_back();
        }
    }
    return best;
}

// The passages of the chosen records, each with the excerpt of its text
// around the earliest place a word stands (which needs every word looked
// for).
QList<RetrievedPassage> passagesOf(const std::vector<Ranked> &best, const QList<FileItem> &items,
                                   const IndexedTexts &texts, const std::vector<std::int32_t> &textOf,
                                   TextReading &reading)
{
    QList<RetrievedPassage> passages;
    passages.reserve(qsizetype(best.size()));
    for (const Ranked &chosen : best) {
        const FileItem &item = items[chosen.position];
        const QString text = texts.value(item.path()).text();
        std::optional<qsizetype> matchAt;
        bool inStoredText = true;
        if (const std::int32_t t = textOf[size_t(chosen.position)]; t >= 0) {
            reading.learn(size_t(t), 0);
            const TextHits &known = reading.hits(size_t(t));
            if (known.matchAt >= 0)
                matchAt = known.matchAt;
            inStoredText = known.inStoredText != 0;
        }
        const QString searched = (!matchAt || inStoredText) ? text : searchable(text);
        passages.append({item, snippet(text, searched, matchAt, snippetRadius), chosen.score});
    }
    return passages;
}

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
        if (Characters::count(word) > 1 && !OnDeviceAI::stopWords().contains(word) && !seen.contains(word)) {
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
        return text.left(Characters::end(text, span));
    const qsizetype p = Characters::count(QStringView(lowered).left(std::clamp<qsizetype>(*matchAt, 0, lowered.size())));
    qsizetype start = 0;
    if (p > radius) {
        const qsizetype skip = p - radius;
        // A start that lies past the end (the text shorter than the searched
        // form) falls back to the text's start.
        start = Characters::end(text, skip);
        if (start >= text.size() || Characters::count(QStringView(text).left(start)) < skip)
            start = 0;
    }
    const qsizetype end = Characters::end(text, span, start);
    QString excerpt;
    if (start > 0)
        excerpt += QChar(0x2026);
    excerpt += QStringView(text).sliced(start, end - start);
    if (end < text.size())
        excerpt += QChar(0x2026);
    return excerpt;
}

QList<RetrievedPassage> retrievePassages(const QString &question, const QList<FileItem> &items,
                                         const IndexedTexts &texts,
                                         const QHash<QString, QStringList> &labels, int limit)
{
    const QStringList wordTexts = queryWords(question);
    if (wordTexts.isEmpty() || items.isEmpty() || limit <= 0)
        return {};
    const std::vector<Word> words = prepareAll(wordTexts);

    // The search's listings of the same library, texts and labels: shared
    // with it and kept between questions, so neither folds or lists anything
    // twice.
    const auto records = RecordSignatures::of(items);
    const auto textListing = TextListing::of(texts);
    const auto labelListing = LabelListing::of(labels);
    const auto positions = IndexPositions::of(textListing, labelListing, records);
    // Retrieval's own listing of the names, kept between questions too.
    const auto names = NameListing::of(items, records);
    // What a record scores by its name and labels, and which text is its.
    std::vector<int> base(size_t(items.size()), 0);
    std::vector<std::int32_t> textOf(size_t(items.size()), -1);
    scoreNames(words, items, *names, base);
    scoreLabels(words, *labelListing, positions->plainLabels(), positions->otherLabels(), *records, base);
    TextReading reading(words, textListing->texts(), *records, *positions, textOf);

    const std::vector<Ranked> best = chooseBest(base, textOf, records->signatures(), reading, size_t(limit));
    return passagesOf(best, items, texts, textOf, reading);
}
