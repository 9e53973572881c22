/*
 * Makes progressive JPEGs in memory and lengthens them by repeating their last scan, which gives a
 * reader more decoding work for the same picture. progressive() encodes a plain image with
 * libjpeg; withRepeatedLastScan() works on the bytes alone, walking the segments to find the scan,
 * and decodes nothing.
 */
#include "support/CraftedJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace CraftedJpeg {

QByteArray progressive(const QSize &size)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors); // a test's own data: an error ends the test program
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    // With `out` null, libjpeg allocates the buffer and grows it as needed; freeing it is left to
    // this function.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(size.width());
    cinfo.image_height = JDIMENSION(size.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; quality and
    // progression then adjust them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(size.width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Grey bands 64 rows high: rows 0 to 63 are 60, rows 64 to 127 are 200, then 60 again.
        std::fill(row.begin(), row.end(), JSAMPLE((cinfo.next_scanline / 64) % 2 ? 200 : 60));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // `out` and `outSize` are final only after jpeg_finish_compress; the bytes are copied before
    // the buffer is freed.
    const QByteArray jpeg(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return jpeg;
}

// The result holds the last scan `repeats` + 1 times, so 0 gives the input back.
QByteArray withRepeatedLastScan(const QByteArray &jpeg, int repeats)
{
    // Segments follow SOI: a marker, a two-byte length and its data; after
    // SOS the entropy-coded data runs to the next marker that is neither a
    // stuffed 0xFF00 nor a restart marker.
    qsizetype lastScan = -1;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xD9)
            break;
        const qsizetype length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        // The length counts its own two bytes but not the marker's: with 17, the next segment
        // starts at `at` + 19.
        qsizetype next = at + 2 + length;
        if (marker == 0xDA) {
            // Overwritten by each later scan, so the last one remains.
            lastScan = at;
            while (next + 1 < jpeg.size()) {
                const uchar following = uchar(jpeg[next + 1]);
                if (uchar(jpeg[next]) == 0xFF && following != 0x00 && (following < 0xD0 || following > 0xD7))
                    break;
                ++next;
            }
        }
        at = next;
    }
    if (lastScan < 0)
        return jpeg;
    // The walk has stopped at the end marker, so the copies go in just before it.
    const QByteArray scan = jpeg.mid(lastScan, at - lastScan);
    return jpeg.left(at) + scan.repeated(repeats) + jpeg.mid(at);
}

} // namespace CraftedJpeg
