/*
 * Reads HEIF images from an open descriptor by handing libheif a set of callbacks. The size query
 * and the decoder both start from openPrimaryImage(), which checks the descriptor, lets a context
 * parse the file through the callbacks and takes the handle of the primary image. Each then puts
 * the stored size through decodableSize, so an image that is too large is refused before its
 * pixels are decoded. The read position lives in an object made for each call.
 */
#include "Vantrello/platform/HeifReader.h"

#include "Vantrello/platform/BoundedImage.h"

#include <libheif/heif.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DescriptorSource
{
    int fd = -1;
    int64_t size = 0;
    int64_t position = 0;
};

int64_t sourcePosition(void *userdata)
{
    return static_cast<DescriptorSource *>(userdata)->position;
}

// Delivers all `size` bytes or fails with 1, since one pread may bring fewer. End of file counts
// as failure: asked for 100 bytes with 60 left, the first pass reads 60, the next gets 0 and the
// result is 1, with `position` already moved on by 60.
int sourceRead(void *data, size_t size, void *userdata)
{
    auto *source = static_cast<DescriptorSource *>(userdata);
    auto *out = static_cast<char *>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(source->fd, out + done, size - done, source->position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        done += size_t(n);
        source->position += n;
    }
    return 0;
}

int sourceSeek(int64_t position, void *userdata)
{
    auto *source = static_cast<DescriptorSource *>(userdata);
    // The end itself is a valid position; only a read from there fails.
    if (position < 0 || position > source->size)
        return 1;
    source->position = position;
    return 0;
}

// The file is taken as complete, so this answers at once: with a size of 1,000, target 1,000 is
// reached and 1,001 is beyond the end.
heif_reader_grow_status sourceWaitForSize(int64_t target, void *userdata)
{
    return target > static_cast<DescriptorSource *>(userdata)->size ? heif_reader_grow_status_size_beyond_eof
                                                                     : heif_reader_grow_status_size_reached;
}

const heif_reader kDescriptorReader = {1, sourcePosition, sourceRead, sourceSeek, sourceWaitForSize};

struct ContextDeleter
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};

using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;

// The context keeps reading through `source` while the handle is used, so
// both live in one object.
struct PrimaryImage
{
    // Members are destroyed in reverse order, so the handle goes first, then the context, then the
    // source it reads through.
    DescriptorSource source;
    Context context;
    Handle handle;
};

// The object is on the heap because the context keeps the address of `source`, which must not
// move. Null on any failure.
std::unique_ptr<PrimaryImage> openPrimaryImage(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    auto image = std::make_unique<PrimaryImage>();
    image->source = {fd, int64_t(st.st_size), 0};
    image->context.reset(heif_context_alloc());
    if (!image->context)
        return nullptr;
    if (heif_context_read_from_reader(image->context.get(), &kDescriptorReader, &image->source, nullptr).code
        != heif_error_Ok)
        return nullptr;
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(image->context.get(), &handle).code != heif_error_Ok)
        return nullptr;
    image->handle.reset(handle);
    return image;
}

} // namespace

bool looksLikeHeif(const QByteArray &head)
{
    if (head.size() < 12)
        return false;
    const auto result = heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()));
    return result == heif_filetype_yes_supported;
}

std::optional<QSize> heifPixelSize(int fd)
{
    const auto image = openPrimaryImage(fd);
    if (!image)
        return std::nullopt;
    const QSize size(heif_image_handle_get_ispe_width(image->handle.get()),
                     heif_image_handle_get_ispe_height(image->handle.get()));
    if (!decodableSize(size))
        return std::nullopt;
    return size;
}

QImage decodeHeif(int fd)
{
    const auto primary = openPrimaryImage(fd);
    if (!primary)
        return {};
    // The stored size bounds what the decoder allocates for the pixels.
    if (!decodableSize(QSize(heif_image_handle_get_ispe_width(primary->handle.get()),
                             heif_image_handle_get_ispe_height(primary->handle.get()))))
        return {};
    // Taken only after the cheap checks, and held until the pixels are copied and the libheif
    // image is released.
    const DecodeSlot slot;
    heif_image *decoded = nullptr;
    // Default decoding options apply the file's rotation and mirroring.
    if (heif_decode_image(primary->handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
            .code
        != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image, ImageDeleter> owned(decoded);
    // Asked of the decoded image, because a quarter turn swaps the sides: 4000 × 3000 stored comes
    // out as 3000 × 4000.
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    // Bytes from one row to the next, which may be more than 4 × width.
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!pixels || width <= 0 || height <= 0)
        return {};
    // Copied, because the plane goes away with the libheif image.
    return QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
}
