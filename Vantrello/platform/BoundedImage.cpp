#include "Vantrello/platform/BoundedImage.h"

#include "Vantrello/platform/GifFrame.h"
#include "Vantrello/platform/JpegReader.h"
#include "Vantrello/platform/PoolWait.h"
#include "Vantrello/platform/WebpFrame.h"

#include <QBuffer>
#include <QImageReader>
#include <QSemaphore>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// A PNG, JPEG, GIF or WebP file larger than this is not read whole to be
// decoded.
constexpr qint64 kMaxWholeFileBytes = 256 * 1024 * 1024;
constexpr qint64 kReadPieceBytes = 1024 * 1024;

// Deflate cannot unpack more than about 1,032 bytes from one byte; pixel
// data that would need more cannot fill the image it claims.
constexpr qint64 kDeflateMaxRatio = 1032;

// Chunks that take part in drawing the pixels. Everything else (text,
// colour profiles, time stamps, private chunks) is left out: some of it is
// compressed, and the PNG reader unpacks it whole, however large it claims
// to be, before it draws anything.
constexpr std::array<const char *, 12> kDrawingChunks = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA",
                                                         "cHRM", "sRGB", "sBIT", "bKGD", "pHYs", "eXIf"};

QSemaphore &decodePlaces()
{
    static QSemaphore places(DecodeSlot::kDecodeBudgetMB);
    return places;
}

quint32 bigEndian32(const char *bytes)
{
    const auto *u = reinterpret_cast<const uchar *>(bytes);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

struct PngHeader
{
    QSize size;
    int bitDepth = 0;
    int colourType = 0;
};

// The header of PNG data, which must come first; absent when the data does
// not start like a PNG.
std::optional<PngHeader> pngHeader(const QByteArray &head)
{
    // Signature, IHDR's length and type, then its 13 bytes.
    if (head.size() < 8 + 8 + 13 || !head.startsWith(kPngSignature))
        return std::nullopt;
    const char *ihdr = head.constData() + 8;
    if (bigEndian32(ihdr) != 13 || QByteArray(ihdr + 4, 4) != "IHDR")
        return std::nullopt;
    const quint32 width = bigEndian32(ihdr + 8);
    const quint32 height = bigEndian32(ihdr + 12);
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return std::nullopt;
    return PngHeader{QSize(int(width), int(height)), uchar(ihdr[16]), uchar(ihdr[17])};
}

// Bytes of filtered pixel data the image needs, before compression.
qint64 rawPngBytes(const PngHeader &header)
{
    int channels = 0;
    switch (header.colourType) {
    case 0: channels = 1; break; // grey
    case 2: channels = 3; break; // RGB
    case 3: channels = 1; break; // palette
    case 4: channels = 2; break; // grey and alpha
    case 6: channels = 4; break; // RGBA
    default: return -1;
    }
    const qint64 bitsPerPixel = qint64(channels) * header.bitDepth;
    const qint64 rowBytes = (qint64(header.size.width()) * bitsPerPixel + 7) / 8;
    return qint64(header.size.height()) * (rowBytes + 1);
}

QSize fittedSize(const QSize &size, int longestSide)
{
    if (longestSide <= 0 || std::max(size.width(), size.height()) <= longestSide)
        return size;
    return size.scaled(longestSide, longestSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

DecodedImage decode(QIODevice &device, const QByteArray &format, int longestSide, bool upright)
{
    QImageReader reader(&device, format);
    reader.setAutoTransform(upright);
    reader.setAllocationLimit(kLargestDecodeMB);
    const QSize stored = reader.size();
    if (!decodableSize(stored))
        return {};
    // Decoders that can scale do it while decoding; the box is square, so
    // the stored orientation gives the same scale as the upright one.
    reader.setScaledSize(fittedSize(stored, longestSide));
    DecodedImage decoded;
    decoded.format = reader.format().toLower(); // not known any more once read
    decoded.image = fitted(reader.read(), longestSide);
    return decoded;
}

// The rest of the device's data; absent past kMaxWholeFileBytes. Read in
// pieces: asking the device for the whole limit at once would allocate all
// of it for a file of a few bytes.
std::optional<QByteArray> readWhole(QIODevice &device)
{
    QByteArray bytes;
    while (bytes.size() <= kMaxWholeFileBytes) {
        const QByteArray piece = device.read(kReadPieceBytes);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > kMaxWholeFileBytes)
        return std::nullopt;
    return bytes;
}

// The image turned as the reader's orientation says (mirrored or flipped
// first, then turned a quarter clockwise), as Qt's readers turn it.
QImage turned(QImage image, QImageIOHandler::Transformations how)
{
    image = std::move(image).mirrored(how.testFlag(QImageIOHandler::TransformationMirror),
                                      how.testFlag(QImageIOHandler::TransformationFlip));
    if (how.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

DecodedImage decodedJpeg(QIODevice &device, int longestSide, bool upright)
{
    const std::optional<QByteArray> bytes = readWhole(device);
    if (!bytes)
        return {};
    QImage image = decodeJpeg(*bytes, longestSide);
    if (image.isNull())
        return {};
    if (upright) {
        // Qt's reader reads only the markers before the first scan for the
        // orientation.
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        image = turned(std::move(image), QImageReader(&buffer, "jpeg").transformation());
    }
    return {fitted(std::move(image), longestSide), "jpeg"};
}

bool looksLikePng(const QByteArray &head)
{
    return head.startsWith(kPngSignature);
}

// Kinds of data that are read whole and cut down to what the program shows
// before they are decoded: PNG data cleaned of what draws nothing, and of
// an animation its first frame alone.
struct WholeKind
{
    bool (*matches)(const QByteArray &head);
    const char *format;
    std::optional<QByteArray> (*drawable)(const QByteArray &data);
};

const std::array<WholeKind, 3> kWholeKinds = {{
    {looksLikePng, "png", drawablePng},
    {looksLikeGif, "gif", firstGifFrame},
    {looksLikeWebp, "webp", stillWebp},
}};

} // namespace

bool decodableSize(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && qint64(size.width()) * size.height() <= kMaxImagePixels;
}

DecodeSlot::DecodeSlot()
    : DecodeSlot(kLargestDecodeMB)
{
}

DecodeSlot::DecodeSlot(qint64 megabytes)
    : m_places(int(std::clamp<qint64>(megabytes, 1, kLargestDecodeMB)))
{
    // A holder outside the pool scales and converts images, which may wait
    // on the pool.
    if (!decodePlaces().tryAcquire(m_places))
        waitOutsideThePool([this] { decodePlaces().acquire(m_places); });
}

DecodeSlot::~DecodeSlot()
{
    decodePlaces().release(m_places);
}

std::optional<QByteArray> drawablePng(const QByteArray &png)
{
    const std::optional<PngHeader> header = pngHeader(png);
    if (!header || !decodableSize(header->size))
        return std::nullopt;
    QByteArray kept = kPngSignature;
    qint64 compressed = 0;
    qsizetype offset = kPngSignature.size();
    // Each chunk: length, type, data, CRC. A length beyond what follows ends
    // the data there, as a truncated file would.
    while (offset + 12 <= png.size()) {
        const quint32 length = bigEndian32(png.constData() + offset);
        if (length > quint32(png.size() - offset - 12))
            break;
        const QByteArray type = png.mid(offset + 4, 4);
        const qsizetype chunkBytes = 12 + qsizetype(length);
        if (std::any_of(kDrawingChunks.begin(), kDrawingChunks.end(), [&](const char *name) { return type == name; }))
            kept.append(png.constData() + offset, chunkBytes);
        if (type == "IDAT")
            compressed += length;
        offset += chunkBytes;
        if (type == "IEND")
            break;
    }
    const qint64 raw = rawPngBytes(*header);
    if (raw < 0 || raw > compressed * kDeflateMaxRatio)
        return std::nullopt;
    return kept;
}

std::optional<QSize> boundedImageSize(QIODevice &device)
{
    const QByteArray head = device.peek(64);
    if (head.startsWith(kPngSignature)) {
        const std::optional<PngHeader> header = pngHeader(head);
        if (!header || !decodableSize(header->size))
            return std::nullopt;
        return header->size;
    }
    const qint64 position = device.pos();
    QSize size;
    if (looksLikeWebp(head)) {
        // Qt's WebP reader composes an animation's whole canvas to tell its
        // size: the size of the frame that is decoded instead.
        const std::optional<QByteArray> bytes = readWhole(device);
        const std::optional<QByteArray> still = bytes ? stillWebp(*bytes) : std::nullopt;
        QBuffer buffer;
        buffer.setData(still.value_or(QByteArray()));
        buffer.open(QIODevice::ReadOnly);
        size = still ? QImageReader(&buffer, "webp").size() : QSize();
    } else {
        size = QImageReader(&device).size();
    }
    if (!device.isSequential())
        device.seek(position);
    if (!decodableSize(size))
        return std::nullopt;
    return size;
}

QImage fitted(QImage image, int longestSide)
{
    if (image.isNull() || longestSide <= 0 || std::max(image.width(), image.height()) <= longestSide)
        return image;
    return image.scaled(longestSide, longestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

namespace {

// What decoding the device's image may need: its pixels at their stored
// size and its data, read whole. As much as the largest image when the size
// cannot be told first (a stream, or a header the reader does not know):
// the decoder may then still find one.
qint64 decodeMegabytes(QIODevice &device)
{
    const std::optional<QSize> size = device.isSequential() ? std::nullopt : boundedImageSize(device);
    if (!size)
        return kLargestDecodeMB;
    const qint64 data = std::min(device.size() - device.pos(), kMaxWholeFileBytes);
    return (qint64(size->width()) * size->height() * 4 + data) / (1024 * 1024) + 1;
}

} // namespace

DecodedImage readBoundedImage(QIODevice &device, int longestSide, bool upright)
{
    // The places are held from the first byte read: PNG, JPEG, GIF and WebP
    // data are read whole.
    const DecodeSlot slot(decodeMegabytes(device));
    const QByteArray head = device.peek(16);
    if (looksLikeJpeg(head))
        return decodedJpeg(device, longestSide, upright);
    const auto kind = std::find_if(kWholeKinds.begin(), kWholeKinds.end(),
                                   [&](const WholeKind &k) { return k.matches(head); });
    if (kind == kWholeKinds.end())
        return decode(device, QByteArray(), longestSide, upright);
    const std::optional<QByteArray> bytes = readWhole(device);
    const std::optional<QByteArray> drawn = bytes ? kind->drawable(*bytes) : std::nullopt;
    if (!drawn)
        return {};
    QBuffer buffer;
    buffer.setData(*drawn);
    buffer.open(QIODevice::ReadOnly);
    return decode(buffer, kind->format, longestSide, upright);
}
