/*
 * Builds one row of the tray popup from a FileItem and turns pointer input into opening, revealing
 * or dragging out its file. The constructor makes the texts once, so the relative date is the one
 * at that moment. Press, move and release share m_pressAt, which is set by a left press and
 * cleared when a drag starts or a button is released. Enter and leave go through setHovering,
 * which drives both the reveal button and the fill in paintEvent.
 */
#include "Vantrello/app/desktop/TrayPopupRow.h"

#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/FileDrag.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/RelativeDateFormatter.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kPicture = 34;
} // namespace

QString TrayPopupRow::title(const FileItem &item)
{
    // Cuts the four characters of ".app", so "Editor.app" is shown as "Editor".
    if (item.ext() == QLatin1String("app"))
        return item.name().chopped(4);
    return item.name();
}

QString TrayPopupRow::detailLine(const FileItem &item, const QDateTime &now)
{
    QStringList parts;
    if (item.sourceName())
        parts.append(*item.sourceName());
    parts.append(relativeDateFormatter().localizedString(item.added().value_or(item.modified()), now));
    parts.append(formatByteCount(item.size()));
    return parts.join(QStringLiteral(" · "));
}

TrayPopupRow::TrayPopupRow(const FileItem &item, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_actions(std::move(actions))
{
    setAttribute(Qt::WA_Hover);
    auto *picture = new ThumbnailView(item.path(), kPicture);
    picture->setFixedSize(kPicture, kPicture);

    auto *name = new QLabel(title(item));
    name->setTextFormat(Qt::PlainText);
    auto *detail = new QLabel(detailLine(item, QDateTime::currentDateTimeUtc()));
    detail->setTextFormat(Qt::PlainText);
    setTextTone(detail, TextTone::secondary);
    QFont small = detail->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    detail->setFont(small);
    // Ignored takes the text's width out of the layout's reckoning, so a long file name is cut off
    // instead of widening the row.
    for (QLabel *label : {name, detail})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(name);
    texts->addWidget(detail);

    m_reveal = new QToolButton;
    m_reveal->setAutoRaise(true);
    m_reveal->setIcon(symbolIcon(QStringLiteral("magnifyingglass.circle")));
    m_reveal->setToolTip(QStringLiteral("Show in %1").arg(fileManagerName()));
    m_reveal->hide();
    connect(m_reveal, &QToolButton::clicked, this, [this] { m_actions.reveal(m_item.path()); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);
    row->addWidget(picture);
    row->addLayout(texts, 1);
    row->addWidget(m_reveal);
}

void TrayPopupRow::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_reveal->setVisible(hovering);
    update();
}

void TrayPopupRow::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void TrayPopupRow::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

// QWidget's own handler would ignore the press and pass it to the parent; leaving it out keeps the
// moves and the release coming here.
void TrayPopupRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position().toPoint();
}

void TrayPopupRow::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sideways plus the vertical travel: with a start distance of 10, going 6
    // right and 4 down begins the drag.
    if (!m_pressAt || (event->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared first, so that one press starts one drag at most and a later release doesn't open
    // the file.
    m_pressAt.reset();
    dragFilesOut(this, {m_item.path()});
}

void TrayPopupRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the row cancels the click.
    if (m_pressAt && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_actions.open(m_item.path());
    m_pressAt.reset();
}

void TrayPopupRow::paintEvent(QPaintEvent *)
{
    if (!m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A faint tint of the text color darkens a light theme and lightens a dark one.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.08);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, fill);
}
