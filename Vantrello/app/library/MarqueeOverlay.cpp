/*
 * Paints its whole area in a translucent highlight colour with a stronger outline.
 */
#include "Vantrello/app/library/MarqueeOverlay.h"

#include <QPainter>

MarqueeOverlay::MarqueeOverlay(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void MarqueeOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlphaF(0.15);
    painter.fillRect(rect(), accent);
    accent.setAlphaF(0.8);
    painter.setPen(accent);
    // A one-pixel pen puts the right and bottom edges just outside the given rectangle, where they
    // would be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
