#include "Vantrello/search/SearchText.h"

#include "Vantrello/platform/Characters.h"

#include <QStringView>

#include <algorithm>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SearchText {

namespace {

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// In ASCII text every position is a character boundary except the one
// between a carriage return and its line feed.
bool asciiBoundary(QStringView text, qsizetype position)
{
    return position <= 0 || position >= text.size() || !(text[position - 1] == u'\r' && text[position] == u'\n');
}

// `needle` in `haystack`, both in composed form, at character boundaries.
bool findComposed(const QString &haystack, const QString &needle)
{
    qsizetype at = haystack.indexOf(needle);
    if (at < 0)
        return false;
    while (at >= 0) {
        if (Characters::isBoundary(haystack, at) && Characters::isBoundary(haystack, at + needle.size()))
            return true;
        at = haystack.indexOf(needle, at + 1);
    }
    return false;
}

// Whether lower-casing `text` may turn one of its non-ASCII characters into
// ASCII letters: the Kelvin sign becomes "k", the dotted capital I an "i"
// with a combining dot.
bool lowersToAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() == 0x212A || c.unicode() == 0x0130)
            return true;
    }
    return false;
}

QString composed(QStringView text)
{
    return text.toString().normalized(QString::NormalizationForm_C);
}

// What one pass over a string finds of an ASCII word.
struct AsciiScan
{
    bool found = false;         // at character boundaries, if the string is ASCII
    bool foundAnywhere = false; // its letters in a row, capitals read in lower case
    bool beyondAscii = false;   // the string has a character beyond ASCII
    bool lowersToAscii = false; // ... one that lower-cases to ASCII letters
};

// Whether `word` (ASCII, lower case) stands at `at` in `text`, capitals read
// in lower case; characters beyond ASCII match nothing.
bool asciiLowerAt(QStringView text, qsizetype at, QStringView word)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiLower(text[at + i].unicode()) != word[i].unicode())
            return false;
    }
    return true;
}

#if defined(__SSE2__)
// Eight UTF-16 units with their ASCII capitals in lower case.
__m128i asciiLowered(__m128i units)
{
    const __m128i capital = _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16('A' - 1)),
                                          _mm_cmpgt_epi16(_mm_set1_epi16('Z' + 1), units));
    return _mm_or_si128(units, _mm_and_si128(capital, _mm_set1_epi16(0x20)));
}
#endif

// One pass over `haystack` for an ASCII word (lower case), eight characters
// at a time where the processor allows: names are read by the hundred
// thousand in each search.
AsciiScan scanAsciiLower(QStringView haystack, QStringView word)
{
    const char16_t *text = haystack.utf16();
    const qsizetype n = haystack.size();
    const qsizetype m = word.size();
    AsciiScan scan;
    const auto tryAt = [&](qsizetype start) {
        if (start + m > n || !asciiLowerAt(haystack, start, word))
            return;
        scan.foundAnywhere = true;
        scan.found = asciiBoundary(haystack, start) && asciiBoundary(haystack, start + m);
    };
    qsizetype at = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(word[0].unicode()));
    const __m128i last = _mm_set1_epi16(short(word[m - 1].unicode()));
    __m128i beyond = _mm_setzero_si128();
    __m128i special = _mm_setzero_si128();
    for (; at + 8 <= n; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
        beyond = _mm_or_si128(beyond, _mm_and_si128(units, _mm_set1_epi16(short(0xFF80))));
        special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(short(0x212A))),
                                                     _mm_cmpeq_epi16(units, _mm_set1_epi16(short(0x0130)))));
        if (scan.found)
            continue;
        // Where the first and the last letter of the word both fit.
        unsigned starts = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(asciiLowered(units), first)));
        if (at + m - 1 + 8 <= n) {
            const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + m - 1));
            starts &= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(asciiLowered(ends), last)));
        }
        for (starts &= 0x5555; starts != 0 && !scan.found; starts &= starts - 1)
            tryAt(at + qsizetype(__builtin_ctz(starts)) / 2);
    }
    if (at < n && n >= 8) {
        // The last eight characters, of which the first ones were seen above:
        // their starts are left out, and seeing their units again changes no flag.
        const qsizetype from = n - 8;
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from));
        beyond = _mm_or_si128(beyond, _mm_and_si128(units, _mm_set1_epi16(short(0xFF80))));
        special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(short(0x212A))),
                                                     _mm_cmpeq_epi16(units, _mm_set1_epi16(short(0x0130)))));
        if (!scan.found) {
            unsigned starts = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(asciiLowered(units), first)));
            starts &= 0x5555u & ~((1u << (2 * (at - from))) - 1);
            for (; starts != 0 && !scan.found; starts &= starts - 1)
                tryAt(from + qsizetype(__builtin_ctz(starts)) / 2);
        }
        at = n;
    }
    scan.beyondAscii = _mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF;
    scan.lowersToAscii = _mm_movemask_epi8(special) != 0;
#endif
    for (; at < n; ++at) {
        const char16_t c = text[at];
        scan.beyondAscii = scan.beyondAscii || c >= 0x80;
        scan.lowersToAscii = scan.lowersToAscii || c == 0x212A || c == 0x0130;
        if (!scan.found && asciiLower(c) == word[0].unicode())
            tryAt(at);
    }
    return scan;
}

} // namespace

bool isAscii(QStringView text)
{
    return QtPrivate::isAscii(text);
}

Needle makeNeedle(const QString &word)
{
    Needle needle;
    needle.ascii = isAscii(word);
    needle.text = needle.ascii ? word : word.normalized(QString::NormalizationForm_C);
    return needle;
}

bool contains(QStringView haystack, const Needle &needle)
{
    if (needle.text.isEmpty())
        return false;
    if (isAscii(haystack)) {
        // Composed non-ASCII text never equals ASCII text.
        if (!needle.ascii)
            return false;
        for (qsizetype at = haystack.indexOf(needle.text); at >= 0; at = haystack.indexOf(needle.text, at + 1)) {
            if (asciiBoundary(haystack, at) && asciiBoundary(haystack, at + needle.text.size()))
                return true;
        }
        return false;
    }
    return findComposed(composed(haystack), needle.text);
}

bool lowerContains(QStringView haystack, const Needle &needle)
{
    if (needle.text.isEmpty())
        return false;
    if (needle.ascii) {
        // Most names are ASCII, and one pass decides those. Most names with
        // an accent cannot hold an ASCII word where the accent is: the same
        // pass, without lower-casing the whole name, decides those too.
        const AsciiScan scan = scanAsciiLower(haystack, needle.text);
        if (!scan.beyondAscii)
            return scan.found;
        if (!scan.lowersToAscii && !scan.foundAnywhere)
            return false;
    } else if (isAscii(haystack)) {
        return false;
    }
    return contains(haystack.toString().toLower(), needle);
}

bool lowerEquals(QStringView text, const Needle &lowerWord)
{
    if (isAscii(text)) {
        if (!lowerWord.ascii || text.size() != lowerWord.text.size())
            return false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (asciiLower(text[i].unicode()) != lowerWord.text[i].unicode())
                return false;
        }
        return true;
    }
    // Composed text with a character beyond ASCII stays beyond ASCII.
    if (lowerWord.ascii && !lowersToAscii(text))
        return false;
    return composed(text.toString().toLower()) == lowerWord.text;
}

bool equals(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return false;
    return composed(a) == composed(b);
}

bool startsWith(QStringView text, QStringView prefix)
{
    if (isAscii(text) && isAscii(prefix))
        return text.startsWith(prefix) && asciiBoundary(text, prefix.size());
    const QString whole = composed(text);
    const QString start = composed(prefix);
    if (!whole.startsWith(start))
        return false;
    return Characters::isBoundary(whole, start.size());
}

bool endsWith(QStringView text, QStringView suffix)
{
    if (isAscii(text) && isAscii(suffix))
        return text.endsWith(suffix) && asciiBoundary(text, text.size() - suffix.size());
    const QString whole = composed(text);
    const QString end = composed(suffix);
    if (!whole.endsWith(end))
        return false;
    return Characters::isBoundary(whole, whole.size() - end.size());
}

QString withoutFinalS(const QString &word)
{
    if (!word.endsWith(u's'))
        return word;
    const qsizetype cut = word.size() - 1;
    // The "s" must be a character of its own, not the end of a longer one.
    if (cut > 0 && word[cut - 1].unicode() >= 0x80 && !Characters::isBoundary(word, cut))
        return word;
    return word.left(cut);
}

bool foldedBoundaries(QByteArrayView folded, qsizetype start, qsizetype end)
{
    const qsizetype size = folded.size();
    const auto byte = [&folded](qsizetype at) { return static_cast<unsigned char>(folded[at]); };
    // Between two ASCII characters there is a boundary, but for CR LF.
    const auto plainBoundary = [&](qsizetype at) {
        return at <= 0 || at >= size
               || (byte(at - 1) < 0x80 && byte(at) < 0x80 && !(byte(at - 1) == '\r' && byte(at) == '\n'));
    };
    if (plainBoundary(start) && plainBoundary(end))
        return true;
    // Grapheme rules look at the characters next to a position (and back over
    // a run of flag letters or an emoji sequence): a stretch around the word,
    // cut at whole UTF-8 characters, decides.
    constexpr qsizetype reach = 256;
    qsizetype low = std::max<qsizetype>(0, start - reach);
    while (low > 0 && (byte(low) & 0xC0) == 0x80)
        --low;
    qsizetype high = std::min(size, end + reach);
    while (high < size && (byte(high) & 0xC0) == 0x80)
        ++high;
    const QString stretch = QString::fromUtf8(folded.sliced(low, high - low));
    const qsizetype from = QString::fromUtf8(folded.sliced(low, start - low)).size();
    const qsizetype to = from + QString::fromUtf8(folded.sliced(start, end - start)).size();
    const auto boundary = [&](qsizetype at, qsizetype bytePosition) {
        return bytePosition <= 0 || bytePosition >= size || Characters::isBoundary(stretch, at);
    };
    return boundary(from, start) && boundary(to, end);
}

} // namespace SearchText
