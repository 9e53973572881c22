#include "Vantrello/app/shell/FlatProgressBar.h"

#include "Vantrello/app/shell/RoundedFill.h"

#include <QPainter>
#include <QProxyStyle>

#include <algorithm>

namespace {

// As thick as the desktop's own progress bars; a taller widget centres it.
constexpr qreal kThickness = 8;
// The unfilled track: the text colour, faint, reads on light and dark.
constexpr qreal kTrackOpacity = 0.15;
// A busy bar's sliding stretch: its share of the track, and one pass.
constexpr qreal kBusyShare = 0.4;
constexpr qint64 kBusyPass = 1200;

// QProgressBar::setValue repaints at once when the value moved by a chunk
// of the style's groove (and at the ends of the range). The groove is only
// asked for that, as this bar paints itself: an empty one means never but at
// the ends, and every other value is painted through update(), with the rest
// of the window.
class NoSynchronousRepaints : public QProxyStyle
{
public:
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override
    {
        if (element == SE_ProgressBarGroove)
            return {};
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

} // namespace

FlatProgressBar::FlatProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    m_busyFrames.setInterval(33);
    connect(&m_busyFrames, &QTimer::timeout, this, [this] {
        if (isBusy() && isVisible())
            update();
        else
            m_busyFrames.stop();
    });
    // No base style: the proxy follows the application's style.
    auto *style = new NoSynchronousRepaints;
    style->setParent(this);
    setStyle(style);
    connect(this, &QProgressBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void FlatProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal thickness = std::min<qreal>(height(), kThickness);
    const QRectF track(0, (height() - thickness) / 2, width(), thickness);
    const qreal radius = thickness / 2;
    fillRounded(painter, track, radius, palette().color(QPalette::WindowText), kTrackOpacity);

    if (isBusy()) {
        if (!m_busyFrames.isActive()) {
            m_busyClock.start();
            m_busyFrames.start();
        }
        const qreal phase = qreal(m_busyClock.elapsed() % kBusyPass) / kBusyPass;
        const qreal stretch = track.width() * kBusyShare;
        QRectF moving = track;
        moving.setWidth(stretch);
        moving.moveLeft(track.left() - stretch + phase * (track.width() + stretch));
        painter.setClipRect(track);
        fillRounded(painter, moving, radius, palette().color(QPalette::Highlight), 1.0);
        return;
    }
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
