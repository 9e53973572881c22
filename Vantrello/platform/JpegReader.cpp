#include "Vantrello/platform/JpegReader.h"

#include "Vantrello/platform/BoundedImage.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub; // first, so that libjpeg's pointer is ours
    std::jmp_buf jump;
};

[[noreturn]] void fail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

// Warnings (corrupt data, premature end) are not errors: a truncated photo
// still shows what it has, as other readers show it.
void quiet(j_common_ptr) {}

// libjpeg calls this while it reads, at least once per row of blocks of
// every scan.
void countScans(j_common_ptr cinfo)
{
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > maxJpegScans(qint64(decompress->image_width) * decompress->image_height))
        fail(cinfo);
}

// Adobe's CMYK JPEGs store the inks inverted, as every reader assumes.
void cmykToRgb(uchar *row, int width)
{
    auto *pixels = reinterpret_cast<QRgb *>(row);
    for (int x = 0; x < width; ++x) {
        const uchar *ink = row + 4 * x;
        const int k = ink[3];
        pixels[x] = qRgb(k * ink[0] / 255, k * ink[1] / 255, k * ink[2] / 255);
    }
}

// Decodes into `out`. libjpeg leaves this frame by longjmp on any error,
// so nothing in it has a destructor: the image belongs to the caller.
bool decodeInto(jpeg_decompress_struct &cinfo, ErrorManager &errors, jpeg_progress_mgr &progress,
                const QByteArray &data, int longestSide, QImage &out)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress; // creating clears it
    cinfo.mem->max_memory_to_use = long(kMaxImagePixels * 4);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size());
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!decodableSize(QSize(int(std::min<JDIMENSION>(cinfo.image_width, INT_MAX)),
                             int(std::min<JDIMENSION>(cinfo.image_height, INT_MAX)))))
        return false;

    QImage::Format format = QImage::Format_RGB32;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK; // four bytes a pixel, made RGB32 in place
        break;
    default:
        cinfo.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        break;
    }
    cinfo.scale_denom = 8;
    for (cinfo.scale_num = 1; cinfo.scale_num < 8; ++cinfo.scale_num) {
        jpeg_calc_output_dimensions(&cinfo);
        if (longestSide > 0 && std::max(cinfo.output_width, cinfo.output_height) >= JDIMENSION(longestSide))
            break;
    }
    // A progressive image is read whole here, every scan of it.
    jpeg_start_decompress(&cinfo);

    out = QImage(int(cinfo.output_width), int(cinfo.output_height), format);
    if (out.isNull())
        return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.scanLine(int(cinfo.output_scanline));
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            return false;
        if (cinfo.out_color_space == JCS_CMYK)
            cmykToRgb(row, out.width());
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

int maxJpegScans(qint64 pixels)
{
    return int(std::clamp<qint64>(kJpegScanPixels / std::max<qint64>(pixels, 1), kMinJpegScans, kMaxJpegScans));
}

bool looksLikeJpeg(const QByteArray &head)
{
    return head.startsWith("\xFF\xD8\xFF");
}

QImage decodeJpeg(const QByteArray &data, int longestSide)
{
    // libjpeg itself skips junk after the start marker.
    if (!looksLikeJpeg(data))
        return {};
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = fail;
    errors.pub.output_message = quiet;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = countScans;
    QImage image;
    const bool decoded = decodeInto(cinfo, errors, progress, data, longestSide, image);
    jpeg_destroy_decompress(&cinfo);
    return decoded ? image : QImage();
}
