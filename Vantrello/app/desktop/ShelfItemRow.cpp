/*
 * Lays out and paints one row of the shelf's list and answers its tooltips. Painting and tooltips
 * take their text rectangles from the same lines(), so a tooltip's area matches the text drawn.
 * The hover callback decides whether the text gives up room for the remove button, whose place
 * removeButtonRect() works out from the row alone.
 */
#include "Vantrello/app/desktop/ShelfItemRow.h"

#include "Vantrello/app/desktop/ShelfItemsModel.h"
#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kPadding = 6;
constexpr int kSpacing = 10;
constexpr int kLineGap = 1;
constexpr QSize kPicture{40, 36};
// The picture is asked for at twice its frame's width, sharp on dense screens.
constexpr int kPictureSize = 80;

QFont nameFont(const QFont &font)
{
    return scaledFont(font, calloutScale);
}

QFont folderFont(const QFont &font)
{
    return scaledFont(font, captionScale * 0.9);
}

} // namespace

ShelfItemRow::ShelfItemRow(std::function<bool(const QModelIndex &)> hovered, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_hovered(std::move(hovered))
{
}

// QRect::right() is the last pixel inside, hence the + 1. For a row of 200 × 48 at the origin the
// padded inside is 188 × 36 at (6, 6), so the button starts at x = 193 + 1 - 22 = 172 and y = 23 -
// 11 + 1 = 13, with 7 px free above and below it within the padding.
QRect ShelfItemRow::removeButtonRect(const QRect &row)
{
    const QRect inside = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    return QRect(inside.right() + 1 - removeButtonSide, inside.center().y() - removeButtonSide / 2 + 1,
                 removeButtonSide, removeButtonSide);
}

// In a row 200 wide at x = 0 the text starts at 6 + 40 + 10 = 56. It is 138 wide normally and 106
// while hovering, when it ends 10 before the button at 172.
ShelfItemRow::Lines ShelfItemRow::lines(const QRect &row, const QFont &font, bool hovering)
{
    const QRect inside = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int left = inside.left() + kPicture.width() + kSpacing;
    const int right = hovering ? removeButtonRect(row).left() - kSpacing : inside.right() + 1;
    const int nameHeight = QFontMetrics(nameFont(font)).height();
    const int folderHeight = QFontMetrics(folderFont(font)).height();
    const int top = inside.top() + (inside.height() - nameHeight - kLineGap - folderHeight) / 2;
    // A row too narrow for the picture and button would give a zero or negative width, so it stops
    // at 1.
    const int width = std::max(1, right - left);
    return {QRect(left, top, width, nameHeight), QRect(left, top + nameHeight + kLineGap, width, folderHeight)};
}

// The index plays no part, so rows with one font get the same hint, as the list's uniform item
// sizes require. Small fonts give 36 + 12 = 48; taller text raises the row.
QSize ShelfItemRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int text = QFontMetrics(nameFont(option.font)).height() + kLineGap
        + QFontMetrics(folderFont(option.font)).height();
    // The width follows the list's: a row never asks for more.
    return {1, std::max(kPicture.height(), text) + 2 * kPadding};
}

void ShelfItemRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row = option.rect;
    const QPalette &palette = option.palette;
    const bool hovering = m_hovered && m_hovered(index);
    // The view paints its rows with one painter: the font and pen set below must not reach the
    // next row.
    painter->save();
    if (option.state.testFlag(QStyle::State_HasFocus))
        fillRounded(*painter, row, 8, palette.color(QPalette::Highlight), 0.22);
    else if (hovering)
        fillRounded(*painter, row, 8, palette.color(QPalette::WindowText), 0.08);

    const QString path = index.data(ShelfItemsModel::PathRole).toString();
    const QRect inside = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QRect picture(QPoint(inside.left(), inside.center().y() - kPicture.height() / 2 + 1), kPicture);
    ThumbnailView::paintPicture(*painter, picture,
                                ThumbnailLoader::shared().image(path, kPictureSize).value_or(QImage()), palette);

    const Lines text = lines(row, option.font, hovering);
    const QFont name = nameFont(option.font);
    painter->setFont(name);
    painter->setPen(palette.color(QPalette::WindowText));
    painter->drawText(text.name, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(name).elidedText(index.data().toString(), Qt::ElideMiddle, text.name.width()));
    const QFont folder = folderFont(option.font);
    painter->setFont(folder);
    painter->setPen(secondaryText(palette));
    painter->drawText(text.folder, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(folder).elidedText(index.data(ShelfItemsModel::FolderRole).toString(),
                                                      Qt::ElideLeft, text.folder.width()));
    painter->restore();
}

bool ShelfItemRow::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The hover state is passed as in paint(), so the part given up to the remove button belongs
    // to neither line.
    const Lines text = lines(option.rect, option.font, m_hovered && m_hovered(index));
    QString tip;
    QRect area;
    if (text.name.contains(event->pos())) {
        tip = index.data().toString();
        area = text.name;
    } else if (text.folder.contains(event->pos())) {
        tip = index.data(ShelfItemsModel::FolderRole).toString();
        area = text.folder;
    }
    // Over the picture or the padding there is no text: an old tooltip goes away and the event
    // stays unaccepted.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Shown as plain text whatever the name holds: QToolTip would take a
    // name that looks like markup for rich text.
    if (Qt::mightBeRichText(tip))
        tip = Qt::convertFromPlainText(tip, Qt::WhiteSpaceNoWrap);
    QToolTip::showText(event->globalPos(), tip, view->viewport(), area);
    return true;
}
