/*
 * Paints top-level rows as captions without the style's help, and the rows below them in layers:
 * the style draws the item without its text, then the title, warning symbol and badge go on top.
 * Widths for the badge and symbol are set aside first, and the title is elided to what remains.
 */
#include "Vantrello/app/shell/SidebarDelegate.h"

#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/SidebarModel.h"
#include "Vantrello/platform/Symbols.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int badgePadding = 8;
constexpr int warningSize = 12;

bool isHeader(const QModelIndex &index)
{
    return !index.parent().isValid();
}

} // namespace

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);

    if (isHeader(index)) {
        painter->save();
        QFont font = scaledFont(opt.font, captionScale);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(opt.palette.color(QPalette::Disabled, QPalette::Text));
        painter->drawText(opt.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
        painter->restore();
        return;
    }

    const QString badge = index.data(SidebarModel::BadgeRole).toString();
    const bool hasProblem = !index.data(SidebarModel::ProblemRole).toString().isEmpty();
    // A badge text 20 pixels wide reserves 36, and a problem 16 more, so the title then ends 52
    // pixels before the row's right edge.
    const int badgeWidth = badge.isEmpty() ? 0 : opt.fontMetrics.horizontalAdvance(badge) + 2 * badgePadding;
    const int warningWidth = hasProblem ? warningSize + 4 : 0;

    // The title gives way to the badge and the warning symbol.
    QStyleOptionViewItem titleOption = opt;
    // Without text the style still draws the background, selection and icon, but no title of its
    // own under the one drawn below.
    titleOption.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &titleOption, painter, opt.widget);

    // Measured with opt, which still holds the text, rather than with the emptied titleOption.
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    textRect.setRight(opt.rect.right() - badgeWidth - warningWidth);
    const QString title = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
    const QPalette::ColorRole textRole =
        opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;

    painter->save();
    painter->setPen(opt.palette.color(textRole));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (hasProblem) {
        // Follows the title as elided; the 4 pixel gap and 12 pixel symbol exactly fill the
        // reserved 16, so even the longest title keeps it off the badge.
        const int x = textRect.left() + opt.fontMetrics.horizontalAdvance(title) + 4;
        const QRect warningRect(x, opt.rect.center().y() - warningSize / 2, warningSize, warningSize);
        symbolIcon(QStringLiteral("exclamationmark.triangle.fill"), QColor(255, 149, 0)).paint(painter, warningRect);
    }
    if (!badge.isEmpty()) {
        // The disabled shade of the title's own role, so the badge also switches colour when the
        // row is selected.
        painter->setPen(opt.palette.color(QPalette::Disabled, textRole));
        const QRect badgeRect(opt.rect.right() - badgeWidth, opt.rect.top(), badgeWidth, opt.rect.height());
        painter->drawText(badgeRect, Qt::AlignCenter | Qt::TextSingleLine, badge);
    }
    painter->restore();
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), isHeader(index) ? 26 : 24));
    return size;
}
