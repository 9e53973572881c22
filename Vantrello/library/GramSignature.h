#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

// A small bit set standing for the byte trigrams of one text (those of three
// letters or digits): each sets one bit. A word with such a trigram whose bit
// is clear cannot occur in the text, so a search skips the text without
// reading it; a set bit proves nothing (the text is then searched). Words
// without three letters or digits in a row are never ruled out. An immutable
// value; thread-safe to read.
//
// Header-only: it is built wherever the matcher is, with nothing to link.
class GramSignature
{
public:
    // The probes of a word: one hash per distinct trigram of its bytes.
    using Probes = std::vector<std::uint32_t>;

    explicit GramSignature(QByteArrayView text)
    {
        // About two bits per byte of text, at most 4 KB, then halved down to
        // at most 512 bytes while no more than an eighth of the bits would be
        // set: a long text of many different words (a scanned table, a word
        // list) keeps enough clear bits for a rare word to be ruled out, and
        // one of few different words no more than 512 bytes.
        const size_t wanted = std::bit_ceil(size_t(std::max<qsizetype>(text.size(), 1)) * 2) / 64;
        const size_t least = std::clamp<size_t>(wanted, 1, 64);
        m_bits.assign(std::clamp<size_t>(wanted, 1, 512), 0);
        const std::uint32_t bitMask = mask();
        forEachTrigram(text, [this, bitMask](std::uint32_t gram) {
            const std::uint32_t bit = hash(gram) & bitMask;
            m_bits[bit >> 6] |= std::uint64_t(1) << (bit & 63);
        });
        // Halving sets each bit of the upper half in the lower half where a
        // mask one bit shorter puts it.
        while (m_bits.size() > least) {
            const size_t half = m_bits.size() / 2;
            size_t set = 0;
            for (size_t i = 0; i < half; ++i)
                set += size_t(std::popcount(m_bits[i] | m_bits[i + half]));
            if (set * 8 > half * 64) // more than an eighth
                break;
            for (size_t i = 0; i < half; ++i)
                m_bits[i] |= m_bits[i + half];
            m_bits.resize(half);
        }
        m_bits.shrink_to_fit();
    }

    static Probes probes(QByteArrayView word)
    {
        Probes result;
        forEachTrigram(word, [&result](std::uint32_t gram) { result.push_back(hash(gram)); });
        std::sort(result.begin(), result.end());
        result.erase(std::unique(result.begin(), result.end()), result.end());
        return result;
    }

    // A signature of exactly 64 bits (its mask is 63), for short texts kept
    // by the hundred thousand.
    static std::uint64_t word64(QByteArrayView text)
    {
        std::uint64_t bits = 0;
        forEachTrigram(text, [&bits](std::uint32_t gram) { bits |= std::uint64_t(1) << (hash(gram) & 63); });
        return bits;
    }

    // False only when the text this signature was made from cannot hold the
    // word whose probes are given.
    bool mayContain(const Probes &probes) const { return mayContain(bits(), mask(), probes); }

    // The same over a signature's raw parts, for callers that keep them apart
    // from the signature to read many in a row.
    static bool mayContain(const std::uint64_t *bits, std::uint32_t mask, const Probes &probes)
    {
        for (const std::uint32_t probe : probes) {
            const std::uint32_t bit = probe & mask;
            if (((bits[bit >> 6] >> (bit & 63)) & 1) == 0)
                return false;
        }
        return true;
    }

    const std::uint64_t *bits() const { return m_bits.data(); }
    // One less than the number of bits, a power of two.
    std::uint32_t mask() const { return std::uint32_t(m_bits.size() * 64 - 1); }

private:
    // Every bit depends on every bit of the trigram (SplitMix64's finaliser):
    // trigrams of one alphabet differ in a few bits of each byte, and a
    // plain multiplication would leave their low bits, which a mask keeps,
    // in step with one another, so that the words a text lacks would share
    // bits with those it has far more often than chance.
    static std::uint32_t hash(std::uint32_t gram)
    {
        std::uint64_t mixed = std::uint64_t(gram) + 0x9E3779B97F4A7C15ULL;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
        return std::uint32_t(mixed ^ (mixed >> 31));
    }

    // Letters and digits, of any script (bytes of multi-byte UTF-8
    // characters count as such).
    static bool isWordByte(unsigned char byte)
    {
        return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z')
               || (byte >= 'A' && byte <= 'Z');
    }

    // Calls `visit` with each run of three word bytes, packed into one
    // number. Runs across blanks and punctuation are left out of text and
    // word alike: they are as many as the others again and would fill the
    // bits of long texts, while a word keeps enough runs within its letters.
    template<typename Visit>
    static void forEachTrigram(QByteArrayView text, Visit visit)
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
        std::uint32_t gram = 0;
        int run = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!isWordByte(bytes[i])) {
                run = 0;
                continue;
            }
            gram = ((gram << 8) | bytes[i]) & 0xFFFFFF;
            if (++run >= 3)
                visit(gram);
        }
    }

    std::vector<std::uint64_t> m_bits;
};
