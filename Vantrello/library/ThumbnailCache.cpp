#include "Vantrello/library/ThumbnailCache.h"

#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/BoundedPdf.h"
#include "Vantrello/platform/ContentTypes.h"
#include "Vantrello/platform/HeifReader.h"
#include "Vantrello/platform/MimeIcon.h"
#include "Vantrello/platform/QuietFile.h"
#include "Vantrello/platform/SystemThumbnails.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Device pixels per logical pixel of the pictures made.
constexpr qreal kScale = 2.0;

// Pictures of PDFs are rendered on white, as the page would be printed.
const QColor kPaper = Qt::white;

// An image made to fit the box, never enlarged.
QImage fittedImage(const QImage &image, int box)
{
    if (image.isNull() || (image.width() <= box && image.height() <= box))
        return image;
    return image.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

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
QImage contentThumbnail(const QString &path, int box)
{
    const std::optional<ContentType> type = contentTypeForExtension(QFileInfo(path).suffix().toLower());
    if (!type || !(type->conformsTo(TypeFamily::image) || type->conformsTo(TypeFamily::pdf)))
        return {};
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
            const QImage image = fittedImage(decodeHeif(fd), box);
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

QImage makeThumbnail(const QString &path, int box)
{
    QImage image = contentThumbnail(path, box);
    if (image.isNull())
        image = fittedImage(cachedSystemThumbnail(path, box), box);
    if (image.isNull())
        image = mimeIconImage(path, box);
    image.setDevicePixelRatio(kScale);
    return image;
}

qint64 wholeSize(qreal size)
{
    if (!std::isfinite(size) || std::fabs(size) >= 1e15)
        return 0;
    return qint64(size);
}

} // namespace

ThumbnailCache::ThumbnailCache(int maxCount, qint64 maxBytes)
    : m_maxCount(maxCount)
    , m_maxBytes(maxBytes)
{
}

ThumbnailCache &ThumbnailCache::shared()
{
    static ThumbnailCache instance;
    return instance;
}

QString ThumbnailCache::key(const QString &path, qreal size)
{
    return path + QLatin1Char('#') + QString::number(wholeSize(size));
}

QImage ThumbnailCache::thumbnail(const QString &path, qreal size)
{
    const QString entryKey = key(path, size);
    if (std::optional<QImage> cached = cachedImage(entryKey))
        return *cached;
    // An unusable size still gets a picture, of the smallest size.
    const int box = int(std::clamp<qint64>(qint64(std::ceil(qreal(wholeSize(size)) * kScale)), 1, 16384));
    const QImage image = makeThumbnail(path, box);
    store(entryKey, image);
    return image;
}

std::optional<QImage> ThumbnailCache::cachedImage(const QString &key)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return std::nullopt;
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return (*found)->second;
}

int ThumbnailCache::count() const
{
    QMutexLocker locker(&m_lock);
    return int(m_index.size());
}

void ThumbnailCache::store(const QString &key, const QImage &image)
{
    QMutexLocker locker(&m_lock);
    if (const auto found = m_index.constFind(key); found != m_index.cend()) {
        m_bytes -= (*found)->second.sizeInBytes();
        m_entries.erase(*found);
        m_index.erase(found);
    }
    m_entries.emplace_front(key, image);
    m_index.insert(key, m_entries.begin());
    m_bytes += image.sizeInBytes();
    // The newest entry always stays, even alone over the byte budget.
    while (m_entries.size() > 1 && (int(m_entries.size()) > m_maxCount || m_bytes > m_maxBytes)) {
        m_bytes -= m_entries.back().second.sizeInBytes();
        m_index.remove(m_entries.back().first);
        m_entries.pop_back();
    }
}
