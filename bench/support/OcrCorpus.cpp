/*
 * Writes images and PDFs of random text and returns, with each file, the exact text drawn into it.
 * Lines are first filled with words up to the width the font allows, then painted, saved and
 * joined as the expected text. The file is described last, because its size and time are read back
 * from disk. One random generator runs through the whole corpus, and the font's metrics decide how
 * many words are drawn, so a different font changes the later texts too.
 */
#include "OcrCorpus.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <random>

namespace {

const char *const kWords[] = {
    "invoice", "total", "amount", "payment", "account", "statement", "balance", "receipt", "order",
    "delivery", "address", "customer", "number", "date", "flight", "booking", "passport", "expires",
    "electricity", "monthly", "charge", "service", "reference", "the", "and", "for", "with", "from",
    "your", "please", "thank", "you", "street", "london", "berlin", "meeting", "project", "report",
    "quarter", "summary", "network", "password", "settings", "window", "travel", "hotel", "check",
    "contract", "insurance", "policy", "renewal", "subscription", "member", "ticket", "gate", "seat"};

// Of ten draws, one on average is a price, one a whole number, one a capitalised word and seven
// plain words. The price pads its cents to two digits: 1234 and 507 give "1234.07".
QString corpusWord(std::mt19937 &random)
{
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> number(1, 9999);
    switch (kind(random)) {
    case 0:
        return QStringLiteral("%1.%2").arg(number(random)).arg(number(random) % 100, 2, 10, QLatin1Char('0'));
    case 1:
        return QString::number(number(random));
    case 2: {
        QString capital = QString::fromLatin1(kWords[word(random)]);
        capital[0] = capital[0].toUpper();
        return capital;
    }
    default:
        return QString::fromLatin1(kWords[word(random)]);
    }
}

struct Style
{
    QString family;
    int pointSize; // at 96 dpi
};

QFont styleFont(const Style &style)
{
    QFont font(style.family);
    // Setting pixels keeps the size independent of the screen's resolution and lets the samples
    // report it. The product comes before the integer division: 9 pt gives 12 px, 12 gives 16, and
    // 16 gives 21, rounded down.
    font.setPixelSize(style.pointSize * 96 / 72);
    return font;
}

QImage renderText(const QStringList &lines, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    // The margin is one font height on every side. fittedLines subtracts the same margin twice
    // from the width, so change both together or lines may run off the image.
    const int margin = metrics.height();
    const int height = margin * 2 + metrics.lineSpacing() * int(lines.size());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, not the top of the line, hence the added ascent.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + metrics.ascent() + i * metrics.lineSpacing(), lines.at(i));
    return image;
}

// Lines that fit `width` pixels in `font`.
QStringList fittedLines(std::mt19937 &random, const QFont &font, int width, int lineCount)
{
    const QFontMetrics metrics(font);
    const int room = width - 2 * metrics.height();
    QStringList lines;
    while (lines.size() < lineCount) {
        QString line = corpusWord(random);
        while (true) {
            // The word that no longer fits is dropped, not carried to the next line, though its
            // random draws are spent. A line's first word is taken unmeasured, so the line is
            // never empty.
            const QString next = line + QLatin1Char(' ') + corpusWord(random);
            if (metrics.horizontalAdvance(next) > room)
                break;
            line = next;
        }
        lines.append(line);
    }
    return lines;
}

FileItem fileItem(const QString &path, FileCategory category)
{
    // The file must be complete on disk by now, since size and date come from it.
    const QFileInfo info(path);
    FileItem::Fields fields;
    fields.path = info.absoluteFilePath();
    fields.name = info.fileName();
    fields.ext = info.suffix().toLower();
    fields.category = category;
    fields.size = info.size();
    fields.created = fields.modified = info.lastModified().toUTC();
    return FileItem(std::move(fields));
}

void writePdf(const QString &path, const QStringList &lines, const QFont &font, bool textLayer)
{
    QPdfWriter writer(path);
    // At 96 dpi a painter unit equals one pixel of the sizes styleFont computes, so 16 px prints
    // as 12 pt. The page is set up before the painter starts on it.
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const QRect page = painter.viewport();
    if (textLayer) {
        painter.setFont(font);
        // Measured for the writer instead of the screen, so that the line spacing matches the
        // device drawn on.
        const QFontMetrics metrics(font, &writer);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(40, 60 + metrics.ascent() + i * metrics.lineSpacing(), lines.at(i));
    } else {
        // Only an image of the text: what a scanner produces.
        const QImage image = renderText(lines, font, page.width());
        painter.drawImage(QPoint(0, 0), image);
    }
}

} // namespace

QList<OcrSample> writeOcrCorpus(const QString &folder, int copies, unsigned seed)
{
    QDir().mkpath(folder);
    std::mt19937 random(seed);
    const QList<Style> styles = {{QStringLiteral("DejaVu Sans"), 9},  {QStringLiteral("DejaVu Sans"), 12},
                                 {QStringLiteral("DejaVu Serif"), 12}, {QStringLiteral("DejaVu Sans Mono"), 12},
                                 {QStringLiteral("DejaVu Sans"), 16},  {QStringLiteral("DejaVu Serif"), 24}};
    const QList<int> widths = {640, 1280, 1920};
    QList<OcrSample> samples;
    // Images and PDFs share this number, so names don't collide between rounds. A round takes 20
    // numbers: 6 styles in 3 widths, then 2 PDFs.
    int serial = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (const Style &style : styles) {
            const QFont font = styleFont(style);
            for (const int width : widths) {
                const QStringList lines = fittedLines(random, font, width, 12);
                const QImage image = renderText(lines, font, width);
                // Even numbers become PNG, odd ones JPEG. As a round uses an even count of
                // numbers, a given style and width keeps its format in every round.
                const bool jpeg = (serial % 2) == 1;
                const QString path =
                    QDir(folder).filePath(QStringLiteral("image-%1.%2").arg(serial++).arg(jpeg ? "jpg" : "png"));
                image.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 90 : -1);
                samples.append({fileItem(path, FileCategory::images), lines.join(QLatin1Char('\n')),
                                QStringLiteral("%1 %2 %3pt w%4")
                                    .arg(jpeg ? "jpg" : "png", style.family)
                                    .arg(style.pointSize)
                                    .arg(width),
                                font.pixelSize()});
            }
        }
        const Style pdfStyle{QStringLiteral("DejaVu Serif"), 12};
        for (const bool textLayer : {true, false}) {
            const QFont font = styleFont(pdfStyle);
            // An A4 page is about 794 px wide at 96 dpi, so lines fitted to 780 stay on it.
            const QStringList lines = fittedLines(random, font, 780, 30);
            const QString path = QDir(folder).filePath(QStringLiteral("document-%1.pdf").arg(serial++));
            // The painter and writer end inside this call, which finishes the PDF before fileItem
            // reads its size.
            writePdf(path, lines, font, textLayer);
            samples.append({fileItem(path, FileCategory::documents), lines.join(QLatin1Char('\n')),
                            textLayer ? QStringLiteral("pdf text layer") : QStringLiteral("pdf scanned 12pt"),
                            textLayer ? 0 : font.pixelSize()});
        }
    }
    return samples;
}
