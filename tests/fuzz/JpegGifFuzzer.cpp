// Feeds arbitrary bytes to the JPEG reader (libjpeg with its cap on scans,
// its memory limit and scaled decoding) and to the GIF and WebP first-frame
// cutters, then through the bounded decoder as a file would go. Besides crashes and
// sanitizer reports, the fuzzer's timeout catches a JPEG that keeps libjpeg
// busy past its cap, its malloc limit a decode that asks for more than an
// image may hold, and the checks below that what a JPEG gave is an image
// that may be decoded, that a GIF's first frame is a GIF whose frame its LZW
// data can fill, and that the decoder's image fits the box.

#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/GifFrame.h"
#include "Vantrello/platform/JpegReader.h"
#include "Vantrello/platform/WebpFrame.h"

#include <QBuffer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kBox = 256;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

int littleEndian16(const QByteArray &bytes, qsizetype at)
{
    return uchar(bytes[at]) | uchar(bytes[at + 1]) << 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QImage jpeg = decodeJpeg(bytes, kBox);
    if (!jpeg.isNull()) {
        check(looksLikeJpeg(bytes));
        check(decodableSize(jpeg.size()));
    }

    if (const std::optional<QByteArray> frame = firstGifFrame(bytes)) {
        check(looksLikeGif(*frame) && frame->endsWith(';'));
        const QSize size(littleEndian16(*frame, 6), littleEndian16(*frame, 8));
        check(decodableSize(size));
        check(qint64(size.width()) * size.height() <= qint64(bytes.size()) * kGifMaxPixelsPerByte);
    }

    if (const std::optional<QByteArray> still = stillWebp(bytes))
        check(looksLikeWebp(*still) && still->size() <= bytes.size() + 30);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = readBoundedImage(buffer, kBox).image;
    check(image.isNull() || std::max(image.width(), image.height()) <= kBox);
    return 0;
}
