#include "Vantrello/library/FileThumbnail.h"

#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/BoundedPdf.h"
#include "Vantrello/platform/ContentTypes.h"
#include "Vantrello/platform/HeifReader.h"
#include "Vantrello/platform/QuietFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>

namespace {

// Pictures of PDFs are rendered on white, as the page would be printed.
const QColor kPaper = Qt::white;

QImage pdfThumbnail(int fd, int box)
{
    // Only the first page is drawn, so only it is checked and handed to the
    // renderer; a document whose page tree loops is refused all the same.
    const std::unique_ptr<OpenedPdf> opened = openBoundedPdf(fd, 1);
    if (!opened)
        return {};
    QPdfDocument &document = opened->document;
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

// The file's type by its name's extension.
std::optional<ContentType> typeOf(const QString &path)
{
    return contentTypeForExtension(QFileInfo(path).suffix().toLower());
}

bool picturesContents(const std::optional<ContentType> &type)
{
    return type && (type->conformsTo(TypeFamily::image) || type->conformsTo(TypeFamily::pdf));
}

} // namespace

bool hasContentThumbnail(const QString &path)
{
    return picturesContents(typeOf(path));
}

QImage contentThumbnail(const QString &path, const QuietFile &file, int box)
{
    const std::optional<ContentType> type = typeOf(path);
    if (!picturesContents(type))
        return {};
    QFile device;
    if (!file.openDevice(device))
        return {};
    if (type->conformsTo(TypeFamily::pdf))
        return pdfThumbnail(file.fd(), box);
    // HEIF photos, which the image plug-ins do not read.
    if (looksLikeHeif(device.peek(32)))
        return fitted(decodeHeif(file.fd()), box);
    return readBoundedImage(device, box).image;
}
