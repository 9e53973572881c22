#pragma once

#include "Vantrello/app/library/GridGeometry.h"

#include <QAbstractItemView>

class AppState;
class FileCollectionView;

// The file collection view's grid: tiles placed by GridGeometry (the same
// arithmetic as the marquee's hit test), only the rows on screen painted;
// the mouse and keys taken over by the collection view's own selection
// rules. A press on a tile selects it and a drag from there carries its
// file out; a drag from empty space draws the marquee. Main thread.
class TileGrid : public QAbstractItemView
{
public:
    TileGrid(FileCollectionView *owner, AppState &app, QWidget *parent);

    GridGeometry geometry() const;

    QPoint contentPoint(const QPoint &viewportPoint) const { return viewportPoint + QPoint(0, verticalOffset()); }
    QRect viewportRect(const QRect &content) const { return content.translated(0, -verticalOffset()); }

    QRect visualRect(const QModelIndex &index) const override;
    // The tile under a point: the drawn tile, centred in its column, not the
    // gap beside it.
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint) override;

protected:
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection &) const override { return {}; }

    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The current tile wears the focus ring while the grid has the focus.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    FileCollectionView *m_owner;
    AppState &m_app;
    QPoint m_pressPos;
    QPoint m_pressContent;
    int m_pressRow = -1;
    int m_hoverRow = -1;
    bool m_marqueeing = false;
};
