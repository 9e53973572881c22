#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class ThumbnailCache;

// Hands the views the pictures of a ThumbnailCache without ever
// waiting for a file on the main thread: a picture in memory comes back at
// once, any other is made on the thread pool (one request per key at a
// time) and announced through loaded(). Views ask only for what they paint,
// so only the visible range is ever loaded. Main thread.
class ThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    // The loader of the program's pictures (programThumbnails()).
    static ThumbnailLoader &shared();

    // `cache` must outlive the loader and the pictures it is making.
    explicit ThumbnailLoader(ThumbnailCache &cache, QObject *parent = nullptr);

    // The picture when it is in memory; else starts making it and returns
    // nothing.
    std::optional<QImage> image(const QString &path, int size);
    int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
    void loaded(const QString &key, const QImage &image);

private:
    ThumbnailCache &m_cache;
    QSet<QString> m_pending;
};
