/*
 * Shows one search result as a thumbnail beside two lines of text and turns mouse input into
 * signals or a file drag. The constructor works out both full texts once; each resize cuts new
 * copies of them to the label widths, so a row that grows shows more text again. Highlighting
 * changes colours alone: the label palettes are set when the flag changes, and the background is
 * painted from the same flag. A left press arms a drag, a long enough move uses it up, and a
 * double click disarms it.
 */
#include "Vantrello/app/search/QuickSearchRow.h"

#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/FileDrag.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/RelativeDateFormatter.h"
#include "Vantrello/platform/Format.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Asked for at twice the frame, so the picture stays sharp on screens with
// two device pixels per point.
constexpr int kThumbnailRequest = QuickSearchRow::thumbnailSize * 2;

QLabel *lineLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // File names are arbitrary text; without this, one that looks like HTML would be shown as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    // One line each: the row's width decides, the text is elided to it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

QuickSearchRow::QuickSearchRow(const FileItem &item, bool highlighted, const QDateTime &now, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_highlighted(highlighted)
    , m_name(displayName(item))
    , m_detail(detailLine(item, now))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(12);
    m_thumbnail = new ThumbnailView(item.path(), kThumbnailRequest, this);
    m_thumbnail->setFixedSize(thumbnailSize, thumbnailSize);
    layout->addWidget(m_thumbnail);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_nameLabel = lineLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("name"));
    m_detailLabel = lineLabel(this);
    m_detailLabel->setObjectName(QStringLiteral("detail"));
    m_detailLabel->setFont(scaledFont(m_detailLabel->font(), captionScale));
    lines->addWidget(m_nameLabel);
    lines->addWidget(m_detailLabel);
    layout->addLayout(lines, 1);

    // The list places its rows by this height, so the row must not grow with its contents.
    setFixedHeight(rowHeight);
    applyColours();
    // Whole until the first resize gives the labels their widths.
    m_nameLabel->setText(m_name);
    m_detailLabel->setText(m_detail);
}

QString QuickSearchRow::displayName(const FileItem &item)
{
    // The extension comes without its dot, so one more character is cut: "Notes.app" loses 3 + 1 =
    // 4 and leaves "Notes".
    if (item.ext() == QLatin1String("app"))
        return item.name().chopped(item.ext().size() + 1);
    return item.name();
}

QString QuickSearchRow::detailLine(const FileItem &item, const QDateTime &now)
{
    QStringList parts;
    // The inner path() drops the file's own name and the outer fileName() keeps the last part of
    // the rest: "/home/docs/a.txt" gives "/home/docs", then "docs".
    QString folder = QFileInfo(QFileInfo(item.path()).path()).fileName();
    // The file system's root has no name of its own.
    parts.append(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (const std::optional<QString> source = item.sourceName())
        parts.append(QStringLiteral("from ") + *source);
    parts.append(formatByteCount(item.size()));
    parts.append(relativeDateFormatter().localizedString(recencyDate(item), now));
    return parts.join(QStringLiteral(" · "));
}

void QuickSearchRow::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    // The labels repaint through their palettes, but the background comes from paintEvent, so the
    // row has to ask for its own repaint too.
    applyColours();
    update();
}

void QuickSearchRow::applyColours()
{
    // Both start again from the row's own palette, so dropping the highlight restores the normal
    // colours.
    QPalette name = palette();
    QPalette detail = palette();
    if (m_highlighted) {
        name.setColor(QPalette::WindowText, Qt::white);
        detail.setColor(QPalette::WindowText, QColor(255, 255, 255, qRound(0.85 * 255)));
    } else {
        detail.setColor(QPalette::WindowText, secondaryText(palette()));
    }
    m_nameLabel->setPalette(name);
    m_detailLabel->setPalette(detail);
}

void QuickSearchRow::elideTexts()
{
    // Cut from the stored text, not from the label's, which may already have been shortened by a
    // narrower width.
    m_nameLabel->setText(
        m_nameLabel->fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(0, m_nameLabel->width())));
    m_detailLabel->setText(
        m_detailLabel->fontMetrics().elidedText(m_detail, Qt::ElideRight, std::max(0, m_detailLabel->width())));
}

void QuickSearchRow::paintEvent(QPaintEvent *)
{
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, palette().color(QPalette::Highlight));
}

void QuickSearchRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout has already given the labels their new widths (it sees the
    // resize before the row does).
    elideTexts();
}

void QuickSearchRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressPosition = event->position().toPoint();
    m_dragArmed = true;
    Q_EMIT pressed(event->modifiers());
}

void QuickSearchRow::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: with a drag distance of 10, a move of 6 across and 5
    // down counts as 11 and starts the drag.
    if (!m_dragArmed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return QWidget::mouseMoveEvent(event);
    // Cleared first, so further moves of the same press do not start a second drag.
    m_dragArmed = false;
    const QImage &thumbnail = m_thumbnail->image();
    dragFilesOut(this, {m_item.path()},
                 QPixmap::fromImage(thumbnail.scaled(thumbnailSize, thumbnailSize, Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation)));
}

void QuickSearchRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // Qt sends the second press of a double click as this event, so the flag is still set from the
    // first press; left set, a small move now would start a drag.
    m_dragArmed = false;
    Q_EMIT doubleClicked(event->modifiers());
}
