#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <list>
#include <optional>
#include <utility>

// Makes and keeps in memory the picture that stands for a file at a given
// size: a thumbnail of its contents where one can be made (images, the first
// page of a PDF, or a thumbnail another program left in the desktop's
// thumbnail cache), else the icon of its type. Keeps nothing on disk.
//
// Sizes are logical pixels (points); pictures are made at twice that many
// device pixels (device pixel ratio 2) so that they stay sharp on dense
// screens. Pictures fit in the square of that size, keeping their aspect
// ratio, and are never enlarged.
//
// Entries are keyed by path and the size's whole part: the same file at 64
// and 64.7 shares one entry, and the entry stays after the file changes until
// it is evicted. At most 2,000 entries are held, and no more than 512 MiB of
// pixels; the least recently used go first.
//
// Pictures of images and PDFs are made in the reader processes of the pool
// the cache is given, which must outlive it.
//
// Thread-safe: lookups and stores are guarded by one lock held only for the
// map operations; generation runs unlocked, so two overlapping requests for
// one key both generate and the later one leaves its picture.
class ReaderPool;

class ThumbnailCache
{
public:
    static constexpr int kDefaultMaxCount = 2000;
    static constexpr qint64 kDefaultMaxBytes = 512LL * 1024 * 1024;

    explicit ThumbnailCache(ReaderPool &readers, int maxCount = kDefaultMaxCount, qint64 maxBytes = kDefaultMaxBytes);
    ThumbnailCache(const ThumbnailCache &) = delete;
    ThumbnailCache &operator=(const ThumbnailCache &) = delete;

    // The entry key of a file and a size: the path, "#", and the size without
    // its fraction. A size that is not a finite number counts as 0.
    static QString key(const QString &path, qreal size);

    // The picture of a file at a size: the cached one, else a new one, which
    // is then cached. Never null. Blocks while it reads the file (a reader
    // process gets a few seconds for a picture; past them the file gets its
    // type's icon): call it off the main thread. The file is read without
    // touching its access time.
    QImage thumbnail(const QString &path, qreal size);

    // The cached picture under a key, without making one: cheap enough for
    // the main thread, so that a picture already in memory shows at once.
    std::optional<QImage> cachedImage(const QString &key);

    int count() const;
    int maxCount() const { return m_maxCount; }

private:
    void store(const QString &key, const QImage &image);

    using Entry = std::pair<QString, QImage>;

    ReaderPool &m_readers;
    const int m_maxCount;
    const qint64 m_maxBytes;
    mutable QMutex m_lock;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
};
