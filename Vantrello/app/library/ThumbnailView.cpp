/*
 * Asks the shared loader for one picture at construction and repaints when an announcement with
 * its own key arrives. The painting itself is a static function that borrows the caller's painter,
 * so each way out of it restores the painter's state.
 */
#include "Vantrello/app/library/ThumbnailView.h"

#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/ThumbnailCache.h"

#include <QPainter>
#include <QPainterPath>

ThumbnailView::ThumbnailView(const QString &path, int size, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_key(ThumbnailCache::key(path, size))
    , m_size(size)
{
    ThumbnailLoader &loader = ThumbnailLoader::shared();
    connect(&loader, &ThumbnailLoader::loaded, this, [this](const QString &key, const QImage &image) {
        // The loader serves many views, so this slot hears of every picture; other keys are
        // dropped, and a picture already held is not replaced.
        if (key != m_key || !m_image.isNull())
            return;
        m_image = image;
        update();
        Q_EMIT imageLoaded();
    });
    if (std::optional<QImage> image = loader.image(path, size))
        m_image = *image;
}

QSize ThumbnailView::sizeHint() const
{
    return {m_size, m_size};
}

void ThumbnailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPicture(painter, rect(), m_image, palette());
}

void ThumbnailView::paintPicture(QPainter &painter, const QRectF &frame, const QImage &image, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (image.isNull()) {
        fillRounded(painter, frame, 8, secondaryText(palette), 0.12);
        painter.restore();
        return;
    }
    QPainterPath path;
    // Device-independent size, so a high-density image keeps its proportions in logical pixels. A
    // 400x200 picture in a 100x100 frame is scaled to 100x50 and starts 25 below the frame's top.
    QSizeF fitted = image.deviceIndependentSize();
    fitted.scale(frame.size(), Qt::KeepAspectRatio);
    const QRectF target(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    path.addRoundedRect(target, 6, 6);
    painter.setClipPath(path);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}
