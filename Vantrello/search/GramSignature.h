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
        // About two bits per byte of text, at most 512 bytes: long texts fill
        // more of their bits and are skipped less often.
        const size_t wanted = std::bit_ceil(size_t(std::max<qsizetype>(text.size(), 1)) * 2) / 64;
        m_bits.assign(std::clamp<size_t>(wanted, 1, 64), 0);
        const std::uint32_t bitMask = mask();
        forEachTrigram(text, [this, bitMask](std::uint32_t gram) {
            const std::uint32_t bit = hash(gram) & bitMask;
            m_bits[bit >> 6] |= std::uint64_t(1) << (bit & 63);
        });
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
    static std::uint32_t hash(std::uint32_t gram)
    {
        return std::uint32_t((std::uint64_t(gram) * 0x9E3779B97F4A7C15ULL) >> 32);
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
