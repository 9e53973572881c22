#include "Vantrello/search/ByteSearch.h"

#include "Vantrello/search/LaneScan.h"

#include <cstring>

#if defined(__x86_64__)
namespace {

// Searches many positions at a time, from `from` on, for the needle's first
// and last byte together: a search reads every indexed text, tens of
// megabytes. Returns the needle's first position found, or -1 with `resume`
// set to the position from which the plain search must go on.
template<typename Lanes>
[[gnu::always_inline]] inline qsizetype skipBy(const char *text, size_t n, const char *word, size_t m, size_t from,
                                               size_t &resume)
{
    std::ptrdiff_t at = std::ptrdiff_t(from);
    const qsizetype found =
        LaneScan::firstPassing(Lanes(word[0], word[m - 1]), text, std::ptrdiff_t(n - m + 1), std::ptrdiff_t(m), at, at,
                               [&](std::ptrdiff_t candidate) { return std::memcmp(text + candidate, word, m) == 0; });
    resume = size_t(at);
    return found;
}

[[gnu::target("avx2")]] qsizetype skipWide(const char *text, size_t n, const char *word, size_t m, size_t from,
                                           size_t &resume)
{
    return skipBy<LaneScan::WideBytes>(text, n, word, m, from, resume);
}

qsizetype skipNarrow(const char *text, size_t n, const char *word, size_t m, size_t from, size_t &resume)
{
    return skipBy<LaneScan::NarrowBytes>(text, n, word, m, from, resume);
}

} // namespace
#endif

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
