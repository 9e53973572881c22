/*
 * Builds PDFs as byte strings. The page builders list object bodies and hand them to document(),
 * which numbers them by position. Each "n 0 R" inside a body therefore depends on the list's
 * order: catalogue 1, page tree 2, page 3, then what the page uses. The two claiming functions
 * stand apart and return bare image data rather than a PDF.
 */
#include "support/CraftedPdf.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace CraftedPdf {
namespace {

const QByteArray kCatalogue = "<< /Type /Catalog /Pages 2 0 R >>";
const QByteArray kFont = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

QByteArray page(int contents)
{
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kFont + " /Contents "
        + QByteArray::number(contents) + " 0 R >>";
}

} // namespace

QByteArray document(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number. The header is
        // 15 bytes long, so the first entry reads 0000000015.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        char entry[32];
        // Readers find an entry by multiplying its number, so each must be exactly 20 bytes long;
        // the blank before the newline is one of them.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray stream(const QByteArray &entries, const QByteArray &data)
{
    // /Length counts the data alone, not the newline before endstream.
    return "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
        + "\nendstream";
}

QByteArray deflatedRun(char byte, qint64 count)
{
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    const QByteArray piece(1 << 20, byte);
    QByteArray out;
    char buffer[1 << 16];
    qint64 left = count;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 now = std::min<qint64>(left, piece.size());
        left -= now;
        // A count of 1.5 MiB takes two rounds: 1048576 bytes with Z_NO_FLUSH, then 524288 with
        // Z_FINISH. A count of zero finishes at once and still gives a complete, empty stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        z.avail_in = uInt(now);
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            // A full output buffer may mean that more is pending, so this repeats until room is
            // left; only then may the input be replaced.
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

QByteArray textContent(const QByteArray &text)
{
    return "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET\n";
}

QByteArray textPage(const QByteArray &text)
{
    return document({kCatalogue, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page(4),
                     stream({}, textContent(text))});
}

QByteArray selfListingTree(const QByteArray &text)
{
    // The first kid is the tree itself, so a reader that descends without remembering where it has
    // been never gets to the page.
    return document({kCatalogue, "<< /Type /Pages /Kids [2 0 R 3 0 R 2 0 R] /Count 2147483647 >>", page(4),
                     stream({}, textContent(text))});
}

QByteArray inflatingContent(const QByteArray &text, qint64 inflatedBytes)
{
    return document({kCatalogue, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kFont
                         + " /Contents [4 0 R 5 0 R] >>",
                     stream({}, textContent(text)),
                     stream("/Filter /FlateDecode", deflatedRun(' ', inflatedBytes))});
}

QByteArray imagePage(const QByteArray &imageEntries, const QByteArray &imageData)
{
    // An image is drawn in the unit square, which the matrix in object 4 stretches over the whole
    // 612 × 792 page.
    return document({kCatalogue, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 5 0 R >> >>"
                     " /Contents 4 0 R >>",
                     stream({}, "q 612 0 0 792 0 0 cm /Im0 Do Q"),
                     stream("/Type /XObject /Subtype /Image " + imageEntries, imageData)});
}

QByteArray claimingJpx(quint32 side)
{
    QByteArray bytes("\xff\x4f\xff\x51", 4);
    const auto put16 = [&bytes](quint16 v) {
        bytes += char(v >> 8);
        bytes += char(v);
    };
    const auto put32 = [&](quint32 v) {
        put16(quint16(v >> 16));
        put16(quint16(v));
    };
    // Counts itself but not the marker before it: 2 + 2 + 8 × 4 + 2 + 3 × 3 = 47.
    put16(38 + 3 * 3); // the marker's length
    put16(0);
    for (const quint32 v : {side, side, 0u, 0u, side, side, 0u, 0u}) // image, then one tile
        put32(v);
    put16(3);
    for (int i = 0; i < 3; ++i)
        bytes += QByteArray("\x07\x01\x01", 3);
    return bytes + QByteArray("\xff\xd9", 2);
}

QByteArray claimingJbig2(quint32 side)
{
    // The explicit 11 keeps the zero bytes, at which a plain literal would end. The last four give
    // the length of what follows, 0x13 = 19: four 32-bit numbers and three closing bytes.
    QByteArray bytes("\x00\x00\x00\x00\x30\x00\x01\x00\x00\x00\x13", 11); // segment 0, page information
    for (const quint32 v : {side, side, 0u, 0u}) {
        for (const int shift : {24, 16, 8, 0})
            bytes += char(v >> shift);
    }
    return bytes + QByteArray("\x01\x00\x00", 3);
}

} // namespace CraftedPdf
