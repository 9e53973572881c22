#include "Vantrello/library/ThumbnailCache.h"

#include "Vantrello/library/FileThumbnail.h"
#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/MimeIcon.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/platform/SystemThumbnails.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Device pixels per logical pixel of the pictures made.
constexpr qreal kScale = 2.0;
// Wall-clock time a reader gets for one picture: a large photo is decoded
// scaled in well under a second; the reading threads are shared with
// searches and the text index, which a file that hangs its decoder must not
// hold up for long.
constexpr std::chrono::milliseconds kPictureTimeLimit{4000};

// Pictures of images and PDFs come from a reader process: a file that
// hangs, crashes or floods a decoder gets what a file of its type without a
// picture gets, and the program goes on.
QImage contentPicture(ReaderPool &readers, const QString &path, int box)
{
    if (!hasContentThumbnail(path))
        return {};
    ReadingRequest request;
    request.kind = ReadingKind::thumbnail;
    request.path = path;
    request.box = box;
    return readers.read(request, CancellationToken(), kPictureTimeLimit).answer.image;
}

QImage makeThumbnail(ReaderPool &readers, const QString &path, int box)
{
    QImage image = contentPicture(readers, path, box);
    if (image.isNull())
        image = fitted(cachedSystemThumbnail(path, box), box);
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

ThumbnailCache::ThumbnailCache(ReaderPool &readers, int maxCount, qint64 maxBytes)
    : m_readers(readers)
    , m_maxCount(maxCount)
    , m_maxBytes(maxBytes)
{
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
    const QImage image = makeThumbnail(m_readers, path, box);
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
