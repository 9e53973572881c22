// Writes the image and PDF fixtures of the text reading tests, which need
// fonts (a GUI application) that the test program does not have.
//
//   text_fixture image <out.png|out.jpg> <width> <pixel size> <text>
//   text_fixture rotated <out.jpg> <text>      stored sideways, EXIF says turn it upright
//   text_fixture pdf <out.pdf> <text>          text layer
//   text_fixture scan <out.pdf> <text>         pages holding only an image of their text
//   text_fixture heic <out.heic> <text>       a HEIF photo (HEVC)
//   text_fixture blank-pdf <out.pdf>           a text layer of blanks, then an image of "SCANNED PAGE"
//
// "|" in <text> starts a new line, "#" a new page. Exit status 0 when the file
// was written.

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <libheif/heif.h>

#include <cstring>

namespace {

QImage renderLines(const QStringList &lines, int width, int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const int margin = metrics.height();
    QImage image(width, margin * 2 + metrics.lineSpacing() * int(lines.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + metrics.ascent() + i * metrics.lineSpacing(), lines.at(i));
    return image;
}

// One page per entry of `pages`, each of lines.
bool writePdf(const QString &path, const QList<QStringList> &pages, const QString &kind)
{
    QPdfWriter writer(path);
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    for (qsizetype page = 0; page < pages.size(); ++page) {
        if (page > 0 && !writer.newPage())
            return false;
        const QStringList &lines = pages.at(page);
        if (kind == QLatin1String("pdf")) {
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(40, 60 + i * 24, lines.at(i));
            continue;
        }
        if (kind == QLatin1String("blank-pdf"))
            painter.drawText(40, 40, QStringLiteral("   "));
        painter.drawImage(QPoint(0, 0), renderLines(lines, painter.viewport().width(), 22));
    }
    return true;
}

bool writeHeic(const QString &path, const QImage &source)
{
    // HEVC wants even sizes.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888)
                           .copy(0, 0, source.width() & ~1, source.height() & ~1);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    bool written = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
                   && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                                        &image)
                              .code
                          == heif_error_Ok
                   && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code
                          == heif_error_Ok;
    if (written) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 90);
        written = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok
                  && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return written;
}

// "#" in <text> starts a new page, "|" a new line.
QList<QStringList> pagesOf(const QString &text)
{
    QList<QStringList> pages;
    for (const QString &page : text.split(QLatin1Char('#')))
        pages.append(page.split(QLatin1Char('|')));
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString kind = args.at(1);
    const QString path = args.at(2);
    if (kind == QLatin1String("image") && args.size() == 6) {
        const QImage image = renderLines(args.at(5).split(QLatin1Char('|')), args.at(3).toInt(), args.at(4).toInt());
        return image.save(path) ? 0 : 1;
    }
    if (kind == QLatin1String("rotated") && args.size() == 4) {
        const QImage upright = renderLines(args.at(3).split(QLatin1Char('|')), 700, 28);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // The pixels are stored turned a quarter to the left.
        if (!upright.transformed(QTransform().rotate(-90)).save(&buffer, "JPEG", 95))
            return 1;
        // An Exif block whose orientation (6) tells readers to turn them a
        // quarter to the right, put right after the start-of-image marker.
        const QByteArray exif = QByteArray::fromHex("ffe10022"
                                                    "457869660000"
                                                    "4d4d002a00000008"
                                                    "0001"
                                                    "011200030000000100060000"
                                                    "00000000");
        jpeg.insert(2, exif);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size() ? 0 : 1;
    }
    if (kind == QLatin1String("heic") && args.size() == 4)
        return writeHeic(path, renderLines(args.at(3).split(QLatin1Char('|')), 600, 28)) ? 0 : 1;
    if (kind == QLatin1String("pdf") || kind == QLatin1String("scan")) {
        return args.size() == 4 && writePdf(path, pagesOf(args.at(3)), kind) ? 0 : 1;
    }
    if (kind == QLatin1String("blank-pdf"))
        return writePdf(path, {{QStringLiteral("SCANNED PAGE")}}, kind) ? 0 : 1;
    return 2;
}
