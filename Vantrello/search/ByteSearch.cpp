#include "Vantrello/search/ByteSearch.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Searches many positions at a time, from `from` on, for the needle's first
// and last byte together, which turns away nearly every position without
// comparing it: a search reads every indexed text, tens of megabytes.
// Returns the needle's first position found, or -1 with `resume` set to the
// position from which the plain search must go on.
#if defined(__x86_64__)
__attribute__((target("avx2"))) qsizetype skipWide(const char *text, size_t n, const char *word, size_t m,
                                                   size_t from, size_t &resume)
{
    const __m256i first = _mm256_set1_epi8(word[0]);
    const __m256i last = _mm256_set1_epi8(word[m - 1]);
    size_t at = from;
    for (; at + m - 1 + 32 <= n; at += 32) {
        const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at));
        const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + at + m - 1));
        unsigned mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(starts, first), _mm256_cmpeq_epi8(ends, last))));
        while (mask != 0) {
            const size_t candidate = at + unsigned(__builtin_ctz(mask));
            if (std::memcmp(text + candidate, word, m) == 0)
                return qsizetype(candidate);
            mask &= mask - 1;
        }
    }
    resume = at;
    return -1;
}

qsizetype skipNarrow(const char *text, size_t n, const char *word, size_t m, size_t from, size_t &resume)
{
    const __m128i first = _mm_set1_epi8(word[0]);
    const __m128i last = _mm_set1_epi8(word[m - 1]);
    size_t at = from;
    for (; at + m - 1 + 16 <= n; at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + m - 1));
        unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (mask != 0) {
            const size_t candidate = at + unsigned(__builtin_ctz(mask));
            if (std::memcmp(text + candidate, word, m) == 0)
                return qsizetype(candidate);
            mask &= mask - 1;
        }
    }
    resume = at;
    return -1;
}
#endif

} // namespace

qsizetype findBytes(QByteArrayView haystack, const QByteArray &needle, size_t from)
{
    const char *text = haystack.constData();
    const char *word = needle.constData();
    const size_t n = size_t(haystack.size());
    const size_t m = size_t(needle.size());
    if (m == 0 || from > n || m > n - from)
        return -1;
    size_t at = from;
#if defined(__x86_64__)
    if (m > 1) {
        static const bool wide = __builtin_cpu_supports("avx2");
        const qsizetype found = wide ? skipWide(text, n, word, m, from, at) : skipNarrow(text, n, word, m, from, at);
        if (found >= 0)
            return found;
    }
#endif
    const void *found = memmem(text + at, n - at, word, m);
    return found ? qsizetype(static_cast<const char *>(found) - text) : -1;
}


bool containsBytes(QByteArrayView haystack, const QByteArray &needle)
{
    return findBytes(haystack, needle, 0) >= 0;
}
