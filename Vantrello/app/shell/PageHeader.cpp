/*
 * Lays out a page's title and info line beside an optional widget, and rebuilds the whole info
 * line whenever one of its parts changes. The subtitle, count and size are kept as members, so
 * setSubtitle can go through setCounts with the last known numbers, and both end in infoLine.
 */
#include "Vantrello/app/shell/PageHeader.h"

#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &title, const std::optional<QString> &subtitle, qsizetype count, qint64 size,
                       QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_subtitle(subtitle)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    // Relative to the label's own font: 10 points become 14.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("pageInfo"));
    m_info->setTextFormat(Qt::PlainText);
    setTextTone(m_info, TextTone::secondary);
    // A long subtitle wraps beside the page's controls in a narrow window.
    m_info->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_info);
    // The stretch gives the text column the spare width, which keeps the trailing widget at the
    // far end.
    row->addLayout(column, 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    // Comes last because it writes into m_info, which must exist by now.
    setCounts(count, size);
}

QString PageHeader::infoLine(const std::optional<QString> &subtitle, qsizetype count, qint64 size)
{
    QStringList parts;
    // Only an absent subtitle is skipped; a present but empty one still adds a part and its
    // separator.
    if (subtitle)
        parts.append(*subtitle);
    parts.append(formatCountOf(count, QStringLiteral("file")));
    parts.append(formatByteCount(size));
    return parts.join(QStringLiteral(" · "));
}

void PageHeader::setCounts(qsizetype count, qint64 size)
{
    m_count = count;
    m_size = size;
    m_info->setText(infoLine(m_subtitle, count, size));
}

void PageHeader::setSubtitle(const std::optional<QString> &subtitle)
{
    m_subtitle = subtitle;
    setCounts(m_count, m_size);
}

QString PageHeader::title() const
{
    return m_title->text();
}

QString PageHeader::info() const
{
    return m_info->text();
}
