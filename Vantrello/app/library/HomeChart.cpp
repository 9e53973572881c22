/*
 * Draws the storage donut from the last list given. setStats() keeps the list and the look and
 * asks for a repaint; paintEvent() then adds up the sizes, gives each entry its share of 360
 * degrees and fills one ring sector after another.
 */
#include "Vantrello/app/library/HomeChart.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal kInnerRatio = 0.62;
constexpr qreal kInset = 1.5; // points of gap on each side of a sector

} // namespace

HomeChart::HomeChart(QWidget *parent) : QWidget(parent)
{
    setFixedSize(150, 150);
}

void HomeChart::setStats(const QList<CategoryStat> &stats, Look look)
{
    m_stats = stats;
    m_look = look;
    update();
}

void HomeChart::paintEvent(QPaintEvent *)
{
    qreal total = 0;
    for (const CategoryStat &stat : std::as_const(m_stats))
        total += qreal(stat.size);
    // An empty list or sizes that add up to zero paint nothing, which also keeps the division
    // below from being by zero.
    if (total <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = outer.width() / 2;
    const qreal innerRadius = radius * kInnerRatio;
    const QRectF inner(outer.center() - QPointF(innerRadius, innerRadius), QSizeF(innerRadius, innerRadius) * 2);
    // Sectors start at twelve o'clock and run clockwise; Qt's angles run
    // counter-clockwise from three o'clock.
    qreal start = 90;
    for (const CategoryStat &stat : std::as_const(m_stats)) {
        const qreal span = 360.0 * qreal(stat.size) / total;
        const qreal gap = m_stats.size() > 1 ? qRadiansToDegrees(kInset / radius) : 0;
        // With a radius of 74 the gap is about 1.16 degrees, so a span of 90 is drawn as about
        // 87.7. A tiny share still gets half a degree.
        const qreal drawn = std::max<qreal>(span - 2 * gap, 0.5);
        QPainterPath sector;
        sector.arcMoveTo(outer, start - gap);
        sector.arcTo(outer, start - gap, -drawn);
        sector.arcTo(inner, start - gap - drawn, drawn);
        sector.closeSubpath();
        painter.fillPath(sector, categoryColor(stat.category, m_look));
        start -= span;
    }
}
