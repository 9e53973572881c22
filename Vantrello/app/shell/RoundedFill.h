#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Fills a rounded rectangle (the same radius on both axes) with the colour at
// the given opacity, which replaces the colour's own alpha; no outline. The
// backgrounds of cards, chips and key caps are drawn this way. Turns
// antialiasing on and leaves it on for whatever the caller paints next; pen
// and brush stay as they were. Works with any QPainter, on the thread that
// paints with it (for widgets, the main thread).
void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, QColor color, qreal opacity);
