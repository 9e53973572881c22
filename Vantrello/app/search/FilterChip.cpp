/*
 * Builds a capsule-shaped widget from a search filter: a symbol and a shortened label in one row,
 * over a rounded background. Both public constructors run the private one first, which makes that
 * row; they then set their own padding and either add a remove button or let mouse events pass
 * through. The fill is picked at construction but its colour is looked up at each paint, so the
 * background takes the palette of that moment.
 */
#include "Vantrello/app/search/FilterChip.h"

#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PaletteFollow.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

// A phrase of 300 characters is cut in the chip but whole in its tooltip; one of 5000 is cut in
// both, so neither has to lay out a pasted page.
constexpr int kLabelShown = 60;
constexpr int kTooltipShown = 1000;

// A symbol as tall as a line of the caption font, so it sits level with the
// label beside it.
int captionIconSize(const QWidget *widget)
{
    return QFontMetrics(scaledFont(widget->font(), captionScale)).height();
}

} // namespace

FilterChip::FilterChip(const SearchFilter &filter, Fill fill, qreal labelScale, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_text(filter.label())
{
    setObjectName(QStringLiteral("filterChip"));
    // Keeps the chip at its size hint, so a wider row does not stretch the capsule.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(4);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("chipSymbol"));
    const int iconSize = captionIconSize(this);
    // The colour is drawn into the pixmap itself, so the symbol must be rendered again when the
    // palette changes; a label cannot recolour it.
    followPalette(icon, [icon, symbol = filter.symbol(), iconSize] {
        icon->setPixmap(symbolIcon(symbol, icon->palette().color(QPalette::WindowText)).pixmap(iconSize, iconSize));
    });
    row->addWidget(icon, 0, Qt::AlignVCenter);
    // A quoted phrase may be a whole pasted page: the chip shows its start.
    m_label = plainLabel(cutForDisplay(filter.label(), kLabelShown), this, QStringLiteral("chipLabel"));
    m_label->setToolTip(cutForDisplay(filter.label(), kTooltipShown));
    m_label->setFont(scaledFont(m_label->font(), labelScale));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
}

FilterChip::FilterChip(const SearchFilter &filter, Look look, std::function<void()> onRemove, QWidget *parent)
    : FilterChip(filter, look == Look::minimal ? Fill::text : Fill::accent, calloutScale, parent)
{
    layout()->setContentsMargins(10, 5, 10, 5);
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("removeFilter"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QStringLiteral("Remove this filter"));
    const int iconSize = captionIconSize(this);
    button->setIconSize(QSize(iconSize, iconSize));
    followPalette(button, [button] {
        button->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), secondaryText(button->palette())));
    });
    // The transparent border holds two pixels of room at all times, so a focus border of that
    // width does not shift the icon.
    button->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 4px; padding: 0; }")
                          + focusBorderRule(QStringLiteral("QToolButton")));
    // An empty onRemove is allowed: calling an empty std::function would throw, so the click then
    // does nothing.
    connect(button, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove)
            onRemove();
    });
    layout()->addWidget(button);
    layout()->setAlignment(button, Qt::AlignVCenter);
    m_remove = button;
}

FilterChip::FilterChip(const SearchFilter &filter, QWidget *parent)
    : FilterChip(filter, Fill::accent, captionScale, parent)
{
    layout()->setContentsMargins(8, 3, 8, 3);
    // A read-only chip inside a list row must not take the row's clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString FilterChip::text() const
{
    return m_text;
}

QAbstractButton *FilterChip::removeButton() const
{
    return m_remove;
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Half a pixel is taken off each side and the radius is half of what is left, which makes the
    // ends half circles: a chip 24 high gives bounds 23 high and a radius of 11.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    fillRounded(painter, bounds, bounds.height() / 2,
                palette().color(m_fill == Fill::text ? QPalette::WindowText : QPalette::Highlight),
                m_fill == Fill::text ? 0.08 : 0.15);
}
