/*
 * Outlines an item's check box on top of what the style has painted, in the palette's tertiary
 * text tone.
 */
#include "Vantrello/app/shell/CheckBoxOutline.h"

#include "Vantrello/app/shell/TextTones.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

void drawCheckBoxOutline(QPainter *painter, const QRect &box, const QPalette &palette)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(tertiaryText(palette), 1));
    // The half-pixel inset keeps the one-pixel line inside the box: for a width of 16 its centre
    // runs from 0.5 to 15.5, covering 0 to 16.
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
}

void CheckBoxOutlineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // The flags and the box position depend on the index's data, which initStyleOption fills into
    // this copy.
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    if (!(row.features & QStyleOptionViewItem::HasCheckIndicator))
        return;
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    drawCheckBoxOutline(painter, style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &row, option.widget),
                        option.palette);
}
