/*
 * Makes files that cost a reader far more than their size suggests. The two PDFs are lists of
 * object bodies that pdfFile() numbers and indexes, one of them with a content stream from
 * deflatedBlanks(). The JPEG is encoded by Qt and then cut and rejoined at its markers. Results
 * are built in memory, and only the inflating PDF is written to disk here.
 */
#include "HostileFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>

#include <zlib.h>

namespace HostileFiles {
namespace {

// A PDF file of the given objects (numbered from 1), each written as
// "n 0 obj … endobj", with its cross-reference table.
QByteArray pdfFile(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset must be read before the object is added. The header line is 9 bytes, so
        // object 1 is listed at 0000000009.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// `bytes` blanks, deflated (zlib format, as /FlateDecode reads it).
QByteArray deflatedBlanks(qint64 bytes)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const QByteArray blanks(1 << 20, ' ');
    QByteArray out;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 left = bytes;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 piece = std::min<qint64>(left, blanks.size());
        left -= piece;
        // Z_FINISH goes with the last piece only, since nothing can be added to the stream after
        // it. With zero bytes the first round is already the last.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(blanks.constData()));
        stream.avail_in = uInt(piece);
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            // Only the used part of the buffer is kept. If it was filled, deflate() may have more
            // to give and is called again before new input is set.
            out.append(buffer.constData(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

} // namespace

QByteArray selfListingPdf()
{
    return pdfFile({"<< /Type /Catalog /Pages 2 0 R >>",
                    "<< /Type /Pages /Kids [2 0 R 3 0 R 2 0 R] /Count 2147483647 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
}

bool writeInflatingPdf(const QString &path, qint64 inflatedBytes)
{
    const QByteArray content = deflatedBlanks(inflatedBytes);
    const QByteArray pdf = pdfFile({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                                    "<< /Length " + QByteArray::number(content.size())
                                        + " /Filter /FlateDecode >>\nstream\n" + content + "\nendstream"});
    QFile file(path);
    // Opening for writing replaces an existing file. A short write also counts as failure, so true
    // means that every byte was accepted.
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

QByteArray repeatedScanJpeg(const QSize &size, int repeats)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(128);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Progressive mode spreads the image over several scans, which makes the last one a small
    // refinement that can be repeated.
    writer.setProgressiveScanWrite(true);
    // A size that gives no image, such as an empty one, ends here with an empty result.
    if (!writer.write(image))
        return {};
    const QByteArray jpeg = buffer.data();
    // The last scan runs from its SOS marker to the end-of-image marker.
    const qsizetype lastScan = jpeg.lastIndexOf("\xff\xda");
    const qsizetype end = jpeg.lastIndexOf("\xff\xd9");
    if (lastScan < 0 || end < lastScan)
        return {};
    // The scan is copied with its own header, up to but not including the end marker. The original
    // stays in place, so 3 repeats leave four copies in a row, and 0 returns the JPEG unchanged.
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    return jpeg.left(end) + scan.repeated(repeats) + jpeg.mid(end);
}

} // namespace HostileFiles
