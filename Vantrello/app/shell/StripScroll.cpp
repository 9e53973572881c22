/*
 * Scrolls one row sideways and fades whichever edge hides more of it. The horizontal scroll bar
 * holds the position: the wheel handler only sets its value, and moreBefore() and moreAfter()
 * compare that value with the bar's range. The bar's signals then refit and repaint an overlay,
 * which asks those two methods which edges to fade.
 */
#include "Vantrello/app/shell/StripScroll.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFadeWidth = 36;

} // namespace

// Paints the fades over the visible part of the row; never takes the mouse.
class StripScroll::EdgeFade : public QWidget
{
public:
    // A child of the viewport, not of the row, so the fades stay at the edges while the row moves
    // beneath them.
    EdgeFade(StripScroll *strip) : QWidget(strip->viewport()), m_strip(strip)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor solid = palette().color(QPalette::Window);
        QColor clear = solid;
        clear.setAlpha(0);
        // Runs from clear to solid, so the left fade has `from` greater than `to`. At width 500
        // the right one covers 464 to 500.
        const auto fade = [&](int from, int to) {
            QLinearGradient gradient(from, 0, to, 0);
            gradient.setColorAt(0, clear);
            gradient.setColorAt(1, solid);
            painter.fillRect(QRect(std::min(from, to), 0, kFadeWidth, height()), gradient);
        };
        if (m_strip->moreBefore())
            fade(kFadeWidth, 0);
        if (m_strip->moreAfter())
            fade(width() - kFadeWidth, width());
    }

private:
    StripScroll *m_strip;
};

StripScroll::StripScroll(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus); // Tab goes through the row, scrolling each control into view
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_fade = new EdgeFade(this);
    const auto refresh = [this] {
        m_fade->setGeometry(viewport()->rect());
        m_fade->raise();
        m_fade->update();
    };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_fade, refresh);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, m_fade, refresh);
}

void StripScroll::setRow(QWidget *row)
{
    setWidget(row);
    setFixedHeight(row->sizeHint().height() + horizontalScrollBar()->sizeHint().height() + 2);
    // A row newly parented to the viewport lands above the fade, which would then be hidden.
    m_fade->raise();
}

bool StripScroll::moreBefore() const
{
    return horizontalScrollBar()->value() > horizontalScrollBar()->minimum();
}

bool StripScroll::moreAfter() const
{
    return horizontalScrollBar()->value() < horizontalScrollBar()->maximum();
}

void StripScroll::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = horizontalScrollBar();
    const QPoint angle = event->angleDelta();
    // A sideways swipe scrolls as it is; the up-and-down wheel moves the row
    // a quarter of its width per notch (down is forwards).
    const bool sideways = std::abs(angle.x()) > std::abs(angle.y());
    const int delta = sideways ? angle.x() : angle.y();
    // Multiplying before dividing keeps part-notches: in an 800 pixel viewport a notch of 120
    // moves 200 and a fine step of 15 moves 25. Below 160 pixels a notch moves 40. Pixel deltas
    // are used unscaled.
    const int step = event->pixelDelta().isNull() ? delta * std::max(viewport()->width() / 4, 40) / 120
                                                  : (sideways ? event->pixelDelta().x() : event->pixelDelta().y());
    const int target = std::clamp(bar->value() - step, bar->minimum(), bar->maximum());
    if (delta == 0 || target == bar->value()) {
        // At the row's end (or nothing to scroll): the page scrolls on.
        event->ignore();
        return;
    }
    bar->setValue(target);
    event->accept();
}

void StripScroll::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The viewport can change size while the bar's value and range stay the same, and then no
    // signal refits the fade.
    m_fade->setGeometry(viewport()->rect());
}
