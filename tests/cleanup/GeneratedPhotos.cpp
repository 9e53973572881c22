/*
 * Draws random but repeatable pictures and derives altered copies from them. A fresh generator
 * seeded by the caller feeds the gradient, the shapes and then the noise, so inserting or removing
 * a single draw changes everything drawn after it. No state outlives a call, and the copies use no
 * randomness, so the same photo and change can be requested in any order.
 */
#include "GeneratedPhotos.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace {

QColor randomColour(QRandomGenerator &random)
{
    // bounded() excludes its limit, so saturation is 60 to 255 and value 40 to 255, which rules
    // out plain grey and near-black.
    return QColor::fromHsv(random.bounded(360), 60 + random.bounded(196), 40 + random.bounded(216));
}

} // namespace

QImage generatedPhoto(quint32 seed, QSize size)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Kept as qreal so that bounded(w) picks the floating-point overload and gives fractional
    // positions.
    const qreal w = size.width(), h = size.height();

    QLinearGradient sky(QPointF(random.bounded(w), 0), QPointF(random.bounded(w), h));
    // Two to four stops. At least two are needed, since the position divides by stops - 1; three
    // stops lie at 0, 0.5 and 1.
    const int stops = 2 + random.bounded(3);
    for (int s = 0; s < stops; ++s)
        sky.setColorAt(qreal(s) / (stops - 1), randomColour(random));
    painter.fillRect(image.rect(), sky);

    const int shapes = 5 + random.bounded(8);
    for (int s = 0; s < shapes; ++s) {
        const QPointF centre(random.bounded(w), random.bounded(h));
        const qreal radius = (0.08 + random.bounded(0.3)) * qMin(w, h);
        QRadialGradient fill(centre, radius);
        fill.setColorAt(0, randomColour(random));
        fill.setColorAt(1, randomColour(random));
        painter.setBrush(fill);
        painter.setPen(Qt::NoPen);
        switch (random.bounded(3)) {
        case 0:
            painter.drawEllipse(centre, radius, radius * (0.5 + random.bounded(1.0)));
            break;
        case 1:
            // The gradient is centred on the rectangle's top-left corner, and beyond the radius
            // its end colour continues.
            painter.drawRect(QRectF(centre, QSizeF(radius * 1.5, radius)));
            break;
        default: {
            QPainterPath path(centre);
            for (int k = 0; k < 4; ++k)
                path.lineTo(centre + QPointF(random.bounded(2 * radius) - radius, random.bounded(2 * radius) - radius));
            path.closeSubpath();
            painter.drawPath(path);
        }
        }
    }
    // The painter must finish before scanLine() gives direct access to the pixels.
    painter.end();

    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One value from -8 to 8 goes to all three channels, so it alters brightness far more
            // than hue.
            const int noise = random.bounded(17) - 8;
            line[x] = qRgb(qBound(0, qRed(line[x]) + noise, 255), qBound(0, qGreen(line[x]) + noise, 255),
                           qBound(0, qBlue(line[x]) + noise, 255));
        }
    }
    return image;
}

QImage changedPhoto(const QImage &photo, PhotoChange change)
{
    switch (change) {
    case PhotoChange::none:
        return photo;
    case PhotoChange::reencoded: {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", 55);
        return QImage::fromData(bytes, "JPEG");
    }
    case PhotoChange::resized:
        return photo.scaled(photo.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    case PhotoChange::brightened: {
        QImage lighter = photo.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < lighter.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(lighter.scanLine(y));
            // Integer arithmetic: 100 becomes 116, and channels from 227 up end at 255.
            for (int x = 0; x < lighter.width(); ++x)
                line[x] = qRgb(qMin(255, qRed(line[x]) * 11 / 10 + 6), qMin(255, qGreen(line[x]) * 11 / 10 + 6),
                               qMin(255, qBlue(line[x]) * 11 / 10 + 6));
        }
        return lighter;
    }
    case PhotoChange::cropped: {
        // A 960x720 photo loses 38 columns and 28 rows per side, leaving 884x664.
        const int dx = photo.width() / 25, dy = photo.height() / 25;
        return photo.copy(dx, dy, photo.width() - 2 * dx, photo.height() - 2 * dy);
    }
    }
    return photo;
}

bool savePhoto(const QImage &image, const QString &path, int quality)
{
    return image.save(path, nullptr, quality);
}
