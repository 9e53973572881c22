#pragma once

#include <QList>
#include <QRectF>

#include <optional>

// Where the file grid puts its tiles, worked out from the grid's width, the
// tile size and the number of tiles alone (never measured from widgets), so
// that drawing, clicks and the marquee agree at every width:
//
//   columns = max(1, ⌊(width − 2·pad + spacing) ÷ (tileSize + 22 + spacing)⌋)
//   column width w = (width − 2·pad − (columns − 1)·spacing) ÷ columns
//   tile height h = round(0.78·tileSize) + 84
//   tile i at x = pad + (i mod columns)·(w + spacing),
//             y = pad + (i div columns)·(h + rowSpacing)
//
// with spacing 10, rowSpacing 14 and pad 16. A width or tile size that is
// not a finite number gives one column and no hits. Coordinates are those
// of the grid's contents (the top of the first row of tiles is at pad).
class GridGeometry
{
public:
    static constexpr double spacing = 10;
    static constexpr double rowSpacing = 14;
    static constexpr double pad = 16;

    GridGeometry(double width, double tileSize, qsizetype count);

    // The thumbnail edge a tile is drawn at, in whole points: the size itself
    // (500 draws at 500), kept between 16 and 2048 points so that no setting
    // overflows what a tile is drawn with (140 for a size that is no number).
    static int drawnSize(double tileSize);
    // round(0.78·size) + 84 for the drawn size.
    static int tileHeight(double tileSize);

    int columns() const { return m_columns; }
    double columnWidth() const { return m_columnWidth; }
    double rowPitch() const { return m_height + rowSpacing; }
    // The frame of tile `index` (its column's width, the tile height).
    QRectF tileFrame(qsizetype index) const;
    // The height of all rows with the padding above and below.
    double contentHeight() const;
    // The tiles whose frames intersect `rect`, looking only at the rows it spans.
    QList<qsizetype> tilesIn(const QRectF &rect) const;
    // The tiles of the rows that a band of the contents spans (for drawing).
    std::pair<qsizetype, qsizetype> rangeIn(double top, double bottom) const;
    // The tile the keyboard moves to from tile `from` (-1 or out of range:
    // none yet, and any moving key starts at the first tile; End at the
    // last) on an arrow key, Home, End, Page Up or Page Down, `pageRows` rows
    // a page. Up and Down keep the column, and stay put in the first and
    // last row, except that Down onto a shorter last row lands on its last
    // tile; Left and Right go on across rows. Nothing for other keys or
    // without tiles.
    std::optional<qsizetype> keyTarget(qsizetype from, int key, int pageRows) const;

private:
    std::optional<std::pair<qsizetype, qsizetype>> rowsIn(double top, double bottom) const;

    qsizetype m_count;
    bool m_finite;
    int m_columns = 1;
    double m_columnWidth = 0;
    double m_height = 0;
};
