/*
 * Draws the badge by hand and sizes it from the same font it paints with: badgeFont() serves both
 * sizeHint() and paintEvent(), so text and capsule stay matched.
 */
#include "Vantrello/app/cleanup/KeepBadge.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
const QString keepText = QStringLiteral("KEEP");
} // namespace

KeepBadge::KeepBadge(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("keepBadge"));
    setAccessibleName(keepText);
    // Clicks on the badge go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

QFont KeepBadge::badgeFont() const
{
    QFont font = this->font();
    font.setPointSizeF(9 * 0.75 * 1.33);
    font.setWeight(QFont::Black);
    return font;
}

QSize KeepBadge::sizeHint() const
{
    const QFontMetrics metrics(badgeFont());
    // The text is centred, so this leaves 5 on either side and 2 above and below.
    return {metrics.horizontalAdvance(keepText) + 10, metrics.height() + 4};
}

void KeepBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(52, 199, 89));
    // Half the height as radius makes the ends full half circles.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);
    painter.setPen(Qt::white);
    painter.setFont(badgeFont());
    painter.drawText(rect(), Qt::AlignCenter, keepText);
}
