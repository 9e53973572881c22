// Feeds arbitrary bytes to the bounded image readers: the size probe, the
// decoder (PNG data cleaned of its non-drawing chunks first; JPEG and the
// other formats through Qt's plug-ins) and, for data that names a HEIF
// brand, the HEIF reader. Besides crashes it checks that the size probe
// leaves the data where it was and names only decodable sizes, that a
// decoded image fits the box it was asked for, and that the cleaned PNG is a
// PNG no larger than what it came from. The fuzzer's malloc limit catches a
// decode that asks for more memory than an image may hold.

#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/HeifReader.h"

#include <QBuffer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int kBox = 256;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readHeif(const QByteArray &bytes)
{
    if (!looksLikeHeif(bytes.left(32)))
        return;
    const int fd = ::memfd_create("heif", MFD_CLOEXEC);
    if (fd < 0)
        return;
    if (::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size()) {
        if (const std::optional<QSize> size = heifPixelSize(fd))
            check(decodableSize(*size));
        decodeHeif(fd);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (const std::optional<QSize> stored = boundedImageSize(buffer))
        check(decodableSize(*stored));
    check(buffer.pos() == 0);

    const QImage image = readBoundedImage(buffer, kBox).image;
    check(image.isNull() || std::max(image.width(), image.height()) <= kBox);

    if (const std::optional<QByteArray> png = drawablePng(bytes))
        check(png->size() <= bytes.size() && png->startsWith("\x89PNG\r\n\x1a\n"));

    readHeif(bytes);
    return 0;
}
