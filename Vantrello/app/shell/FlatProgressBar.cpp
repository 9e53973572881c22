#include "Vantrello/app/shell/FlatProgressBar.h"

#include "Vantrello/app/shell/RoundedFill.h"

#include <QPainter>

#include <algorithm>

namespace {

// As thick as the desktop's own progress bars; a taller widget centres it.
constexpr qreal kThickness = 8;
// The unfilled track: the text colour, faint, reads on light and dark.
constexpr qreal kTrackOpacity = 0.15;

} // namespace

FlatProgressBar::FlatProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
}

void FlatProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal thickness = std::min<qreal>(height(), kThickness);
    const QRectF track(0, (height() - thickness) / 2, width(), thickness);
    const qreal radius = thickness / 2;
    fillRounded(painter, track, radius, palette().color(QPalette::WindowText), kTrackOpacity);

    const qint64 steps = qint64(maximum()) - minimum();
    if (steps <= 0)
        return;
    // Before the first value (and after reset()) the value lies below the range.
    const double done = std::clamp(double(qint64(value()) - minimum()) / double(steps), 0.0, 1.0);
    if (done <= 0)
        return;
    QRectF filled = track;
    // Never narrower than its rounded ends.
    filled.setWidth(std::max(track.width() * done, std::min(thickness, track.width())));
    if ((layoutDirection() == Qt::RightToLeft) != invertedAppearance())
        filled.moveRight(track.right());
    fillRounded(painter, filled, radius, palette().color(QPalette::Highlight), 1.0);
}
