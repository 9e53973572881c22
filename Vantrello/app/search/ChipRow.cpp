/*
 * Places chips, the "+N more" label and the trailing widgets by hand, without a QLayout. New
 * filters, a new trailing widget, relayout() and a resize all lead to refit(), which drops the old
 * chips, makes new ones until the room runs out, positions everything and then repairs Tab order
 * and focus. m_fittedWidth remembers the width last fitted, so that refit() can skip work already
 * done.
 */
#include "Vantrello/app/search/ChipRow.h"

#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TabChain.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Format.h"

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kSpacing = 6;

QString moreText(qsizetype count)
{
    return QStringLiteral("+") + formatGroupedInteger(count) + QStringLiteral(" more");
}

} // namespace

ChipRow::ChipRow(Maker make, QWidget *parent)
    : QWidget(parent)
    , m_make(std::move(make))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_more = plainLabel(QString(), this, QStringLiteral("moreFilters"));
    setTextTone(m_more, TextTone::secondary);
    m_more->hide();
}

void ChipRow::setFilters(const QList<SearchFilter> &filters)
{
    m_filters = filters;
    // No width equals -1, so refit() runs in full even though the row is as wide as before.
    m_fittedWidth = -1;
    refit();
}

void ChipRow::addTrailing(QWidget *widget)
{
    widget->setParent(this);
    m_trailing.append(widget);
    relayout();
}

void ChipRow::relayout()
{
    m_fittedWidth = -1;
    refit();
}

QSize ChipRow::sizeHint() const
{
    // The label and the trailing widgets count even while hidden, so the row keeps a height
    // without chips and does not jump when one of them appears.
    int height = m_more->sizeHint().height();
    for (const QWidget *widget : m_chips)
        height = std::max(height, widget->sizeHint().height());
    for (const QWidget *widget : m_trailing)
        height = std::max(height, widget->sizeHint().height());
    return {100, height};
}

QSize ChipRow::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void ChipRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refit();
}

void ChipRow::refit()
{
    // updateGeometry() at the end can bring a resize that changes only the height; it stops here
    // instead of making the chips again.
    if (m_fittedWidth == width())
        return;
    m_fittedWidth = width();
    // The chip that holds the keyboard's focus, which its successor takes.
    qsizetype focusedChip = -1;
    // Looked up before the chips are hidden, because hiding a focused widget takes the focus away
    // from it.
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        if (m_chips[i]->isAncestorOf(QApplication::focusWidget()))
            focusedChip = i;
    }
    for (QWidget *chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();

    int trailingWidth = 0;
    for (const QWidget *widget : std::as_const(m_trailing)) {
        if (!widget->isHidden())
            trailingWidth += kSpacing + widget->sizeHint().width();
    }
    const QFontMetrics metrics(m_more->font());
    const int room = width() - trailingWidth;
    int x = 0;
    for (qsizetype i = 0; i < m_filters.size(); ++i) {
        QWidget *chip = m_make(m_filters[i], this);
        const int chipWidth = chip->sizeHint().width();
        const qsizetype rest = m_filters.size() - i - 1;
        // Room for the label that would be needed if this chip were the last to fit. With 200 of
        // room, chips 80 wide and a label text 50 wide, the reserve is 6 + 50 + 4 = 60. The first
        // of three chips needs 140 and fits; the second needs 86 + 80 + 60 = 226 and is dropped,
        // leaving one chip and "+2 more". The last filter needs no reserve.
        const int reserve = rest > 0 ? kSpacing + metrics.horizontalAdvance(moreText(rest)) + 4 : 0;
        if (x + chipWidth + reserve > room) {
            delete chip;
            break;
        }
        m_chips.append(chip);
        x += chipWidth + kSpacing;
    }

    // Taken only now, since sizeHint() measures the new chips.
    const int height = sizeHint().height();
    x = 0;
    for (QWidget *chip : std::as_const(m_chips)) {
        const QSize size = chip->sizeHint();
        chip->setGeometry(x, (height - size.height()) / 2, size.width(), size.height());
        // A child made after its parent is already visible stays hidden until it is shown.
        chip->show();
        x += size.width() + kSpacing;
    }
    const qsizetype hidden = m_filters.size() - m_chips.size();
    m_more->setVisible(hidden > 0);
    if (hidden > 0) {
        m_more->setText(moreText(hidden));
        const QSize size = m_more->sizeHint();
        m_more->setGeometry(x, (height - size.height()) / 2, size.width(), size.height());
        x += size.width() + kSpacing;
    }
    for (QWidget *widget : std::as_const(m_trailing)) {
        if (widget->isHidden())
            continue;
        const QSize size = widget->sizeHint();
        widget->setGeometry(x, (height - size.height()) / 2, size.width(), size.height());
        x += size.width() + kSpacing;
    }
    orderTabStops(focusedChip);
    updateGeometry();
}

void ChipRow::orderTabStops(qsizetype focusedChip)
{
    // New chips join the end of the window's Tab chain; they belong before
    // the trailing widgets, in the row's order.
    QList<QWidget *> stops;
    for (QWidget *chip : std::as_const(m_chips)) {
        for (QWidget *child : chip->findChildren<QWidget *>()) {
            if (child->focusPolicy() & Qt::TabFocus)
                stops.append(child);
        }
    }
    if (!m_trailing.isEmpty() && !stops.isEmpty()) {
        QWidget *before = previousTabStop(m_trailing.first());
        // Steps back over the chips' own controls, since a stop that is about to be moved cannot
        // mark the place to put them.
        while (stops.contains(before))
            before = previousTabStop(before);
        placeTabStopsAfter(before, stops);
    }
    if (focusedChip < 0)
        return;
    // The same place in the row, else what follows the chips.
    QWidget *again = nullptr;
    // If chip 1 of three had the focus and its filter went, the new chip 1 takes it. If it was the
    // last chip, the index is past the end and the first visible trailing widget that accepts Tab
    // takes it.
    if (focusedChip < m_chips.size()) {
        const QList<QWidget *> children = m_chips[focusedChip]->findChildren<QWidget *>();
        for (QWidget *child : children) {
            if (!again && (child->focusPolicy() & Qt::TabFocus))
                again = child;
        }
    }
    for (QWidget *widget : std::as_const(m_trailing)) {
        if (!again && !widget->isHidden() && (widget->focusPolicy() & Qt::TabFocus))
            again = widget;
    }
    if (again)
        again->setFocus(Qt::OtherFocusReason);
}
