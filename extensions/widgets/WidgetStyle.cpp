/*
 * Supplies the widgets' fonts, colours, background and sizes. Nothing is stored here: each result
 * is worked out at the call from the application font or the palette passed in. A caller that has
 * kept a derived colour must therefore ask again after a palette change.
 */
#include "WidgetStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

QFont widgetFont(WidgetText style)
{
    QFont font = QApplication::font();
    // Pixel sizes of the desktop widgets' type ramp, so that the text fits
    // the fixed family sizes whatever the screen's resolution setting.
    switch (style) {
    case WidgetText::headline:
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        break;
    case WidgetText::title2:
        font.setPixelSize(22);
        break;
    case WidgetText::callout:
        font.setPixelSize(13);
        break;
    case WidgetText::caption:
        font.setPixelSize(11);
        break;
    case WidgetText::caption2:
        font.setPixelSize(11);
        break;
    }
    return font;
}

QColor secondaryColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    // Transparency instead of a fixed grey lets the text fade towards whatever lies behind it, in
    // light and dark palettes alike.
    color.setAlphaF(0.6);
    return color;
}

QColor tintColor(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

void paintWidgetSurface(QPainter &painter, const QRect &rect, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    // The half-pixel inset keeps the 1-pixel edge inside the rectangle: at a width of 170 the path
    // runs from 0.5 to 169.5, so the stroke covers 0 to 170 and is not clipped.
    surface.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(surface, palette.color(QPalette::Window));
    QColor tertiary = palette.color(QPalette::WindowText);
    tertiary.setAlphaF(0.06);
    painter.fillPath(surface, tertiary);
    QColor edge = palette.color(QPalette::WindowText);
    edge.setAlphaF(0.12);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(surface);
    painter.restore();
}

QSize familySize(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return {170, 170};
    case WidgetFamily::medium:
        return {364, 170};
    case WidgetFamily::large:
        return {364, 382};
    }
    // Reached only by a value outside the enumeration; a default QSize is invalid.
    return {};
}
