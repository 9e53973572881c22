/*
 * Paints a thin bar whose filled part shows a fraction of its width.
 */
#include "Vantrello/app/cleanup/UsageBar.h"

#include "Vantrello/app/shell/RoundedFill.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

UsageBar::UsageBar(double fraction, QColor fill, QWidget *parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_fill(fill)
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int UsageBar::filledWidth() const
{
    // At a width of 200, a fraction of 0.37 fills 74; 0.01 would give 2 and is raised to 4, as is
    // 0.
    return std::max(4, int(std::lround(m_fraction * width())));
}

void UsageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillRounded(painter, rect(), 3, palette().color(QPalette::WindowText), 0.08);
    fillRounded(painter, QRectF(0, 0, filledWidth(), height()), 3, m_fill, m_fill.alphaF());
}
