#include "Vantrello/app/library/ThumbnailLoader.h"

#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/platform/Background.h"

ThumbnailLoader &ThumbnailLoader::shared()
{
    static ThumbnailLoader *loader = new ThumbnailLoader;
    return *loader;
}

std::optional<QImage> ThumbnailLoader::image(const QString &path, int size)
{
    ThumbnailCache &cache = ThumbnailCache::shared();
    const QString key = ThumbnailCache::key(path, size);
    if (std::optional<QImage> cached = cache.cachedImage(key))
        return cached;
    if (m_pending.contains(key))
        return std::nullopt;
    m_pending.insert(key);
    runInBackground(
        TaskPriority::UserInitiated, this, [path, size] { return ThumbnailCache::shared().thumbnail(path, size); },
        [this, key](const QImage &image) {
            m_pending.remove(key);
            Q_EMIT loaded(key, image);
        });
    return std::nullopt;
}
