#pragma once

#include <QStyledItemDelegate>

class QPainter;
class QPalette;
class QRect;

// Many dark palettes draw a list's check box in nearly the list's own
// colour: an outline in the tertiary text colour makes the box show, on
// light palettes as on dark. Main thread.

// Draws that outline around the check box drawn at `box`.
void drawCheckBoxOutline(QPainter *painter, const QRect &box, const QPalette &palette);

// A delegate for lists of rows that can be ticked: each row as the style
// draws it, its check box outlined.
class CheckBoxOutlineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
