/*
 * An icon engine that wraps another icon and answers each size request with a square, which
 * squareIcon() hands out inside a QIcon. Both drawing calls, paint() and pixmap(), go through
 * squarePixmap(), so direct painting and pixmap requests agree. The size queries reduce their
 * answers to the shorter side in the same way.
 */
#include "Vantrello/app/desktop/SquareIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

QRect centredSquare(const QRect &rect)
{
    // For 20 × 28 at the origin the side is 20 and the centre (9, 13), so the square starts at (0,
    // 4), leaving four rows above and four below.
    const int side = std::min(rect.width(), rect.height());
    QRect square(0, 0, side, side);
    square.moveCenter(rect.center());
    return square;
}

class SquareIconEngine : public QIconEngine
{
public:
    explicit SquareIconEngine(const QIcon &icon)
        : m_icon(icon)
    {
    }

    QIconEngine *clone() const override { return new SquareIconEngine(m_icon); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QRect square = centredSquare(rect);
        // Drawn from a pixmap of exactly that square, so that no engine
        // below gets the chance to stretch it.
        painter->drawPixmap(square, squarePixmap(square.width(), mode, state));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return squarePixmap(std::min(size.width(), size.height()), mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        for (const QSize &size : m_icon.availableSizes(mode, state)) {
            const int side = std::min(size.width(), size.height());
            // Different sizes can shrink to one square: 16 × 24 and 16 × 16 both give 16 × 16,
            // listed once.
            if (!sizes.contains(QSize(side, side)))
                sizes.append(QSize(side, side));
        }
        return sizes;
    }

    QString key() const override { return QStringLiteral("SquareIconEngine"); }

private:
    QPixmap squarePixmap(int side, QIcon::Mode mode, QIcon::State state) const
    {
        // At least one pixel, since a painter cannot begin on a null pixmap.
        QPixmap square(std::max(side, 1), std::max(side, 1));
        // A new pixmap's content is undefined until it is filled.
        square.fill(Qt::transparent);
        QPainter painter(&square);
        m_icon.paint(&painter, square.rect(), Qt::AlignCenter, mode, state);
        return square;
    }

    QIcon m_icon;
};

} // namespace

QIcon squareIcon(const QIcon &icon)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new SquareIconEngine(icon));
}
