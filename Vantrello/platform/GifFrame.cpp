#include "Vantrello/platform/GifFrame.h"

#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/LittleEndian.h"

#include <algorithm>

namespace {

constexpr uchar kExtension = 0x21;
constexpr uchar kImage = 0x2C;
constexpr uchar kTrailer = 0x3B;
constexpr uchar kGraphicControl = 0xF9;

// Bytes of the colour table that a packed field announces (bit 7 set: 3 ×
// 2^(size + 1)), 0 when there is none.
qsizetype colourTableBytes(uchar packed)
{
    return (packed & 0x80) ? 3 * (qsizetype(2) << (packed & 0x07)) : 0;
}

// The data sub-blocks that start at `at`, up to and with their 0 length;
// `at` is moved past them. Sub-blocks cut off by the end of the data are
// kept as far as they go and ended there. `dataBytes` counts their data.
QByteArray subBlocks(const QByteArray &gif, qsizetype &at, qint64 *dataBytes = nullptr)
{
    QByteArray blocks;
    while (at < gif.size()) {
        const qsizetype length = std::min<qsizetype>(uchar(gif[at]), gif.size() - at - 1);
        if (length == 0)
            break;
        blocks += char(length) + gif.mid(at + 1, length);
        at += 1 + length;
        if (dataBytes)
            *dataBytes += length;
    }
    ++at;
    return blocks + '\0';
}

} // namespace

bool looksLikeGif(const QByteArray &head)
{
    return head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

std::optional<QByteArray> firstGifFrame(const QByteArray &gif)
{
    // Signature, then the logical screen: width, height, packed fields,
    // background colour index, aspect ratio.
    constexpr qsizetype kHeader = 6 + 7;
    if (gif.size() < kHeader || !looksLikeGif(gif))
        return std::nullopt;
    const uchar screenPacked = uchar(gif[10]);
    const qsizetype globalTable = colourTableBytes(screenPacked);
    qsizetype at = kHeader + globalTable;
    QByteArray graphicControl; // the last one before the frame: its transparency
    while (at < gif.size()) {
        const uchar introducer = uchar(gif[at]);
        if (introducer == kExtension && at + 1 < gif.size()) {
            const uchar label = uchar(gif[at + 1]);
            at += 2;
            const QByteArray blocks = subBlocks(gif, at);
            if (label == kGraphicControl)
                graphicControl = QByteArray("\x21\xF9", 2) + blocks; // its introducer and label
            continue;
        }
        if (introducer != kImage)
            return std::nullopt; // the trailer or junk before any frame
        // Left, top, width, height, packed fields; then its own colour
        // table, the LZW code size and the data.
        if (at + 10 > gif.size())
            return std::nullopt;
        const int width = littleEndian16(gif, at + 5);
        const int height = littleEndian16(gif, at + 7);
        const uchar framePacked = uchar(gif[at + 9]);
        qsizetype dataStart = at + 10 + colourTableBytes(framePacked) + 1;
        if (dataStart > gif.size())
            return std::nullopt;
        const QByteArray descriptor = gif.mid(at + 5, dataStart - at - 5); // size, packed, table, code size
        qint64 lzwBytes = 0;
        const QByteArray data = subBlocks(gif, dataStart, &lzwBytes);
        if (!decodableSize(QSize(width, height)) || qint64(width) * height > lzwBytes * kGifMaxPixelsPerByte)
            return std::nullopt;
        return "GIF89a" + littleEndian16(width) + littleEndian16(height) + gif.mid(10, 3)
            + gif.mid(kHeader, globalTable) + graphicControl + char(kImage) + littleEndian16(0) + littleEndian16(0)
            + descriptor + data + char(kTrailer);
    }
    return std::nullopt;
}
