#pragma once

#include <QRect>
#include <QStyledItemDelegate>

#include <functional>

// One parked file of the shelf, as its row of the list shows it (a row of
// ShelfItemsModel, painted by this delegate of ShelfItemsView): its
// thumbnail in a 40 × 36 frame, its name (callout font, elided in the
// middle) over its folder (ShelfItemsModel::FolderRole: small, secondary,
// elided at the head), in a row padded 6 on all sides; behind the row a
// rounded fill while the pointer is over it, and the accent's while it is
// the current row of a focused list; the list shows the remove button
// over the hovered row. Every row has the same size.
// The picture comes from ThumbnailLoader, asked for only when a row is
// painted (so only for rows in sight); until it is in memory the
// placeholder shows. Tooltips give the whole name over the name's line and
// the whole folder over the folder's line. Main thread.
class ShelfItemRow : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The side of the remove button the list shows on the hovered row.
    static constexpr int removeButtonSide = 22;

    // `hovered` tells whether the pointer is over the row of an index.
    explicit ShelfItemRow(std::function<bool(const QModelIndex &)> hovered, QObject *parent = nullptr);

    // Where a row of `row`'s rectangle places the remove button: at its
    // right end, centred in its height.
    static QRect removeButtonRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    struct Lines
    {
        QRect name;
        QRect folder;
    };
    // The two text lines of a row; they give way to the remove button while
    // the pointer is over it.
    static Lines lines(const QRect &row, const QFont &font, bool hovering);

    std::function<bool(const QModelIndex &)> m_hovered;
};
