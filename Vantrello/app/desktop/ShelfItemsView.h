#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QPoint>

class QToolButton;
class ShelfItemsModel;
class ShelfStore;

// The parked files of the shelf panel: a list over ShelfItemsModel painted
// by ShelfItemRow, rows of one height 4 apart, 8 inside the edges.
// While the pointer is over a row a remove button shows at its right end
// ("shelfItemRemove"). A double click or Return opens the file; dragging a
// row carries the file out as text/uri-list; the context menu (also from
// the keyboard, for the current row) offers "Open", "Show in <file manager>" and
// "Remove from Shelf". The files themselves are never moved, changed or
// deleted. A press beside the rows is left to the widgets around the list
// (the panel is moved by its background); drops are left to them too.
// Main thread.
class ShelfItemsView : public QListView
{
    Q_OBJECT

public:
    explicit ShelfItemsView(ShelfStore &shelf, QWidget *parent = nullptr);

    ShelfItemsModel *itemsModel() const { return m_model; }
    // The row under the pointer; invalid when there is none.
    QModelIndex hoveredIndex() const { return m_hovered; }

    void doItemsLayout() override;

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void setHovered(const QModelIndex &index);
    void followPointer();
    void placeRemoveButton();

    ShelfStore &m_shelf;
    ShelfItemsModel *m_model = nullptr;
    QToolButton *m_remove = nullptr;
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_pressed; // armed for a drag out
    QPoint m_pressPosition;
};
