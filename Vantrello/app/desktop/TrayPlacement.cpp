/*
 * Finds the edge the icon's panel lies on, puts the popup against the icon's opposite side, then
 * shifts it into the available area.
 */
#include "Vantrello/app/desktop/TrayPlacement.h"

#include <algorithm>

namespace {

// The order must match the distances in panelEdge(), whose index is cast to an Edge.
enum class Edge { top, bottom, left, right };

// The screen edge whose panel holds the icon.
Edge panelEdge(const QRect &icon, const QRect &screen, const QRect &available)
{
    const QPoint centre = icon.center();
    if (centre.y() < available.top())
        return Edge::top;
    if (centre.y() > available.bottom())
        return Edge::bottom;
    if (centre.x() < available.left())
        return Edge::left;
    if (centre.x() > available.right())
        return Edge::right;
    // On a 1920 × 1080 screen, a centre at (1900, 1060) gives 1060, 19, 1900 and 19; the first
    // minimum wins, so bottom.
    const int distances[] = {centre.y() - screen.top(), screen.bottom() - centre.y(), centre.x() - screen.left(),
                             screen.right() - centre.x()};
    return Edge(std::min_element(std::begin(distances), std::end(distances)) - std::begin(distances));
}

int clampTo(int value, int low, int high)
{
    // A popup larger than the area makes high less than low, which std::clamp forbids; low then
    // wins.
    return std::clamp(value, low, std::max(low, high));
}

} // namespace

QRect trayPopupFrame(const QRect &icon, const QPoint &pointer, const QSize &popup, const QRect &screen,
                     const QRect &available)
{
    const QRect near = icon.isEmpty() ? QRect(pointer, QSize(1, 1)) : icon;
    QRect frame(QPoint(0, 0), popup);
    switch (panelEdge(near, screen, available)) {
    case Edge::top:
        frame.moveTopLeft(QPoint(near.left(), near.bottom() + 1));
        break;
    case Edge::bottom:
        frame.moveBottomLeft(QPoint(near.left(), near.top() - 1));
        break;
    case Edge::left:
        frame.moveTopLeft(QPoint(near.right() + 1, near.top()));
        break;
    case Edge::right:
        frame.moveTopRight(QPoint(near.left() - 1, near.top()));
        break;
    }
    // right() is the last column inside: with columns 0 to 1919 and width 340, left is at most
    // 1580.
    frame.moveLeft(clampTo(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(clampTo(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    return frame;
}
