/*
 * Fills a path directly instead of calling drawRoundedRect, so the painter's current pen and brush
 * play no part.
 */
#include "Vantrello/app/shell/RoundedFill.h"

#include <QPainter>
#include <QPainterPath>

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, QColor color, qreal opacity)
{
    painter.setRenderHint(QPainter::Antialiasing);
    color.setAlphaF(opacity);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, color);
}
