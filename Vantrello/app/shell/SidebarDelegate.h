#pragma once

#include <QStyledItemDelegate>

// Draws a sidebar row: section headers in a small bold caption, destination
// rows with their trailing badge and, for a root with a folder problem, the
// orange warning symbol after the title. All text is drawn as plain text.
class SidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
