/*
 * Turns still WebP files into the frames of one animation: animation() writes the file and canvas
 * headers, and imageChunks() cuts each still down to what a frame may hold.
 */
#include "support/CraftedWebp.h"

#include "Vantrello/platform/LittleEndian.h"

#include <QtEndian>

namespace CraftedWebp {
namespace {

QByteArray chunk(const char *fourcc, const QByteArray &data)
{
    return QByteArray(fourcc, 4) + littleEndian32(quint32(data.size())) + data + QByteArray(data.size() % 2, '\0');
}

// The chunks of a still file that hold its image: all but VP8X.
QByteArray imageChunks(const QByteArray &still)
{
    QByteArray chunks;
    // Skips RIFF, the file's size and WEBP. A chunk's size leaves out its padding, so one of 5
    // bytes takes 8 + 5 + 1 = 14.
    for (qsizetype at = 12; at + 8 <= still.size();) {
        const qsizetype size = qFromLittleEndian<quint32>(still.constData() + at + 4);
        const qsizetype end = at + 8 + size + (size & 1);
        if (still.mid(at, 4) != "VP8X")
            chunks += still.mid(at, end - at);
        at = end;
    }
    return chunks;
}

} // namespace

QByteArray animation(const QSize &canvas, const QList<std::pair<QByteArray, QSize>> &stills)
{
    // Widths and heights are stored less one: a 100 × 50 canvas is written as 99 and 49.
    QByteArray body = "WEBP"
        + chunk("VP8X", QByteArray(1, '\x12') + QByteArray(3, '\0') + littleEndian24(canvas.width() - 1)
                            + littleEndian24(canvas.height() - 1)) // animation and alpha
        + chunk("ANIM", littleEndian32(0) + QByteArray(2, '\0'));
    for (const auto &[still, size] : stills) {
        body += chunk("ANMF", littleEndian24(0) + littleEndian24(0) + littleEndian24(size.width() - 1)
                                  + littleEndian24(size.height() - 1) + littleEndian24(100) + '\0'
                                  + imageChunks(still));
    }
    // The size counts from WEBP on, not the eight bytes before it.
    return "RIFF" + littleEndian32(quint32(body.size())) + body;
}

} // namespace CraftedWebp
