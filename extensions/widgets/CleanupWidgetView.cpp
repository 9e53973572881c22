/*
 * Builds a fixed column of labels once and afterwards changes only their contents. The constructor
 * lays out the symbol, the big size, its caption and the totals; showEntry then writes the numbers
 * of each new entry into the two one-line labels. Colours are kept apart from the texts in
 * applyColors, which ends construction and runs again on each palette change. A left click
 * released inside the widget emits the clean-up link through linkActivated.
 */
#include "CleanupWidgetView.h"

#include "OneLineLabel.h"
#include "shared/DeepLink.h"

#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

QUrl cleanupLink()
{
    return deepLink(QStringLiteral("cleanup"), QStringList());
}

CleanupWidgetView::CleanupWidgetView(QWidget *parent)
    : WidgetView(WidgetFamily::small, parent)
{
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(4);

    m_symbol = new QLabel(this);
    column->addWidget(m_symbol, 0, Qt::AlignLeft);
    // Takes up the spare height, so the symbol stays at the top and the texts at the bottom.
    column->addStretch(1);

    m_reclaimable = new OneLineLabel(QString(), this);
    QFont big = QApplication::font();
    big.setPixelSize(26);
    big.setBold(true);
    m_reclaimable->setFont(big);
    m_reclaimable->setMinimumScale(0.6);
    column->addWidget(m_reclaimable);

    m_freed = new QLabel(QStringLiteral("could be freed"), this);
    m_freed->setFont(widgetFont(WidgetText::caption));
    column->addWidget(m_freed);

    m_totals = new OneLineLabel(QString(), this);
    m_totals->setFont(widgetFont(WidgetText::caption2));
    column->addWidget(m_totals);
    // Must come after the labels exist, since it writes to three of them.
    applyColors();
}

void CleanupWidgetView::applyColors()
{
    const int side = QFontMetrics(widgetFont(WidgetText::title2)).height();
    m_symbol->setPixmap(
        symbolIcon(QStringLiteral("sparkles"), tintColor(palette())).pixmap(QSize(side, side), devicePixelRatioF()));
    setTextColor(m_freed, secondaryColor(palette()));
    setTextColor(m_totals, secondaryColor(palette()));
}

void CleanupWidgetView::changeEvent(QEvent *event)
{
    WidgetView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void CleanupWidgetView::showEntry(const VantrelloEntry &entry)
{
    const SharedData &data = entry.data;
    m_reclaimable->setText(formatByteCount(data.reclaimable));
    m_totals->setText(QStringLiteral("%1 · %2")
                          .arg(formatCountOf(data.fileCount, QStringLiteral("file")), formatByteCount(data.totalSize)));
}

void CleanupWidgetView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release also arrives here when the pointer was dragged out after the press; the position
    // test turns that into a cancelled click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT linkActivated(cleanupLink());
}
