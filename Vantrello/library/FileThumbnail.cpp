#include "Vantrello/library/FileThumbnail.h"

#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/BoundedPdf.h"
#include "Vantrello/platform/ContentTypes.h"
#include "Vantrello/platform/HeifReader.h"
#include "Vantrello/platform/QuietFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pictures of PDFs are rendered on white, as the page would be printed.
const QColor kPaper = Qt::white;

QImage pdfThumbnail(int fd, int box)
{
    // Only the first page is drawn, so only it is checked and handed to the
    // renderer; a document whose page tree loops is refused all the same.
    std::optional<BoundedPdf> checked = boundedPdf(fd, 1);
    if (!checked || checked->pageCount < 1)
        return {};
    QBuffer firstPage;
    firstPage.setData(std::move(checked->document));
    firstPage.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&firstPage);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return {};
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return {};
    // A page is drawn to fit the box exactly: it has no natural pixel size.
    const QSize size = page.scaled(box, box, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QImage rendered = document.render(0, size);
    if (rendered.isNull())
        return {};
    QImage image(rendered.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kPaper);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, rendered);
    }
    return image;
}

// A thumbnail of the file's contents, or null. Only regular files of the
// image and PDF families are read, through a descriptor that leaves the
// access time alone.
std::optional<ContentType> typeOf(const QString &path)
{
    return contentTypeForExtension(QFileInfo(path).suffix().toLower());
}

} // namespace

bool hasContentThumbnail(const QString &path)
{
    const std::optional<ContentType> type = typeOf(path);
    return type && (type->conformsTo(TypeFamily::image) || type->conformsTo(TypeFamily::pdf));
}

QImage fittedThumbnail(const QImage &image, int box)
{
    if (image.isNull() || (image.width() <= box && image.height() <= box))
        return image;
    return image.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage contentThumbnail(const QString &path, int box)
{
    if (!hasContentThumbnail(path))
        return {};
    const std::optional<ContentType> type = typeOf(path);
    const int fd = openQuietly(path);
    if (fd < 0)
        return {};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    if (type->conformsTo(TypeFamily::image)) {
        // HEIF photos, which the image plug-ins do not read.
        QByteArray head(32, Qt::Uninitialized);
        const ssize_t read = ::pread(fd, head.data(), size_t(head.size()), 0);
        if (read > 0 && looksLikeHeif(head.left(read))) {
            const QImage image = fittedThumbnail(decodeHeif(fd), box);
            ::close(fd);
            return image;
        }
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return type->conformsTo(TypeFamily::pdf) ? pdfThumbnail(file.handle(), box) : readBoundedImage(file, box).image;
}

