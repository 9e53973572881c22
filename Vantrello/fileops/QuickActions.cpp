/*
 * Makes new files out of selected ones: images re-encoded or scaled, PDFs and images merged, items
 * zipped. Each action works out a wished path beside its input, fills a temporary file held by
 * ExclusiveOutput and publishes it last, through placeAtFreeName, which moves on to the next free
 * name when the target turns out taken. convert and resize share loadImage and writeImage, while
 * combineIntoPDF turns images into one-page PDFs first. convert gives up at the first failure;
 * resize and combineIntoPDF collect skipped names, which skippedNotice words for the user.
 */
#include "Vantrello/fileops/QuickActions.h"

#include "Vantrello/fileops/FreeName.h"
#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/ContentTypes.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/ExclusiveOutput.h"
#include "Vantrello/platform/HeifReader.h"
#include "Vantrello/platform/ImageMetadata.h"
#include "Vantrello/platform/PdfAssembler.h"
#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/platform/ZipWriter.h"

#include <QBuffer>
#include <QHash>
#include <QFile>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>

#include <cstring>
#include <unistd.h>

namespace QuickActions {
namespace {

// writeImage sets this for every format it writes, not only JPEG.
constexpr int kJpegQuality = 88;

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole string.
QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The result has no trailing slash, so callers add one: "/a/b.png" gives "/a". A path without a
// slash comes back whole, because left() takes -1 as the full length.
QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

// An image as it is stored (upright == false), or turned upright.
struct LoadedImage
{
    QImage image;
    QByteArray format; // lower case, as Qt names it; "heif" for HEIF photos
    // convert passes this on to copyImageMetadata, which so learns whether the pixels are already
    // turned.
    bool upright = false;
};

std::optional<LoadedImage> loadImage(const QString &path, bool upright, int longestSide = 0)
{
    const int fd = openQuietly(path);
    if (fd < 0)
        return std::nullopt;
    QByteArray head(16, '\0');
    // pread leaves the file offset at 0, so the decoder below still starts at the first byte. A
    // failed read gives -1, which becomes an empty head.
    head.truncate(qMax<qint64>(0, ::pread(fd, head.data(), 16, 0)));
    if (looksLikeHeif(head)) {
        // libheif always gives the photo upright.
        QImage image = decodeHeif(fd);
        ::close(fd);
        if (image.isNull())
            return std::nullopt;
        // Only shrinks: with a limit of 1000, 4000 x 3000 becomes 1000 x 750 and 800 x 600 stays.
        // A limit of 0 keeps the full size.
        if (longestSide > 0 && qMax(image.width(), image.height()) > longestSide)
            image = image.scaled(longestSide, longestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return LoadedImage{image, "heif", true};
    }
    QFile file;
    // Once opened, the QFile owns the descriptor and closes it; after a failed open it must be
    // closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // Scaled while decoding where the format allows, so a large photo is
    // never decoded whole.
    DecodedImage decoded = readBoundedImage(file, longestSide, upright);
    if (decoded.image.isNull())
        return std::nullopt;
    return LoadedImage{decoded.image, decoded.format, upright};
}

// Writes the image to a new file at the free name nearest `wished`.
// Gives the path written, or an error: "create" when no file could be made
// in the folder, "save" when writing it failed.
enum class WriteFailure { none, create, save };
struct Written
{
    QString path;
    WriteFailure failure = WriteFailure::none;
};

// Pixels, then metadata, go into the temporary file before publish, so the image does not appear
// under its final name without them. An empty `metadataFrom` copies nothing. The returned path may
// differ from `wished`, as "a 2.png" does from "a.png".
Written writeImage(const QImage &image, const QByteArray &format, const QString &wished,
                   const QString &metadataFrom, bool uprightPixels)
{
    ExclusiveOutput output(folderOf(wished), nameOf(wished));
    if (!output.isOpen())
        return {{}, WriteFailure::create};
    // Naming the format keeps the encoding independent of the temporary file's extension.
    QImageWriter writer(output.temporaryPath(), format);
    writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        return {{}, WriteFailure::save};
    if (!metadataFrom.isEmpty())
        copyImageMetadata(metadataFrom, output.temporaryPath(), uprightPixels);
    const Placed placed = placeAtFreeName(wished, [&](const QString &target) { return output.publish(target); });
    if (placed.result.status != MoveStatus::moved)
        return {{}, WriteFailure::save};
    return {placed.path, WriteFailure::none};
}

// What the image writer calls a format, and the extension files of that
// type usually carry.
QString preferredExtension(const QByteArray &format)
{
    // Both JPEG names map to "jpeg", so resizing "a.jpg" to 800 gives "a (800px).jpeg".
    static const QHash<QByteArray, QString> extensions = {
        {"jpeg", QStringLiteral("jpeg")}, {"jpg", QStringLiteral("jpeg")}, {"png", QStringLiteral("png")},
        {"tiff", QStringLiteral("tiff")}, {"tif", QStringLiteral("tiff")}, {"bmp", QStringLiteral("bmp")},
        {"gif", QStringLiteral("gif")},   {"webp", QStringLiteral("webp")}, {"ico", QStringLiteral("ico")},
        {"ppm", QStringLiteral("ppm")},   {"pgm", QStringLiteral("pgm")},  {"pbm", QStringLiteral("pbm")},
        {"xbm", QStringLiteral("xbm")},   {"xpm", QStringLiteral("xpm")},
    };
    return extensions.value(format, QStringLiteral("jpg"));
}

// A one-page PDF of the image, the page the image's own size.
QByteArray imagePage(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and then the writer before the buffer is read; the PDF
        // is complete only after that.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one pixel is one point, so an 800 x 600 image fills an 800 x 600
        // point page.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(image.size()), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // The empty array makes combineIntoPDF count no pages and skip the image.
        if (!painter.isActive())
            return {};
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(image.size())), image);
    }
    return buffer.data();
}

// Starts from a fresh Result, so names gathered in `written` or `skipped` before the failure are
// not returned.
Result failure(const QString &message)
{
    Result result;
    result.error = message;
    return result;
}

} // namespace

bool isConvertibleImage(const QString &path)
{
    // Goes by the name alone and opens nothing. "README" and ".png" have no extension by
    // splitFileName's rule, so both are refused.
    const QString ext = splitFileName(nameOf(path)).extension.toLower();
    if (ext.isEmpty() || ext == QLatin1String("svg") || ext == QLatin1String("pdf"))
        return false;
    const std::optional<ContentType> type = contentTypeForExtension(ext);
    return type && type->conformsTo(TypeFamily::image);
}

Result convert(const QStringList &paths, bool toPNG)
{
    Result result;
    for (const QString &path : paths) {
        // Passed over without an entry in `skipped`; only when no image is left does the user get
        // the error below.
        if (!isConvertibleImage(path))
            continue;
        // The pixels stay as stored because the metadata is copied along with them; HEIF photos
        // come back upright all the same.
        const std::optional<LoadedImage> loaded = loadImage(path, false);
        if (!loaded)
            return failure(QStringLiteral("Couldn't read ") + nameOf(path) + QLatin1Char('.'));
        // Converting "a.png" to PNG wishes for "a.png" again, which is taken, so the copy becomes
        // "a 2.png".
        const QString wished = folderOf(path) + QLatin1Char('/')
            + splitFileName(nameOf(path)).base + (toPNG ? QStringLiteral(".png") : QStringLiteral(".jpg"));
        const Written written = writeImage(loaded->image, toPNG ? "png" : "jpeg", wished, path, loaded->upright);
        if (written.failure != WriteFailure::none) {
            // The message names the free path nearest to the wish, which can be "a 2.png" rather
            // than "a.png".
            const QString name = nameOf(uniqueURL(wished));
            return failure((written.failure == WriteFailure::create ? QStringLiteral("Couldn't create ")
                                                                    : QStringLiteral("Couldn't save "))
                           + name + QLatin1Char('.'));
        }
        result.written.append(written.path);
    }
    if (result.written.isEmpty())
        return failure(QStringLiteral("None of the selected files are images."));
    return result;
}

Result resize(const QStringList &paths, int longestSide)
{
    Result result;
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const QString &path : paths) {
        // A size of 0 would mean no limit to loadImage, so sizes below 1 skip every file instead.
        const std::optional<LoadedImage> loaded = isConvertibleImage(path) && longestSide > 0
            ? loadImage(path, true, longestSide)
            : std::nullopt;
        if (!loaded) {
            result.skipped.append(nameOf(path));
            continue;
        }
        // Some formats can be read but not written by the installed Qt plugins; those images are
        // saved as JPEG.
        const QByteArray format = writable.contains(loaded->format) ? loaded->format : QByteArray("jpeg");
        const QString wished = folderOf(path) + QLatin1Char('/') + splitFileName(nameOf(path)).base
            + QStringLiteral(" (") + QString::number(longestSide) + QStringLiteral("px).")
            + preferredExtension(format);
        // No metadata is copied, and the pixels were already turned upright while loading.
        const Written written = writeImage(loaded->image, format, wished, {}, true);
        if (written.failure != WriteFailure::none)
            result.skipped.append(nameOf(path));
        else
            result.written.append(written.path);
    }
    if (result.written.isEmpty())
        return failure(QStringLiteral("None of the selected files could be resized."));
    return result;
}

Result combineIntoPDF(const QStringList &paths)
{
    Result result;
    PdfAssembler pdf;
    for (const QString &path : paths) {
        int pages = 0;
        if (splitFileName(nameOf(path)).extension.toLower() == QLatin1String("pdf")) {
            pages = pdf.appendFile(path);
        } else if (isConvertibleImage(path)) {
            // Turned upright here because imagePage draws bare pixels and carries no orientation.
            const std::optional<LoadedImage> loaded = loadImage(path, true);
            const QByteArray page = loaded ? imagePage(loaded->image) : QByteArray();
            pages = page.isEmpty() ? 0 : pdf.appendData(page);
        }
        // Zero pages covers other file types, unreadable images and PDFs that added nothing.
        if (pages == 0)
            result.skipped.append(nameOf(path));
    }
    if (paths.isEmpty() || pdf.pageCount() == 0)
        return failure(QStringLiteral("Select PDFs or images to combine."));
    // One file lends its name: "a.pdf" alone wishes for "a.pdf", which exists, and so becomes "a
    // 2.pdf". Several give "Combined.pdf".
    const QString name = paths.size() == 1 ? splitFileName(nameOf(paths.first())).base : QStringLiteral("Combined");
    const QString wished = folderOf(paths.first()) + QLatin1Char('/') + name + QStringLiteral(".pdf");
    const QString saveFailed = QStringLiteral("Couldn't save ") + nameOf(uniqueURL(wished)) + QLatin1Char('.');
    ExclusiveOutput output(folderOf(wished), name);
    if (!output.isOpen() || !pdf.write(output.temporaryPath()))
        return failure(saveFailed);
    const Placed placed = placeAtFreeName(wished, [&](const QString &target) { return output.publish(target); });
    if (placed.result.status != MoveStatus::moved)
        return failure(saveFailed);
    result.written.append(placed.path);
    return result;
}

Result zip(const QStringList &paths)
{
    if (paths.isEmpty())
        return failure(QStringLiteral("Nothing selected."));
    const bool single = paths.size() == 1;
    const QString name = single ? splitFileName(nameOf(paths.first())).base : QStringLiteral("Archive");
    const QString wished = folderOf(paths.first()) + QLatin1Char('/') + name + QStringLiteral(".zip");

    // The items are named inside the archive as they would be in one folder
    // "Archive": no copies are made, so there is no staging folder to clean.
    QList<ZipRoot> roots;
    if (single) {
        roots.append({paths.first(), nameOf(paths.first())});
    } else {
        // This folder entry takes index 0, so the first selected item is at index 1;
        // unreadableRoot below counts in `roots`, not in `paths`.
        roots.append({QString(), QStringLiteral("Archive")});
        QSet<QString> used;
        for (const QString &path : paths) {
            const NameParts parts = splitFileName(nameOf(path));
            QString entry = nameOf(path);
            // Two files named "a.txt" from different folders become "Archive/a.txt" and "Archive/a
            // 2.txt"; without this they would share one entry name.
            for (int n = 2; used.contains(entry); ++n)
                entry = numberedName(parts.base, parts.extension, n);
            used.insert(entry);
            roots.append({path, QStringLiteral("Archive/") + entry});
        }
    }
    // Several items are gathered first, so an item that cannot be read
    // fails with its own error; everything else, a single item that cannot
    // be read included, means the archive could not be made.
    const Result zipFailed = failure(QStringLiteral("Couldn't create the zip file."));
    ExclusiveOutput output(folderOf(wished), name);
    if (!output.isOpen())
        return zipFailed;
    const ZipOutcome outcome = writeZipArchive(output.fd(), roots, output.temporaryPath());
    if (!single && outcome.unreadableRoot >= 0)
        return failure(QStringLiteral("Couldn't read ") + nameOf(roots.at(outcome.unreadableRoot).path)
                       + QStringLiteral(": ") + errorText(outcome.readError));
    // The data is flushed to disk before the archive gets its final name, and a failed flush
    // counts as a failed archive.
    if (!outcome.written || ::fsync(output.fd()) != 0)
        return zipFailed;
    const Placed placed = placeAtFreeName(wished, [&](const QString &target) { return output.publish(target); });
    if (placed.result.status != MoveStatus::moved)
        return zipFailed;
    Result result;
    result.written.append(placed.path);
    return result;
}

QString skippedNotice(const Result &result)
{
    // Results built by failure() land here too, since they list no skipped names.
    if (result.skipped.isEmpty())
        return {};
    return QStringLiteral("Skipped ")
        + formatCountOf(result.skipped.size(), QStringLiteral("file"), CountGrouping::plain) + QStringLiteral(": ") + result.skipped.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace QuickActions
