#include "LatestDownloadsView.h"

#include "DownloadRow.h"

#include "Vantrello/platform/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *header(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont font = widgetFont(WidgetText::headline);
    const QColor tint = tintColor(parent->palette());
    auto *symbol = new QLabel(header);
    const int side = QFontMetrics(font).height();
    symbol->setPixmap(symbolIcon(QStringLiteral("arrow.down.circle.fill"), tint)
                          .pixmap(QSize(side, side), parent->devicePixelRatioF()));
    auto *title = new QLabel(QStringLiteral("Latest Downloads"), header);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, tint);
    title->setPalette(palette);
    row->addWidget(symbol);
    row->addWidget(title);
    row->addStretch(1);
    return header;
}

} // namespace

int downloadRowLimit(WidgetFamily family)
{
    return family == WidgetFamily::large ? 7 : 3;
}

LatestDownloadsView::LatestDownloadsView(WidgetFamily family, QWidget *parent)
    : WidgetView(family, parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(8);
    m_column->addWidget(header(this));
}

void LatestDownloadsView::clearContent()
{
    // Everything below the header goes.
    while (m_column->count() > 1) {
        QLayoutItem *item = m_column->takeAt(1);
        delete item->widget();
        delete item;
    }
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
        QPalette palette = m_emptyText->palette();
        palette.setColor(QPalette::WindowText, secondaryColor(this->palette()));
        m_emptyText->setPalette(palette);
        m_column->addStretch(1);
        m_column->addWidget(m_emptyText);
        m_column->addStretch(1);
        return;
    }
    const int count = std::min<int>(downloads.size(), downloadRowLimit(family()));
    for (int i = 0; i < count; ++i) {
        auto *row = new DownloadRow(downloads[i], entry.date, this);
        connect(row, &DownloadRow::linkActivated, this, &WidgetView::linkActivated);
        m_column->addWidget(row);
        m_rows.append(row);
    }
    m_column->addStretch(1);
}
