#pragma once

// Finding a word in a long text many places at a time: at each place the
// unit where the word would start and the one where it would end are
// compared with the word's first and last, a block of places at once, and
// only the rare places where both pass are checked in full. That turns away
// nearly every place without comparing it.
//
// x86-64 only: the callers fall back to a plain search elsewhere.

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>

namespace LaneScan {

// Calls `check(place)` for each place from `from` on, below `limit`, where
// `lanes` passes the units at the place and `length - 1` units after it, in
// order, until `check` accepts one; returns that place. Returns -1 with
// `resume` set to the first place a plain search must go on from (the end of
// the last whole block). `Lanes` gives the block's `width` in units, the
// number of mask bits per unit, and `passing(starts, ends)`: a mask with the
// lowest bit of each unit's bits set where both pass, the others clear.
//
// Inlined into the caller, so that the caller's processor target (AVX2 or
// the baseline) applies to the lanes' instructions.
template<typename Lanes, typename Unit, typename Check>
[[gnu::always_inline]] inline std::ptrdiff_t firstPassing(const Lanes &lanes, const Unit *units, std::ptrdiff_t limit,
                                                          std::ptrdiff_t length, std::ptrdiff_t from,
                                                          std::ptrdiff_t &resume, Check check)
{
    std::ptrdiff_t at = from;
    for (; at + Lanes::width <= limit; at += Lanes::width) {
        unsigned mask = lanes.passing(units + at, units + at + length - 1);
        while (mask != 0) {
            const std::ptrdiff_t candidate = at + std::ptrdiff_t(unsigned(__builtin_ctz(mask)) / Lanes::bitsPerUnit);
            if (check(candidate))
                return candidate;
            mask &= mask - 1;
        }
    }
    resume = at;
    return -1;
}

// Bytes equal to the first and last byte, 32 places at a time.
struct WideBytes
{
    static constexpr std::ptrdiff_t width = 32;
    static constexpr unsigned bitsPerUnit = 1;

    [[gnu::target("avx2")]] WideBytes(char first, char last)
        : m_first(_mm256_set1_epi8(first))
        , m_last(_mm256_set1_epi8(last))
    {
    }
    [[gnu::target("avx2")]] unsigned passing(const char *starts, const char *ends) const
    {
        const __m256i start = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(starts));
        const __m256i end = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ends));
        return unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(start, m_first), _mm256_cmpeq_epi8(end, m_last))));
    }

private:
    __m256i m_first;
    __m256i m_last;
};

// The same 16 places at a time, on every x86-64 processor.
struct NarrowBytes
{
    static constexpr std::ptrdiff_t width = 16;
    static constexpr unsigned bitsPerUnit = 1;

    NarrowBytes(char first, char last)
        : m_first(_mm_set1_epi8(first))
        , m_last(_mm_set1_epi8(last))
    {
    }
    unsigned passing(const char *starts, const char *ends) const
    {
        const __m128i start = _mm_loadu_si128(reinterpret_cast<const __m128i *>(starts));
        const __m128i end = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ends));
        return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(start, m_first), _mm_cmpeq_epi8(end, m_last))));
    }

private:
    __m128i m_first;
    __m128i m_last;
};

// UTF-16 units that, OR-ed with a fold, equal the first and last unit, 16
// places at a time. The fold lets a lower-case letter also stand for its
// capital (they differ only in bit 0x20).
struct WideUnits
{
    static constexpr std::ptrdiff_t width = 16;
    static constexpr unsigned bitsPerUnit = 2;

    [[gnu::target("avx2")]] WideUnits(char16_t first, char16_t firstFold, char16_t last, char16_t lastFold)
        : m_first(_mm256_set1_epi16(short(first)))
        , m_firstFold(_mm256_set1_epi16(short(firstFold)))
        , m_last(_mm256_set1_epi16(short(last)))
        , m_lastFold(_mm256_set1_epi16(short(lastFold)))
    {
    }
    [[gnu::target("avx2")]] unsigned passing(const char16_t *starts, const char16_t *ends) const
    {
        const __m256i start = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(starts));
        const __m256i end = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ends));
        const unsigned mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi16(_mm256_or_si256(start, m_firstFold), m_first),
                                                  _mm256_cmpeq_epi16(_mm256_or_si256(end, m_lastFold), m_last))));
        return mask & 0x55555555; // one bit per unit
    }

private:
    __m256i m_first;
    __m256i m_firstFold;
    __m256i m_last;
    __m256i m_lastFold;
};

} // namespace LaneScan

#endif
