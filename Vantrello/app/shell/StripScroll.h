#pragma once

#include <QScrollArea>

// A row of cards or tiles wider than the page, scrolled sideways: by its
// scroll bar, by a sideways swipe, and by the ordinary up-and-down wheel
// (until the row's end, after which the wheel scrolls the page again). The
// edges where more follows fade out, so that a cut tile reads as the start
// of more. Its height is its row's plus the scroll bar's, whether the bar
// shows or not, so nothing moves when the width changes. Main thread.
class StripScroll : public QScrollArea
{
    Q_OBJECT

public:
    explicit StripScroll(QWidget *parent = nullptr);

    // Shows `row` (taking it) and fits the height to it.
    void setRow(QWidget *row);

    // Whether the row goes on past the left or the right edge.
    bool moreBefore() const;
    bool moreAfter() const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class EdgeFade;
    EdgeFade *m_fade = nullptr;
};
