/*
 * Shows a file collection as table rows and leaves decisions about the files to its owner, the
 * collection view. Keys go to the owner first, and a right click is turned into paths for the
 * owner's menu. Column widths are worked out again when the model resets, changes its layout or
 * gains rows, and when the viewport is resized. Rows are turned into paths through the owner's
 * model, so the table must show that same model for the row numbers to match.
 */
#include "Vantrello/app/library/FileTable.h"

#include "Vantrello/app/library/ColumnFit.h"
#include "Vantrello/app/library/FileCollectionModel.h"
#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/library/TileContextMenu.h"
#include "Vantrello/app/shell/FileDrag.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

FileTable::FileTable(FileCollectionView *owner, QWidget *parent)
    : QTableView(parent)
    , m_owner(owner)
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // The rows arrive in the order the owner put them in, so neither the table nor a click on its
    // header sorts them.
    setSortingEnabled(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setIconSize(QSize(22, 22));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(28);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(40);
}

void FileTable::setModel(QAbstractItemModel *model)
{
    // The base class takes the model first, because the fitting at the end reads it back through
    // model().
    QTableView::setModel(model);
    // The columns follow what they show and the width there is.
    connect(model, &QAbstractItemModel::modelReset, this, &FileTable::fitColumnsToWidth);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FileTable::fitColumnsToWidth);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FileTable::fitColumnsToWidth);
    fitColumnsToWidth();
}

bool FileTable::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        fitColumnsToWidth();
    return QTableView::viewportEvent(event);
}

void FileTable::fitColumnsToWidth()
{
    const QAbstractItemModel *source = model();
    // A resize can arrive before a model is set; there is nothing to measure then.
    if (!source)
        return;
    const QFontMetrics text = fontMetrics();
    const QFontMetrics header = horizontalHeader()->fontMetrics();
    constexpr int kPadding = 18;
    const int sampled = std::min(source->rowCount(), 200);
    QList<ColumnNeed> needs;
    for (int column = 0; column < FileCollectionModel::ColumnCount; ++column) {
        // The header text gets the padding here and again in need.content, the cell texts only
        // there. With a header 40 wide and a widest cell of 70, widest is max(58, 70) = 70 and the
        // column asks for 88.
        int widest = header.horizontalAdvance(source->headerData(column, Qt::Horizontal).toString()) + kPadding;
        for (int row = 0; row < sampled && column != FileCollectionModel::NameColumn; ++row)
            widest = std::max(widest, text.horizontalAdvance(source->index(row, column).data().toString()));
        ColumnNeed need;
        need.content = widest + kPadding;
        switch (column) {
        case FileCollectionModel::NameColumn:
            // The name is not measured: it asks for no width of its own, only for at least 180 and
            // whatever is left over.
            need.content = 0;
            need.minimum = 180;
            need.fills = true;
            break;
        case FileCollectionModel::KindColumn:
        case FileCollectionModel::FromColumn:
            // A long text cannot claim more than 220, and the minimum never exceeds the content: a
            // need of 300 becomes 220 with minimum 80, a need of 60 keeps 60 for both.
            need.content = std::min(need.content, 220);
            need.minimum = std::min(need.content, 80);
            need.droppable = true;
            break;
        default:
            // With the minimum equal to the content, these columns have no room to shrink.
            need.minimum = need.content;
        }
        needs.append(need);
    }
    const QList<int> widths = fitColumns(needs, viewport()->width());
    for (int column = 0; column < widths.size(); ++column) {
        // A width of 0 means the column is left out. It is hidden rather than resized, and shown
        // again once a later fit gives it a width.
        setColumnHidden(column, widths[column] == 0);
        if (widths[column] > 0)
            horizontalHeader()->resizeSection(column, widths[column]);
    }
}

void FileTable::keyPressEvent(QKeyEvent *event)
{
    if (!m_owner->handleKey(event))
        QTableView::keyPressEvent(event);
}

void FileTable::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    QStringList paths;
    // On empty space the list of paths stays empty, and the owner is still asked for a menu.
    if (index.isValid()) {
        const QString path = m_owner->model()->record(index.row()).path();
        paths = TileContextMenu::filesFor(path, m_owner->selection());
    }
    m_owner->showContextMenu(paths, event->globalPos());
}

void FileTable::startDrag(Qt::DropActions)
{
    const QModelIndex index = currentIndex();
    if (index.isValid())
        dragFilesOut(this, {m_owner->model()->record(index.row()).path()});
}
