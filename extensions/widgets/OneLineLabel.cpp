/*
 * Fits a text to a width at paint time, so the label keeps its whole text and adapts to each new
 * size without storing the result. paintEvent draws what fitOneLine returns instead of using
 * QLabel's own painting.
 */
#include "OneLineLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

FittedLine fitOneLine(const QString &text, const QFont &font, int width, qreal minimumScale)
{
    // A font set in points reports -1 pixels; QFontInfo then gives the size really used.
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // Rounded up to stay at or above the minimum: 26 × 0.6 = 15.6 gives 16, so sizes 26 down to 16
    // are tried.
    const int smallest = std::max(1, static_cast<int>(std::ceil(size * minimumScale)));
    QFont fitted = font;
    for (int pixels = size; pixels >= smallest; --pixels) {
        fitted.setPixelSize(pixels);
        if (QFontMetricsF(fitted).horizontalAdvance(text) <= width)
            return {fitted, text};
    }
    fitted.setPixelSize(smallest);
    return {fitted, QFontMetrics(fitted).elidedText(text, Qt::ElideRight, width)};
}

OneLineLabel::OneLineLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    // The width of a long text must not widen the layout; the label takes what it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void OneLineLabel::setMinimumScale(qreal scale)
{
    m_minimumScale = scale;
    update();
}

QSize OneLineLabel::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void OneLineLabel::paintEvent(QPaintEvent *)
{
    const QRect area = contentsRect();
    const FittedLine line = fitOneLine(text(), font(), area.width(), m_minimumScale);
    QPainter painter(this);
    painter.setFont(line.font);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
}
