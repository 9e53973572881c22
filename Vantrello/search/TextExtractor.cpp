#include "Vantrello/search/TextExtractor.h"

#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/Characters.h"
#include "Vantrello/platform/BoundedPdf.h"
#include "Vantrello/platform/HeifReader.h"
#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/platform/TextRecognizer.h"

#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <memory>

namespace TextExtractor {
namespace {

constexpr qint64 kCodeLimit = 1'000'000;
constexpr qint64 kPdfLimit = 150'000'000;
constexpr qint64 kTextDocumentLimit = 2'000'000;
constexpr qint64 kImageLimit = 40'000'000;

constexpr int kReadingPixelSize = 2400;
constexpr int kPdfTextPages = 60;
constexpr int kPdfRecognizedPages = 3;
constexpr qreal kPdfRenderSize = 1800;

// Bytes at the end of `bytes` that start a UTF-8 sequence which the next
// chunk completes (0 to 3).
qsizetype incompleteTail(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto byte = uchar(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// The first textLimit characters of a file that is valid UTF-8 as a whole;
// empty when it cannot be read, is not valid UTF-8, holds `limit` bytes or
// more (also when it grew since it was opened) or reading is cancelled. Read
// in chunks, so that a large file costs little memory and a binary file is
// given up at its first invalid bytes.
QString utf8FileText(const QuietFile &file, qint64 limit, const CancellationToken &cancelled)
{
    constexpr qint64 kChunk = 1 << 20;
    QByteArray pending;
    QString text;
    bool full = false;
    bool first = true;
    qint64 total = 0;
    while (true) {
        if (cancelled.isCancelled())
            return {};
        // One byte past the limit tells a file that is too long.
        const qint64 wanted = std::min(kChunk, limit - total + 1);
        const qsizetype carried = pending.size();
        pending.resize(carried + wanted);
        const qint64 n = readFully(file.fd(), pending.data() + carried, wanted);
        if (n < 0)
            return {};
        total += n;
        if (total >= limit)
            return {};
        pending.truncate(carried + n);
        const bool atEnd = n < wanted;
        const qsizetype tail = atEnd ? 0 : incompleteTail(pending);
        // Each chunk is decoded on its own (a split sequence is carried over
        // whole); only the file's first bytes may be a byte-order mark.
        QStringDecoder decoder(QStringConverter::Utf8,
                               first ? QStringConverter::Flag::Stateless
                                     : QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QString part = decoder.decode(QByteArrayView(pending).first(pending.size() - tail));
        if (decoder.hasError())
            return {};
        first = false;
        if (!full) {
            text += part;
            // Cut only once a character follows the last one kept, so that
            // the next chunk cannot still extend it.
            if (text.size() > textLimit && Characters::count(text) > textLimit) {
                text = text.left(Characters::end(text, textLimit));
                full = true;
            }
        }
        pending = pending.right(tail);
        if (atEnd)
            return full ? text : text.left(Characters::end(text, textLimit));
    }
}

QImage scaledToFit(const QImage &image, int maxPixelSize)
{
    if (std::max(image.width(), image.height()) <= maxPixelSize)
        return image;
    return image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::optional<QImage> readScaledImage(QFile &device, int maxPixelSize)
{
    QImage image = readBoundedImage(device, maxPixelSize).image;
    if (image.isNull())
        return std::nullopt;
    return image;
}

QImage renderPage(QPdfDocument &document, int page)
{
    const QSizeF points = document.pagePointSize(page);
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    const qreal scale = std::min(kPdfRenderSize / points.width(), kPdfRenderSize / points.height());
    const QSize pixels(std::max(1, int(std::lround(points.width() * scale))),
                       std::max(1, int(std::lround(points.height() * scale))));
    return document.render(page, pixels);
}

bool isPdf(const FileItem &item)
{
    return item.category() == FileCategory::documents && item.ext() == QLatin1String("pdf");
}

// The most bytes a file of this kind is read from: canExtract's limits,
// applied to the file's apparent length; files read as UTF-8 that are
// neither code nor a text document (a one-off read of any file) get the text
// documents' limit.
qint64 byteLimit(const FileItem &item)
{
    if (isPdf(item))
        return kPdfLimit;
    switch (item.category()) {
    case FileCategory::images:
        return kImageLimit;
    case FileCategory::code:
        return kCodeLimit;
    default:
        return kTextDocumentLimit;
    }
}

std::optional<QString> pdfText(const QuietFile &file, const CancellationToken &cancelled)
{
    // Not opened when the file is not a PDF, or is refused before the
    // renderer sees it.
    const std::unique_ptr<OpenedPdf> pdf = openBoundedPdf(file.fd(), kPdfTextPages);
    if (!pdf)
        return std::nullopt;
    QPdfDocument &document = pdf->document;
    const int pages = pdf->pageCount;

    QString text;
    qsizetype characters = 0;
    for (int page = 0; page < pages; ++page) {
        if (cancelled.isCancelled())
            return std::nullopt;
        const QString layer = document.getAllText(page).text();
        if (!layer.isEmpty()) {
            text += layer + QLatin1Char('\n');
            characters += Characters::count(layer) + 1;
        }
        if (characters > textLimit)
            break;
    }

    if (text.trimmed().isEmpty()) {
        for (int page = 0; page < std::min(pages, kPdfRecognizedPages); ++page) {
            if (cancelled.isCancelled())
                return std::nullopt;
            const QImage rendered = renderPage(document, page);
            if (rendered.isNull())
                continue;
            if (const auto recognized = recognizeText(rendered, true))
                text += *recognized + QLatin1Char('\n');
        }
    }
    return text.left(Characters::end(text, textLimit));
}

std::optional<QImage> downscaledImage(const QuietFile &file, int maxPixelSize)
{
    if (maxPixelSize <= 0)
        return std::nullopt;
    QFile device;
    if (!file.openDevice(device))
        return std::nullopt;
    if (looksLikeHeif(device.peek(32))) {
        const QImage image = decodeHeif(file.fd());
        if (image.isNull())
            return std::nullopt;
        return scaledToFit(image, maxPixelSize);
    }
    return readScaledImage(device, maxPixelSize);
}

} // namespace

const QSet<QString> &textExtensions()
{
    static const QSet<QString> extensions = {QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("markdown"),
                                             QStringLiteral("csv"), QStringLiteral("tex"), QStringLiteral("log")};
    return extensions;
}

const QSet<QString> &skippedImageExtensions()
{
    static const QSet<QString> extensions = {QStringLiteral("svg"), QStringLiteral("gif"), QStringLiteral("ico"),
                                             QStringLiteral("icns"), QStringLiteral("psd"), QStringLiteral("ai"),
                                             QStringLiteral("eps")};
    return extensions;
}

bool canExtract(const FileItem &item)
{
    switch (item.category()) {
    case FileCategory::code:
        return item.size() < kCodeLimit;
    case FileCategory::documents:
        if (isPdf(item))
            return item.size() < kPdfLimit;
        return textExtensions().contains(item.ext()) && item.size() < kTextDocumentLimit;
    case FileCategory::images:
        return !skippedImageExtensions().contains(item.ext()) && item.size() < kImageLimit;
    default:
        return false;
    }
}

Result extract(const FileItem &item, bool accurate, const ReadScope &scope, const CancellationToken &cancelled)
{
    // Never through a link: its target may lie anywhere.
    return extract(item, QuietFile(item.path(), FinalLink::refuse, scope), accurate, cancelled);
}

Result extract(const FileItem &item, const QuietFile &file, bool accurate, const CancellationToken &cancelled)
{
    // The record's size is what the file occupies on disk; a sparse file may
    // claim far more, and that is what reading it would cost.
    if (!file.isOpen() || file.length() >= byteLimit(item) || cancelled.isCancelled())
        return {};
    if (isPdf(item))
        return {pdfText(file, cancelled).value_or(QString()), {}};
    if (item.category() != FileCategory::images)
        return {utf8FileText(file, byteLimit(item), cancelled), {}};
    const std::optional<QImage> image = downscaledImage(file, kReadingPixelSize);
    if (!image || cancelled.isCancelled())
        return {};
    return analyze(*image, accurate);
}

Result analyze(const QImage &image, bool accurate)
{
    // A failed recognition counts as no text; there is no classifier, so no
    // labels.
    return {recognizeText(image, accurate).value_or(QString()), {}};
}

std::optional<QString> recognizeText(const QImage &image, bool accurate)
{
    const auto lines =
        recognizeTextLines(image, accurate ? RecognitionLevel::accurate : RecognitionLevel::fast);
    if (!lines)
        return std::nullopt;
    const QString text = lines->join(QLatin1Char('\n'));
    return text.left(Characters::end(text, textLimit));
}

std::optional<QString> pdfText(const QString &path)
{
    return pdfText(QuietFile(path), CancellationToken());
}

std::optional<QImage> downscaledImage(const QString &path, int maxPixelSize)
{
    return downscaledImage(QuietFile(path), maxPixelSize);
}

std::optional<QSizeF> imageProperties(const QString &path)
{
    const QuietFile file(path);
    QFile device;
    if (!file.openDevice(device))
        return std::nullopt;
    if (looksLikeHeif(device.peek(32))) {
        const auto size = heifPixelSize(file.fd());
        return size ? std::optional<QSizeF>(QSizeF(*size)) : std::nullopt;
    }
    const std::optional<QSize> size = boundedImageSize(device);
    if (!size)
        return std::nullopt;
    return QSizeF(*size);
}

} // namespace TextExtractor
