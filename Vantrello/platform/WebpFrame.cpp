/*
 * Cuts the first frame out of an animated WebP and wraps it as a still file, working on the bytes
 * without decoding a pixel. stillWebp returns a file without the animation flag as it came;
 * otherwise it walks the top-level chunks to the first ANMF and hands that to frameAsStill, which
 * walks the chunks nested in it. Both walks step through chunkAt, which holds a chunk to the limit
 * of its container, so a nested one cannot reach past its frame.
 */
#include "Vantrello/platform/WebpFrame.h"

#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/LittleEndian.h"

#include <QtEndian>

namespace {

constexpr uchar kAnimationFlag = 0x02;
constexpr uchar kAlphaFlag = 0x10;
constexpr qsizetype kRiffHeader = 12; // "RIFF", size, "WEBP"
constexpr qsizetype kFrameHeader = 16; // position, size, duration, flags

struct Chunk
{
    QByteArray fourcc;
    qsizetype payload = 0; // where its data starts
    qsizetype size = 0;
    qsizetype end = 0; // past its data and padding
};

// The chunk at `at`, absent when its header or data runs past `limit`.
std::optional<Chunk> chunkAt(const QByteArray &data, qsizetype at, qsizetype limit)
{
    if (at + 8 > limit)
        return std::nullopt;
    const quint32 size = qFromLittleEndian<quint32>(data.constData() + at + 4);
    // The check above keeps this difference from going negative, which the cast would turn into a
    // huge number.
    if (size > quint32(limit - at - 8))
        return std::nullopt;
    const qsizetype payload = at + 8;
    // Chunks are padded to even length: a size of 5 with its payload at 20 ends at 26, not 25. The
    // cap at the limit accepts a last chunk that lacks its padding byte.
    return Chunk{data.mid(at, 4), payload, qsizetype(size), std::min(limit, payload + qsizetype(size) + (size & 1))};
}

QByteArray riff(const QByteArray &chunks)
{
    // The RIFF size counts what follows it, so 30 bytes of chunks give 34 with "WEBP".
    return "RIFF" + littleEndian32(quint32(4 + chunks.size())) + "WEBP" + chunks;
}

// The first frame of an animation whose ANMF chunk this is, as a still.
std::optional<QByteArray> frameAsStill(const QByteArray &webp, const Chunk &frame)
{
    if (frame.size < kFrameHeader)
        return std::nullopt;
    // Sizes are stored less one: a stored 99 is a width of 100.
    const int width = littleEndian24(webp, frame.payload + 6) + 1;
    const int height = littleEndian24(webp, frame.payload + 9) + 1;
    if (!decodableSize(QSize(width, height)))
        return std::nullopt;
    const qsizetype limit = frame.payload + frame.size;
    QByteArray alpha;
    for (qsizetype at = frame.payload + kFrameHeader; at < limit;) {
        const std::optional<Chunk> inner = chunkAt(webp, at, limit);
        if (!inner)
            return std::nullopt;
        const QByteArray whole = webp.mid(at, inner->end - at);
        if (inner->fourcc == "ALPH")
            alpha = whole;
        else if (inner->fourcc == "VP8L")
            return riff(whole); // its alpha is in its own data
        else if (inner->fourcc == "VP8 ") {
            if (alpha.isEmpty())
                return riff(whole);
            // The 10 bytes of a VP8X payload: flags, three reserved bytes, then width and height
            // less one in three bytes each. Only the alpha flag is set, so the result is not read
            // as an animation.
            const QByteArray header = QByteArray(1, char(kAlphaFlag)) + QByteArray(3, '\0')
                + littleEndian24(width - 1) + littleEndian24(height - 1);
            return riff("VP8X" + littleEndian32(10) + header + alpha + whole);
        }
        at = inner->end;
    }
    return std::nullopt;
}

} // namespace

bool looksLikeWebp(const QByteArray &head)
{
    return head.size() >= kRiffHeader && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
}

std::optional<QByteArray> stillWebp(const QByteArray &webp)
{
    if (!looksLikeWebp(webp))
        return std::nullopt;
    const std::optional<Chunk> first = chunkAt(webp, kRiffHeader, webp.size());
    if (!first)
        return std::nullopt;
    // The size test comes before the flag byte is read, as an empty chunk has none.
    if (first->fourcc != "VP8X" || first->size < 1 || !(uchar(webp[first->payload]) & kAnimationFlag))
        return webp;
    for (qsizetype at = first->end; at < webp.size();) {
        const std::optional<Chunk> chunk = chunkAt(webp, at, webp.size());
        if (!chunk)
            return std::nullopt;
        if (chunk->fourcc == "ANMF")
            return frameAsStill(webp, *chunk);
        at = chunk->end;
    }
    return std::nullopt;
}
