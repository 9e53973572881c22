#include "Vantrello/app/cleanup/LazyRowList.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {
// Rows kept made above and below the visible part, so that slow scrolling
// meets rows that already exist.
constexpr int overscan = 400;
// Main-thread time one turn of the event loop spends making rows: a row of
// many tiles takes milliseconds, and a list filled all at once (a new
// result, a jump to its end) would otherwise hold the window for tens of
// them. The rest follows in the next turns.
constexpr qint64 makingBudgetMs = 12;
} // namespace

LazyRowList::LazyRowList(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus); // Tab goes through the rows, scrolling each into view
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("lazyRowCanvas"));
    setWidget(m_canvas);
    verticalScrollBar()->setSingleStep(24);
    m_more.setSingleShot(true);
    m_more.setInterval(0);
    connect(&m_more, &QTimer::timeout, this, &LazyRowList::layoutVisibleRows);
}

void LazyRowList::setRows(const QList<int> &heights, RowFactory factory)
{
    // Later: the call may come from a signal of one of the rows.
    for (QWidget *made : std::as_const(m_made)) {
        made->hide();
        made->deleteLater();
    }
    m_made.clear();
    m_heights = heights;
    m_factory = std::move(factory);
    m_tops.resize(m_heights.size());
    int top = 0;
    for (qsizetype row = 0; row < m_heights.size(); ++row) {
        m_tops[row] = top;
        top += m_heights[row];
    }
    m_canvas->resize(viewport()->width(), top);
    layoutVisibleRows();
}

void LazyRowList::appendRows(const QList<int> &heights, RowFactory factory)
{
    m_factory = std::move(factory);
    int top = m_tops.isEmpty() ? 0 : m_tops.last() + m_heights.last();
    for (int height : heights) {
        m_tops.append(top);
        m_heights.append(height);
        top += height;
    }
    m_canvas->resize(viewport()->width(), top);
    layoutVisibleRows();
}

QWidget *LazyRowList::rowWidget(qsizetype row) const
{
    return m_made.value(row);
}

void LazyRowList::scrollToRow(qsizetype row)
{
    if (row < 0 || row >= m_tops.size())
        return;
    verticalScrollBar()->setValue(m_tops[row]);
    layoutVisibleRows();
    if (!m_made.contains(row) && m_factory)
        makeRow(row);
}

void LazyRowList::makeRow(qsizetype row)
{
    QWidget *made = m_factory(row, m_canvas);
    made->setGeometry(0, m_tops[row], viewport()->width(), m_heights[row]);
    made->show();
    m_made.insert(row, made);
}

void LazyRowList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    m_canvas->resize(viewport()->width(), m_canvas->height());
    for (QWidget *made : std::as_const(m_made))
        made->resize(viewport()->width(), made->height());
    layoutVisibleRows();
}

void LazyRowList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    layoutVisibleRows();
}

qsizetype LazyRowList::rowAt(int y) const
{
    const auto found = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    return std::max<qsizetype>(0, (found - m_tops.cbegin()) - 1);
}

void LazyRowList::layoutVisibleRows()
{
    m_more.stop();
    if (m_heights.isEmpty() || !m_factory)
        return;
    const int viewTop = verticalScrollBar()->value();
    const int viewBottom = viewTop + viewport()->height();
    const qsizetype first = rowAt(std::max(0, viewTop - overscan));
    const qsizetype last = rowAt(viewBottom + overscan);
    for (auto it = m_made.begin(); it != m_made.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = m_made.erase(it);
        } else {
            ++it;
        }
    }
    // The rows in view first, top down, then the margin below and the one
    // above; at least one row per turn, so that the list always gets on.
    const qsizetype firstInView = rowAt(std::max(0, viewTop));
    QList<qsizetype> order;
    for (qsizetype row = firstInView; row <= last; ++row)
        order.append(row);
    for (qsizetype row = firstInView - 1; row >= first; --row)
        order.append(row);
    // One budget for the whole turn: a new result lays the rows out, and
    // the page showing them resizes the list, in the same turn.
    if (!m_turnOpen) {
        m_turnOpen = true;
        m_turn.start();
        QTimer::singleShot(0, this, [this] { m_turnOpen = false; });
    }
    bool madeOne = false;
    for (qsizetype row : std::as_const(order)) {
        if (m_made.contains(row))
            continue;
        if (madeOne && m_turn.elapsed() >= makingBudgetMs) {
            m_more.start();
            return;
        }
        makeRow(row);
        madeOne = true;
    }
}
