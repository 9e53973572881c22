#include "support/CraftedGif.h"

namespace CraftedGif {
namespace {

QByteArray littleEndian16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8 & 0xFF);
}

// LZW codes of three bits (code size 2: clear 4, end 5), packed from the
// lowest bit up and cut into sub-blocks.
QByteArray lzw(qint64 pixels, int colour)
{
    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            packed += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (qint64 i = 0; i < pixels; ++i) {
        // A clear before every second pixel keeps the table, and so the
        // code size, from growing.
        if (i % 2 == 0)
            put(4);
        put(colour);
    }
    put(5);
    if (count > 0)
        packed += char(bits & 0xFF);
    QByteArray blocks(1, '\x02'); // LZW code size
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks += char(block.size()) + block;
    }
    return blocks + '\0';
}

QByteArray descriptor(const QRect &frame)
{
    return "\x21\xF9\x04\x00\x0A\x00\x00\x00"_qba // graphic control: 0.1 s, no transparency
        + ',' + littleEndian16(frame.x()) + littleEndian16(frame.y()) + littleEndian16(frame.width())
        + littleEndian16(frame.height()) + '\0';
}

} // namespace

QByteArray start(const QSize &screen)
{
    return "GIF89a" + littleEndian16(screen.width()) + littleEndian16(screen.height())
        + "\x81\x00\x00"_qba // a global table of 4 colours, background 0
        + QByteArray::fromHex("000000" "FFFFFF" "FF0000" "0000FF");
}

QByteArray frame(const QRect &frame, int colour)
{
    return descriptor(frame) + lzw(qint64(frame.width()) * frame.height(), colour);
}

QByteArray emptyFrame(const QRect &frame)
{
    return descriptor(frame) + lzw(1, 0);
}

QByteArray end()
{
    return ";";
}

} // namespace CraftedGif
