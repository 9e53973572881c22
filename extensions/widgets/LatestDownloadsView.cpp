/*
 * Keeps a permanent header at the top of a column and rebuilds everything below it for each entry.
 * showEntry first calls clearContent, then adds either the hint or up to downloadRowLimit rows,
 * whose link signals are passed on as the view's own. m_rows and m_emptyText point at widgets of
 * the current entry only, so pointers handed out by rows() and emptyText() end with the next
 * showEntry.
 */
#include "LatestDownloadsView.h"

#include "DownloadRow.h"

#include "Vantrello/platform/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

int downloadRowLimit(WidgetFamily family)
{
    // Every family but large gets three rows.
    return family == WidgetFamily::large ? 7 : 3;
}

LatestDownloadsView::LatestDownloadsView(WidgetFamily family, QWidget *parent)
    : WidgetView(family, parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(8);
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_symbol = new QLabel(header);
    m_title = new QLabel(QStringLiteral("Latest Downloads"), header);
    m_title->setFont(widgetFont(WidgetText::headline));
    row->addWidget(m_symbol);
    row->addWidget(m_title);
    row->addStretch(1);
    m_column->addWidget(header);
    applyColors();
}

void LatestDownloadsView::applyColors()
{
    const QColor tint = tintColor(palette());
    const int side = QFontMetrics(m_title->font()).height();
    m_symbol->setPixmap(
        symbolIcon(QStringLiteral("arrow.down.circle.fill"), tint).pixmap(QSize(side, side), devicePixelRatioF()));
    setTextColor(m_title, tint);
    // Null during construction and while rows are shown.
    if (m_emptyText)
        setTextColor(m_emptyText, secondaryColor(palette()));
}

void LatestDownloadsView::changeEvent(QEvent *event)
{
    WidgetView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void LatestDownloadsView::clearContent()
{
    // Everything below the header goes.
    while (m_column->count() > 1) {
        // Index 0 is the header. Taking an item moves the later ones up, so the next one is at
        // index 1 again.
        QLayoutItem *item = m_column->takeAt(1);
        // Taking an item out of the layout does not delete its widget, so both are deleted here.
        // For a stretch widget() is null, and deleting that does nothing.
        delete item->widget();
        delete item;
    }
    // The widgets are gone now; a stale m_emptyText would be used by applyColors at the next
    // palette change.
    m_rows.clear();
    m_emptyText = nullptr;
}

void LatestDownloadsView::showEntry(const VantrelloEntry &entry)
{
    clearContent();
    const QList<SharedData::Download> &downloads = entry.data.downloads;
    if (downloads.isEmpty()) {
        m_emptyText = new QLabel(QStringLiteral("Open Vantrello to see your downloads here."), this);
        m_emptyText->setFont(widgetFont(WidgetText::callout));
        m_emptyText->setWordWrap(true);
        setTextColor(m_emptyText, secondaryColor(palette()));
        m_column->addStretch(1);
        m_column->addWidget(m_emptyText);
        m_column->addStretch(1);
        return;
    }
    // Ten downloads give three rows in medium and seven in large; two give two in either.
    const int count = std::min<int>(downloads.size(), downloadRowLimit(family()));
    for (int i = 0; i < count; ++i) {
        // The ages are written against the entry's date, not the time of painting, so they stand
        // still until the next entry.
        auto *row = new DownloadRow(downloads[i], entry.date, this);
        connect(row, &DownloadRow::linkActivated, this, &WidgetView::linkActivated);
        m_column->addWidget(row);
        m_rows.append(row);
    }
    m_column->addStretch(1);
}
