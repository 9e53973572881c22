#include "Vantrello/app/desktop/ShelfItemsView.h"

#include "Vantrello/app/desktop/ShelfItemRow.h"
#include "Vantrello/app/desktop/ShelfItemsModel.h"
#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/FileDrag.h"
#include "Vantrello/app/shell/PaletteFollow.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Symbols.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// QListView puts its spacing on every side of a row: rows 4 apart, and 8
// from every edge with the margin.
constexpr int kRowSpacing = 2;
constexpr int kEdge = 8 - kRowSpacing;

} // namespace

ShelfItemsView::ShelfItemsView(ShelfStore &shelf, QWidget *parent)
    : QListView(parent)
    , m_shelf(shelf)
    , m_model(new ShelfItemsModel(shelf, this))
{
    // Made first: laying the list out places it.
    m_remove = new QToolButton(viewport());
    m_remove->setObjectName(QStringLiteral("shelfItemRemove"));
    m_remove->setAutoRaise(true);
    m_remove->setFixedSize(ShelfItemRow::removeButtonSide, ShelfItemRow::removeButtonSide);
    followPalette(m_remove, [remove = m_remove] {
        remove->setIcon(symbolIcon(QStringLiteral("minus.circle.fill"), secondaryText(remove->palette())));
    });
    m_remove->setToolTip(QStringLiteral("Remove from shelf (the file stays where it is)"));
    m_remove->hide();

    setObjectName(QStringLiteral("shelfList"));
    setModel(m_model);
    setItemDelegate(new ShelfItemRow([this](const QModelIndex &index) { return index == m_hovered; }, this));
    // Every row has the same height: laying out thousands of rows is then
    // one cheap pass, and only the rows in sight are ever painted.
    setUniformItemSizes(true);
    setSpacing(kRowSpacing);
    setViewportMargins(kEdge, kEdge, kEdge, kEdge);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One current row for the keyboard; it shows only while the list has
    // the focus (ShelfItemRow).
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Files are dragged out by hand (dragFilesOut) and dropped on the drop
    // area around the list.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // The panel's own background shows through.
    viewport()->setAutoFillBackground(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);

    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_hovered.isValid())
            m_shelf.remove(m_model->path(m_hovered.row()));
    });
    // A row that left takes its button along.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ShelfItemsView::placeRemoveButton);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ShelfItemsView::placeRemoveButton);
    // A picture made on a worker thread replaces the placeholder of a row
    // in sight.
    connect(&ThumbnailLoader::shared(), &ThumbnailLoader::loaded, viewport(), [this] { viewport()->update(); });
}

void ShelfItemsView::setHovered(const QModelIndex &index)
{
    if (index != m_hovered) {
        viewport()->update(visualRect(m_hovered));
        m_hovered = index;
        viewport()->update(visualRect(m_hovered));
    }
    placeRemoveButton();
}

void ShelfItemsView::followPointer()
{
    // Rows that moved under a pointer that stayed put: the row now under it
    // is the hovered one.
    if (viewport()->underMouse())
        setHovered(indexAt(viewport()->mapFromGlobal(QCursor::pos())));
    else
        placeRemoveButton();
}

void ShelfItemsView::placeRemoveButton()
{
    if (!m_hovered.isValid()) {
        m_remove->hide();
        return;
    }
    m_remove->setGeometry(ShelfItemRow::removeButtonRect(visualRect(m_hovered)));
    m_remove->show();
}

void ShelfItemsView::doItemsLayout()
{
    QListView::doItemsLayout();
    followPointer();
}

void ShelfItemsView::updateGeometries()
{
    QListView::updateGeometries();
    placeRemoveButton();
}

void ShelfItemsView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    followPointer();
}

bool ShelfItemsView::viewportEvent(QEvent *event)
{
    // Leaving for the remove button is still being over the row.
    if (event->type() == QEvent::Leave)
        setHovered({});
    return QListView::viewportEvent(event);
}

void ShelfItemsView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Beside the rows the panel's background is held (it moves the panel).
    if (!index.isValid())
        return event->ignore();
    m_pressed = event->button() == Qt::LeftButton ? index : QModelIndex();
    m_pressPosition = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void ShelfItemsView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        setHovered(indexAt(position));
        return;
    }
    if (!m_pressed.isValid())
        return event->ignore();
    if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    const QString path = m_model->path(m_pressed.row());
    m_pressed = QModelIndex();
    dragFilesOut(this, {path});
}

void ShelfItemsView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = QModelIndex();
    if (!indexAt(event->position().toPoint()).isValid())
        return event->ignore();
    QListView::mouseReleaseEvent(event);
}

void ShelfItemsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid())
        return event->ignore();
    m_pressed = QModelIndex();
    openWithDesktop(m_model->path(index.row()));
}

void ShelfItemsView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        openWithDesktop(m_model->path(currentIndex().row()));
        return;
    }
    QListView::keyPressEvent(event);
}

void ShelfItemsView::contextMenuEvent(QContextMenuEvent *event)
{
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = fromKeyboard ? currentIndex() : indexAt(event->pos());
    if (!index.isValid())
        return event->ignore();
    const QString path = m_model->path(index.row());
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Open"), menu, [path] { openWithDesktop(path); });
    menu->addAction(QStringLiteral("Show in %1").arg(fileManagerName()), menu,
                    [path] { showItemsInFileManager({path}); });
    menu->addAction(QStringLiteral("Remove from Shelf"), menu, [this, path] { m_shelf.remove(path); });
    menu->popup(fromKeyboard ? viewport()->mapToGlobal(visualRect(index).center()) : event->globalPos());
}
