/*
 * Wraps a list of cards into rows and decides which of them show. place() is the single source of
 * the layout: it works out rectangles, row count and height for a width without moving a widget.
 * heightForWidth(), rowCount() and apply() all read it, so the height reported to a parent layout
 * agrees with what is laid out at that width. apply() runs after construction, a resize or a
 * toggle, and sets geometry and visibility.
 */
#include "Vantrello/app/library/FolderChipFlow.h"

#include "Vantrello/app/library/FolderChip.h"

#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int horizontalMargin = 20;
constexpr int verticalMargin = 2;
constexpr int spacing = 8;

} // namespace

FolderChipFlow::FolderChipFlow(const QList<FolderChip *> &chips, QWidget *parent)
    : QWidget(parent), m_chips(chips)
{
    setObjectName(QStringLiteral("folderChips"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The list keeps bare pointers, so a card must not be deleted while this widget still lays it
    // out. setParent() also hides a card; apply() shows the ones that have a place.
    for (FolderChip *chip : m_chips)
        chip->setParent(this);
    // After the cards, so that Tab reaches it after the last one shown.
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("showAllFolders"));
    m_toggle->setAutoRaise(true);
    m_toggle->setFocusPolicy(Qt::StrongFocus);
    m_toggle->setText(QStringLiteral("Show all"));
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    apply();
}

void FolderChipFlow::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    // The flag must change before apply(), because place() reads it. The signal goes out last, so
    // listeners find the new layout already in place.
    m_expanded = expanded;
    m_toggle->setText(expanded ? QStringLiteral("Show less") : QStringLiteral("Show all"));
    apply();
    updateGeometry();
    Q_EMIT expandedChanged(expanded);
}

int FolderChipFlow::rowCount() const
{
    return place(width()).rows;
}

// The tallest card, hidden ones included, sets the height of every row, as in place(). With cards
// 40 high, three rows give 4 + 120 + 16 = 140, the gaps counting only between rows.
int FolderChipFlow::heightOfRows(int rows) const
{
    int rowHeight = 0;
    for (FolderChip *chip : m_chips)
        rowHeight = std::max(rowHeight, chip->sizeHint().height());
    return 2 * verticalMargin + rows * rowHeight + std::max(0, rows - 1) * spacing;
}

int FolderChipFlow::heightForWidth(int width) const
{
    return place(width).height;
}

QSize FolderChipFlow::sizeHint() const
{
    const int width = 2 * horizontalMargin + 240;
    return {width, heightForWidth(width)};
}

QSize FolderChipFlow::minimumSizeHint() const
{
    return {2 * horizontalMargin + 120, heightOfRows(1)};
}

void FolderChipFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    apply();
}

FolderChipFlow::Placement FolderChipFlow::place(int width) const
{
    Placement placement;
    if (m_chips.isEmpty())
        return placement;
    int rowHeight = 0;
    for (FolderChip *chip : m_chips)
        rowHeight = std::max(rowHeight, chip->sizeHint().height());
    // Keeps at least one point between the margins however narrow the widget gets: a width of 30
    // gives right = 21 and cards at most 1 wide.
    const int right = std::max(width - horizontalMargin, horizontalMargin + 1);
    const auto chipWidth = [&](FolderChip *chip) {
        return std::min(chip->sizeHint().width(), right - horizontalMargin);
    };
    // Every card where it would stand, counting the rows.
    QList<QRect> all;
    int x = horizontalMargin;
    int row = 0;
    for (FolderChip *chip : m_chips) {
        const int w = chipWidth(chip);
        // The first card of a row never wraps, so an overwide card is narrowed instead of leaving
        // an empty row. At width 280, right is 260: cards 100 wide start at 20 and 128, and a
        // third at 236 would end at 336, so it moves down.
        if (x > horizontalMargin && x + w > right) {
            ++row;
            x = horizontalMargin;
        }
        all.append(QRect(x, verticalMargin + row * (rowHeight + spacing), w, rowHeight));
        x += w + spacing;
    }
    placement.rows = row + 1;
    const QSize toggleSize = m_toggle->sizeHint();
    const auto toggleAfter = [&](const QRect &last) {
        // Beside the last card shown when it fits there, else on a row of its own.
        if (last.right() + spacing + toggleSize.width() <= right)
            return QRect(QPoint(last.right() + 1 + spacing, last.center().y() - toggleSize.height() / 2), toggleSize);
        return QRect(QPoint(horizontalMargin, last.bottom() + 1 + spacing), toggleSize);
    };
    if (placement.rows <= collapsedRows) {
        placement.chips = all;
    } else if (m_expanded) {
        placement.chips = all;
        placement.toggle = toggleAfter(all.last());
    } else {
        // The cards of the first three rows, less those at the end of the
        // third that leave the button no room beside them.
        const int lastRowTop = verticalMargin + (collapsedRows - 1) * (rowHeight + spacing);
        for (const QRect &rect : all) {
            if (rect.top() > lastRowTop)
                break;
            placement.chips.append(rect);
        }
        // If every card of the third row has to go, the button follows the second row. With seven
        // cards 100 wide at width 280 and a button 60 wide, the sixth card ends at 227, and 227 +
        // 8 + 60 exceeds 260, so it is dropped and the button stands beside the fifth.
        while (placement.chips.size() > 1 && placement.chips.last().top() == lastRowTop
               && placement.chips.last().right() + spacing + toggleSize.width() > right)
            placement.chips.removeLast();
        placement.toggle = toggleAfter(placement.chips.last());
    }
    int bottom = 0;
    for (const QRect &rect : std::as_const(placement.chips))
        bottom = std::max(bottom, rect.bottom() + 1);
    if (!placement.toggle.isEmpty())
        bottom = std::max(bottom, placement.toggle.bottom() + 1);
    placement.height = bottom + verticalMargin;
    return placement;
}

void FolderChipFlow::apply()
{
    const Placement placement = place(width());
    for (qsizetype index = 0; index < m_chips.size(); ++index) {
        FolderChip *chip = m_chips[index];
        // Matching by index works because place() returns a leading run of the cards, in the same
        // order.
        const bool shown = index < placement.chips.size();
        if (shown)
            chip->setGeometry(placement.chips[index]);
        chip->setVisible(shown);
    }
    m_toggle->setVisible(!placement.toggle.isEmpty());
    if (!placement.toggle.isEmpty())
        m_toggle->setGeometry(placement.toggle);
    // This only asks the parent layout for the new height; a resize that follows comes back
    // through resizeEvent().
    if (height() != placement.height)
        updateGeometry();
}
