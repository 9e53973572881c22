/*
 * Lays out one card's labels, symbol and thumbnails once, in the constructor, from the view's own
 * copy of the card. After that only two flags change: the mouse handlers set hovering and pressed,
 * fill() turns look and hovering into a colour, and paintEvent() draws it behind the child
 * widgets. Texts and symbol tint are never refreshed, so another card or look needs a new view.
 */
#include "Vantrello/app/cleanup/CleanupCardView.h"

#include "Vantrello/app/library/ThumbnailView.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int shownThumbnails = 5;
} // namespace

qint64 CleanupCardView::cardSize(const CleanupCard &card)
{
    qint64 total = 0;
    for (const FileItem &item : card.items)
        total += item.size();
    return total;
}

CleanupCardView::CleanupCardView(const CleanupCard &card, Look look, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
    , m_look(look)
{
    setObjectName(QStringLiteral("cleanupCard"));
    setAccessibleName(card.title);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(270);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    const QColor tint = look == Look::playful ? card.color : palette().color(QPalette::WindowText);
    auto *top = new QHBoxLayout;
    auto *symbol = new QLabel(this);
    symbol->setPixmap(symbolIcon(card.symbol, tint).pixmap(26, 26));
    top->addWidget(symbol);
    top->addStretch(1);
    QLabel *size = plainLabel(formatByteCount(cardSize(card)), this, QStringLiteral("cardSize"));
    scaleFont(size, 1.2, true);
    top->addWidget(size);
    column->addLayout(top);

    QLabel *title = plainLabel(card.title, this, QStringLiteral("cardTitle"));
    scaleFont(title, 1.0, true);
    column->addWidget(title);
    QLabel *detail = plainLabel(card.detail, this, QStringLiteral("cardDetail"));
    detail->setWordWrap(true);
    detail->setFont(scaledFont(detail->font(), calloutScale));
    setTextTone(detail, TextTone::secondary);
    column->addWidget(detail);

    auto *bottom = new QHBoxLayout;
    // The thumbnails overlap by 10 pt, so they are placed by hand: a layout
    // takes a negative spacing for "the style's default".
    const QList<FileItem> first = card.items.first(std::min<qsizetype>(card.items.size(), shownThumbnails));
    auto *stack = new QWidget(this);
    // The first thumbnail takes 34 and each further one adds 24, so five files need 34 + 24 * 4 =
    // 130. The max keeps the width at 34 for a card without files, where the sum would give 10.
    stack->setFixedSize(34 + 24 * std::max<int>(0, int(first.size()) - 1), 34);
    for (qsizetype index = 0; index < first.size(); ++index) {
        auto *thumbnail = new ThumbnailView(first[index].path(), 80, stack);
        thumbnail->setObjectName(QStringLiteral("cardThumbnail"));
        // Steps of 24 under a width of 34 give the overlap; a later sibling lies above an earlier
        // one, so each thumbnail covers the right edge of the one before.
        thumbnail->setGeometry(int(index) * 24, 0, 34, 34);
    }
    bottom->addWidget(stack);
    bottom->addStretch(1);
    QLabel *caption = plainLabel(formatCountOf(card.items.size(), QStringLiteral("item"), CountGrouping::plain)
                                     + QStringLiteral("  Review →"),
                                 this,
                                 QStringLiteral("cardCaption"));
    caption->setFont(scaledFont(caption->font(), captionScale));
    setTextTone(caption, TextTone::secondary);
    bottom->addSpacing(10);
    bottom->addWidget(caption);
    column->addLayout(bottom);
}

// Reads the palette at each call, so in the minimal look the fill follows a palette change at the
// next paint.
QColor CleanupCardView::fill() const
{
    QColor color = m_look == Look::playful ? m_card.color : palette().color(QPalette::WindowText);
    const qreal opacity = m_look == Look::playful ? (m_hovering ? 0.14 : 0.08) : (m_hovering ? 0.07 : 0.04);
    color.setAlphaF(opacity);
    return color;
}

void CleanupCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = fill();
    fillRounded(painter, rect(), 18, color, color.alphaF());
}

void CleanupCardView::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void CleanupCardView::leaveEvent(QEvent *event)
{
    m_hovering = false;
    // Leaving also drops a pending press, so a release that comes later does not count as a click.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

// The base handler is left out on purpose of the press: it would ignore the event, and the release
// would then go to a parent instead of this view.
void CleanupCardView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void CleanupCardView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs the left button both pressed and released on the card; pressing, dragging off
    // and releasing outside does nothing.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Reset before the signal, so no member is touched once the connected slots have run.
    m_pressed = false;
    if (click)
        Q_EMIT clicked();
}
