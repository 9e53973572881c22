/*
 * Looks a picture up by its path-and-size key and, on a miss, queues one background job whose
 * result goes to every listener together with that key.
 */
#include "Vantrello/app/library/ThumbnailLoader.h"

#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/store/ProgramServices.h"

ThumbnailLoader &ThumbnailLoader::shared()
{
    // Made on first use and never deleted, so it is not torn down with the other statics at exit.
    static ThumbnailLoader *loader = new ThumbnailLoader(programThumbnails());
    return *loader;
}

ThumbnailLoader::ThumbnailLoader(ThumbnailCache &cache, QObject *parent)
    : QObject(parent)
    , m_cache(cache)
{
}

std::optional<QImage> ThumbnailLoader::image(const QString &path, int size)
{
    const QString key = ThumbnailCache::key(path, size);
    if (std::optional<QImage> cached = m_cache.cachedImage(key))
        return cached;
    if (m_pending.contains(key))
        return std::nullopt;
    m_pending.insert(key);
    runInBackground(
        TaskPriority::UserInitiated, this, [&cache = m_cache, path, size] { return cache.thumbnail(path, size); },
        [this, key](const QImage &image) {
            // Cleared before the signal, so a slot that asks for this key again is not turned away
            // as pending.
            m_pending.remove(key);
            Q_EMIT loaded(key, image);
        });
    return std::nullopt;
}
