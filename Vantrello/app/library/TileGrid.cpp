/*
 * Draws and hit-tests a scrolling grid of tiles and turns mouse and key input into calls on the
 * owning collection view, which decides what they do to the selection. Layout is in content
 * coordinates; contentPoint() and viewportRect() convert by the scroll offset, and painting, hit
 * tests and scrolling all rest on the same geometry(). A press records its row and position, and
 * the move and release handlers read these to tell a file drag, a marquee and a click on empty
 * space apart.
 */
#include "Vantrello/app/library/TileGrid.h"

#include "Vantrello/app/library/FileCollectionModel.h"
#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/library/GridTileDelegate.h"
#include "Vantrello/app/library/TileContextMenu.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/FileDrag.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Manhattan distance in pixels: moving 2 across and 1 down is enough to start a marquee.
constexpr int kMarqueeMinimum = 3;

} // namespace

TileGrid::TileGrid(FileCollectionView *owner, AppState &app, QWidget *parent)
    : QAbstractItemView(parent)
    , m_owner(owner)
    , m_app(app)
{
    // Qt's own selection is switched off because the owner keeps it; the mouse handlers below do
    // not call the base class either.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went would change the viewport width, which geometry() lays the tiles
    // out by.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(ScrollPerPixel);
    viewport()->setAttribute(Qt::WA_Hover);
}

GridGeometry TileGrid::geometry() const
{
    // Computed afresh on each call from the current width, tile size and row count, so no cached
    // layout can go stale. Without a model it has zero rows.
    return GridGeometry(viewport()->width(), m_app.tileSize(), model() ? model()->rowCount() : 0);
}

QRect TileGrid::visualRect(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    return viewportRect(geometry().tileFrame(index.row()).toRect());
}

QModelIndex TileGrid::indexAt(const QPoint &point) const
{
    const GridGeometry grid = geometry();
    const QPointF content = contentPoint(point);
    // A half-pixel square stands for the point, since tilesIn() takes an area.
    for (qsizetype row : grid.tilesIn(QRectF(content, QSizeF(0.5, 0.5)))) {
        const QRectF frame = grid.tileFrame(row);
        // The frame may be wider than the tile drawn in it. With a 160 wide frame and a 120 wide
        // tile, points up to 60 from the centre hit, and the outer 20 on either side count as
        // empty space.
        const double drawn = std::min(frame.width(), double(GridTileDelegate::tileSize(
                                                         GridGeometry::drawnSize(m_app.tileSize())).width()));
        if (std::abs(content.x() - frame.center().x()) <= drawn / 2)
            return model()->index(int(row), 0);
    }
    return {};
}

void TileGrid::scrollTo(const QModelIndex &index, ScrollHint)
{
    const QRect rect = visualRect(index);
    if (rect.isEmpty() || viewport()->rect().contains(rect))
        return;
    // Scrolls just far enough to show the tile plus the pad. In a viewport 500 high, a tile whose
    // bottom is at 560 moves the bar by 60 and the pad; setValue() clamps the result to the range.
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(rect.top() < 0 ? bar->value() + rect.top() - int(GridGeometry::pad)
                                 : bar->value() + rect.bottom() - viewport()->height() + int(GridGeometry::pad));
}

int TileGrid::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void TileGrid::updateGeometries()
{
    // The part of the content that does not fit: 1200.4 high in a viewport of 500 gives 1201 - 500
    // = 701. Shorter content goes negative and is held at 0 below.
    const int range = int(std::ceil(geometry().contentHeight())) - viewport()->height();
    verticalScrollBar()->setRange(0, std::max(0, range));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    QAbstractItemView::updateGeometries();
}

void TileGrid::paintEvent(QPaintEvent *event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    const GridGeometry grid = geometry();
    const QRect area = event->rect().translated(0, verticalOffset());
    // The exposed area, moved into content coordinates, picks the rows to paint; `end` is one past
    // the last.
    const auto [first, end] = grid.rangeIn(area.top(), area.bottom());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (qsizetype row = first; row < end; ++row) {
        const QModelIndex index = model()->index(int(row), 0);
        option.rect = viewportRect(grid.tileFrame(row).toRect());
        option.state.setFlag(QStyle::State_MouseOver, row == m_hoverRow);
        option.state.setFlag(QStyle::State_HasFocus, hasFocus() && row == currentIndex().row());
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool TileGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter
        || event->type() == QEvent::HoverLeave) {
        // Leaving the viewport counts as being over no tile (-1). A repaint is asked for only when
        // the row changes, not on every move.
        const QModelIndex index = event->type() == QEvent::HoverLeave
            ? QModelIndex()
            : indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        const int row = index.isValid() ? index.row() : -1;
        if (row != m_hoverRow) {
            m_hoverRow = row;
            viewport()->update();
        }
    }
    return QAbstractItemView::viewportEvent(event);
}

void TileGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = event->position().toPoint();
    // Kept in content coordinates, so the marquee's starting corner stays with the tiles if the
    // grid scrolls during the drag.
    m_pressContent = contentPoint(m_pressPos);
    const QModelIndex index = indexAt(m_pressPos);
    m_pressRow = index.isValid() ? index.row() : -1;
    m_marqueeing = false;
    if (m_pressRow >= 0)
        m_owner->tileClicked(m_pressRow, event->modifiers());
}

void TileGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    const int distance = (pos - m_pressPos).manhattanLength();
    if (m_pressRow >= 0) {
        if (distance >= QApplication::startDragDistance()) {
            // The row is copied and cleared before the drag starts, so one press cannot start a
            // second file drag.
            const int row = m_pressRow;
            m_pressRow = -1;
            dragFilesOut(this, {m_owner->model()->record(row).path()});
        }
        return;
    }
    // Once begun, the marquee goes on even when the pointer returns to within the minimum
    // distance.
    if (m_marqueeing || distance >= kMarqueeMinimum) {
        m_marqueeing = true;
        m_owner->updateMarquee(m_pressContent, contentPoint(pos), event->modifiers());
    }
}

void TileGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A background tap needs both press and release on empty space with no marquee between them.
    if (m_marqueeing)
        m_owner->endMarquee();
    else if (m_pressRow < 0 && !indexAt(event->position().toPoint()).isValid())
        m_owner->backgroundTapped();
    m_marqueeing = false;
    m_pressRow = -1;
}

void TileGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid())
        m_owner->open({m_owner->model()->record(index.row()).path()});
}

void TileGrid::keyPressEvent(QKeyEvent *event)
{
    if (!m_owner->handleKey(event))
        event->ignore();
}

void TileGrid::focusInEvent(QFocusEvent *event)
{
    m_owner->ensureCurrent();
    QAbstractItemView::focusInEvent(event);
    viewport()->update();
}

void TileGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractItemView::focusOutEvent(event);
    viewport()->update();
}

void TileGrid::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const QString path = m_owner->model()->record(index.row()).path();
    m_owner->showContextMenu(TileContextMenu::filesFor(path, m_owner->selection()), event->globalPos());
}

void TileGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    // The layout depends on the width, so the scroll range is worked out again before the repaint.
    updateGeometries();
    viewport()->update();
}
