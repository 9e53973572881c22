/*
 * Computes tile positions from three numbers fixed at construction, so each query is plain
 * arithmetic on columns, column width and row pitch. rowsIn() turns a vertical band into existing
 * rows, and tilesIn() and rangeIn() build on it. A new width, tile size or count needs a new
 * object.
 */
#include "Vantrello/app/library/GridGeometry.h"

#include <qnamespace.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The sizes the grid draws a tile at. The stored size is used as it is; only
// what is drawn is bounded, so that a damaged setting can neither overflow
// the whole-point rectangles of a tile nor ask the thumbnail loader for a
// picture larger than any screen.
constexpr double kSmallestDrawn = 16;
constexpr double kLargestDrawn = 2048;
constexpr double kDefault = 140;

} // namespace

GridGeometry::GridGeometry(double width, double tileSize, qsizetype count)
    : m_count(std::max<qsizetype>(count, 0))
    , m_finite(std::isfinite(width) && std::isfinite(tileSize))
{
    // The extra spacing stands for the gap the last column lacks. Width 800 and size 140 give 778
    // / 172 = 4.52, so 4 columns, each (768 - 30) / 4 = 184.5 wide.
    const double quotient = (width - 2 * pad + spacing) / (tileSize + 22 + spacing);
    // Checked before the cast, since converting an out-of-range double to int is undefined;
    // otherwise the single default column stays.
    if (std::isfinite(quotient) && quotient >= 1 && quotient < double(std::numeric_limits<int>::max()))
        m_columns = int(quotient);
    m_columnWidth = std::isfinite(width) ? std::max(0.0, (width - 2 * pad - (m_columns - 1) * spacing) / m_columns) : 0;
    m_height = tileHeight(tileSize);
}

int GridGeometry::drawnSize(double tileSize)
{
    // Infinity takes the default too, rather than the upper bound.
    if (!std::isfinite(tileSize))
        return int(kDefault);
    return int(std::lround(std::clamp(tileSize, kSmallestDrawn, kLargestDrawn)));
}

int GridGeometry::tileHeight(double tileSize)
{
    return int(std::lround(0.78 * drawnSize(tileSize))) + 84;
}

// With 4 columns of 184.5 and a pitch of 207, tile 5 is in row 1, column 1, at x = 210.5, y = 223.
// The index is not checked against the count.
QRectF GridGeometry::tileFrame(qsizetype index) const
{
    const qsizetype row = index / m_columns;
    const qsizetype column = index % m_columns;
    return {pad + double(column) * (m_columnWidth + spacing), pad + double(row) * rowPitch(), m_columnWidth,
            m_height};
}

double GridGeometry::contentHeight() const
{
    if (m_count == 0)
        return 2 * pad;
    const qsizetype rows = (m_count - 1) / m_columns + 1;
    // The last row has no gap below it. Ten tiles in 4 columns make 3 rows: 32 + 3 * 207 - 14 =
    // 639.
    return 2 * pad + double(rows) * rowPitch() - rowSpacing;
}

std::optional<std::pair<qsizetype, qsizetype>> GridGeometry::rowsIn(double top, double bottom) const
{
    if (m_count < 1 || !m_finite)
        return std::nullopt;
    // A row here includes the gap beneath it, so a band lying wholly in a gap still yields the row
    // above.
    const double first = std::floor((top - pad) / rowPitch());
    const double last = std::floor((bottom - pad) / rowPitch());
    if (!std::isfinite(first) || !std::isfinite(last))
        return std::nullopt;
    const qsizetype lastRow = (m_count - 1) / m_columns;
    const qsizetype r0 = qsizetype(std::max(0.0, first));
    const qsizetype r1 = qsizetype(std::min(double(lastRow), last));
    // A band above the first row or below the last one ends up here with its bounds crossed.
    if (r1 < r0)
        return std::nullopt;
    return std::pair(r0, r1);
}

QList<qsizetype> GridGeometry::tilesIn(const QRectF &rect) const
{
    QList<qsizetype> hits;
    const auto rows = rowsIn(rect.top(), rect.bottom());
    if (!rows)
        return hits;
    for (qsizetype row = rows->first; row <= rows->second; ++row) {
        for (qsizetype column = 0; column < m_columns; ++column) {
            const qsizetype index = row * m_columns + column;
            if (index >= m_count)
                break;
            // The band's rows are only candidates; this test drops tiles outside the rectangle's
            // width and those merely next to a gap it covers.
            if (tileFrame(index).intersects(rect))
                hits.append(index);
        }
    }
    return hits;
}

std::pair<qsizetype, qsizetype> GridGeometry::rangeIn(double top, double bottom) const
{
    const auto rows = rowsIn(top, bottom);
    if (!rows)
        return {0, 0};
    // The second value is one past the last tile, cut to the count: rows 1 to 2 of ten tiles in 4
    // columns give {4, 10}.
    return {rows->first * m_columns, std::min(m_count, (rows->second + 1) * m_columns)};
}

std::optional<qsizetype> GridGeometry::keyTarget(qsizetype from, int key, int pageRows) const
{
    const qsizetype last = m_count - 1;
    const qsizetype columns = m_columns;
    const qsizetype page = std::max(1, pageRows) * columns;
    const qsizetype lastRowStart = last / columns * columns;
    const bool fresh = from < 0 || from > last;
    // Other keys must leave before the test for a missing start tile, or any key press would jump
    // to the first tile.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
        break;
    default:
        return std::nullopt;
    }
    if (m_count == 0)
        return std::nullopt;
    if (key == Qt::Key_End)
        return last;
    if (fresh || key == Qt::Key_Home)
        return 0;
    switch (key) {
    case Qt::Key_Left:
        return std::max<qsizetype>(0, from - 1);
    case Qt::Key_Right:
        return std::min(last, from + 1);
    case Qt::Key_Up:
        return from >= columns ? from - columns : from;
    case Qt::Key_Down:
        if (from + columns <= last)
            return from + columns;
        // With ten tiles in 4 columns, Down from 6 finds no tile 10 and lands on 9, while 8,
        // already in the last row, stays.
        return from < lastRowStart ? last : from;
    case Qt::Key_PageUp:
        // Less than a page from the top, the move ends in the first row of the same column.
        return from >= page ? from - page : from % columns;
    case Qt::Key_PageDown:
        if (from + page <= last)
            return from + page;
        // Aims at the same column of the last row, or at the last tile if that row is shorter.
        return std::max(from, std::min(last, lastRowStart + from % columns));
    }
    return std::nullopt;
}
