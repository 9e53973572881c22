#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

class QIODevice;

// Images are decoded from whatever lands in the user's folders, so no file
// may make a decode take more memory than a large photo needs, nor keep a
// decoder busy for long. Every decode of an image the program did not make
// goes through here (HEIF photos through HeifReader, which applies the same
// limits). Thread-safe.

// The most pixels an image may have to be decoded at all: 16,384 × 8,192,
// whose decoded form alone takes 512 MB.
constexpr qint64 kMaxImagePixels = qint64(16384) * 8192;

// Whether an image of this stored size may be decoded.
bool decodableSize(const QSize &size);

// What the decode of the largest decodable image may allocate for it.
constexpr int kLargestDecodeMB = int(kMaxImagePixels * 4 / (1024 * 1024));

// Holds places for a decode while it lives, one per megabyte it may need:
// the decodes under way across the program need at most kDecodeBudgetMB
// between them (two of the largest images), so a folder of large images
// costs a bounded amount of memory however many workers read it, while
// photos, far smaller, decode side by side on every core.
// Later decodes wait for places.
class DecodeSlot
{
public:
    static constexpr int kDecodeBudgetMB = 2 * kLargestDecodeMB;
    // A decode that may need as much as the largest decodable image.
    DecodeSlot();
    // A decode that needs `megabytes` at most (counted as at least one, and
    // as no more than the largest image).
    explicit DecodeSlot(qint64 megabytes);
    ~DecodeSlot();
    DecodeSlot(const DecodeSlot &) = delete;
    DecodeSlot &operator=(const DecodeSlot &) = delete;

private:
    int m_places;
};

// The pixel size stored in the image's header, read without decoding the
// rest (a PNG's IHDR is read directly: the PNG reader would unpack every
// compressed text chunk before it gives the size; of an animated WebP, the
// size of its first frame, which is what is decoded). Absent when the data is
// not an image the program reads or the size may not be decoded. The
// device's position is left where it was.
std::optional<QSize> boundedImageSize(QIODevice &device);

// The image made to fit a square of `longestSide` pixels, keeping its
// aspect ratio, never enlarged; 0 keeps its size.
QImage fitted(QImage image, int longestSide);

struct DecodedImage
{
    QImage image;      // null when nothing could be decoded
    QByteArray format; // the reader's format name ("png", "jpeg", …)
};

// The image decoded (turned upright by its orientation when `upright`) and
// made to fit `longestSide` pixels, never enlarged; 0 keeps its size. PNG
// data loses its compressed ancillary chunks (zTXt, iTXt, iCCP and the other
// chunks that draw nothing) before decoding, and a chunk longer than what
// follows it ends the data. JPEG data is decoded by JpegReader, scaled while
// it is decoded and given up past its cap on scans. Of a GIF or an animated
// WebP only the first frame is decoded, at its own size (GifFrame,
// WebpFrame). An image whose size may not be decoded, or whose pixel data
// could not fill it, gives a null image.
DecodedImage readBoundedImage(QIODevice &device, int longestSide, bool upright = true);

// PNG data with only the chunks that make up its pixels; absent when it is
// not a PNG, its header is broken, its size may not be decoded, or its
// compressed pixel data is too short to fill it (more than deflate's
// greatest ratio would have to come out of it).
std::optional<QByteArray> drawablePng(const QByteArray &png);
