/*
 * Assembles PNGs from chunks, each framed by chunk() with its length and CRC. A file needs start()
 * first, then any extra chunks, then pixels(), which also writes the end chunk; oneByOneWith()
 * shows that order.
 */
#include "support/CraftedPng.h"

#include <QtEndian>

#include <array>

namespace CraftedPng {
namespace {

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A zlib stream of the bytes (qCompress puts the length before it).
QByteArray zlib(const QByteArray &bytes)
{
    return qCompress(bytes, 9).mid(4);
}

} // namespace

QByteArray chunk(const char *type, const QByteArray &data, qint64 claimedLength)
{
    // The CRC covers the bytes really present, so a claimed length changes the length field and
    // nothing else. A negative claim means none was given, while 0 is a claim.
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(claimedLength >= 0 ? claimedLength : data.size())) + typed + bigEndian(crc32(typed));
}

QByteArray start(const QSize &size)
{
    const QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()))
        + QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter method, not interlaced
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
}

QByteArray pixels(const QSize &size, char value)
{
    QByteArray rows;
    // A 1 × 1 image of 0x7f gives the four bytes 00 7f 7f 7f. All rows are held unpacked until
    // they are compressed.
    for (int y = 0; y < size.height(); ++y)
        rows += '\0' + QByteArray(size.width() * 3, value); // filter type "none", then the row
    return chunk("IDAT", zlib(rows)) + chunk("IEND", {});
}

QByteArray claimedTextChunk()
{
    return chunk("zTXt", QByteArray("k\0\0", 3), 0x7ffffff0);
}

QByteArray textBombChunk(qint64 unpackedBytes)
{
    // The first zero ends the keyword, the second is the compression method, deflate.
    return chunk("zTXt", QByteArray("Comment\0\0", 9) + zlib(QByteArray(unpackedBytes, 'a')));
}

QByteArray oneByOneWith(const QByteArray &middle)
{
    const QSize one(1, 1);
    return start(one) + middle + pixels(one, '\x7f');
}

} // namespace CraftedPng
