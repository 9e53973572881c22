/*
 * Shows the undo history's current notice as a tinted, rounded bar. The buttons call the history
 * directly and change nothing here; the history's noticeChanged signal leads to showNotice(),
 * which reads the text and the undo offer afresh and hides the bar when the text is empty. No copy
 * of the notice's state is kept apart from what the child widgets display.
 */
#include "Vantrello/app/shell/UndoNotice.h"

#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/UndoHistory.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr qreal kRadius = 8;
// The highlight colour, faint enough that text on it keeps the window
// text's contrast in light and dark palettes.
constexpr qreal kFillAlpha = 0.14;
constexpr qreal kEdgeAlpha = 0.45;

} // namespace

UndoNotice::UndoNotice(UndoHistory &history, QWidget *parent)
    : QFrame(parent)
    , m_history(history)
{
    setObjectName(QStringLiteral("undoNotice"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 6, 6, 6);
    layout->setSpacing(8);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("noticeText"));
    // File names are outside text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    m_undo = new QPushButton(QStringLiteral("Undo"), this);
    m_undo->setObjectName(QStringLiteral("noticeUndo"));
    // Return in a list elsewhere never presses it.
    m_undo->setAutoDefault(false);
    layout->addWidget(m_undo);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("noticeClose"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    layout->addWidget(m_close);
    updateIcon();

    connect(m_undo, &QPushButton::clicked, &history, &UndoHistory::undoTrash);
    connect(m_close, &QToolButton::clicked, &history, &UndoHistory::dismissNotice);
    connect(&history, &UndoHistory::noticeChanged, this, &UndoNotice::showNotice);
    // A notice that already stands when the widget is made sent its signal earlier, so it is read
    // once here.
    showNotice();
}

void UndoNotice::showNotice()
{
    m_text->setText(m_history.notice());
    m_undo->setVisible(m_history.noticeOffersUndo());
    setVisible(!m_history.notice().isEmpty());
}

void UndoNotice::updateIcon()
{
    // The symbol is made in a colour taken from the palette at this moment, so changeEvent() has
    // to make it again when the palette changes.
    m_close->setIcon(symbolIcon(QStringLiteral("xmark"), secondaryText(palette())));
}

void UndoNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    QColor edge = fill;
    fill.setAlphaF(kFillAlpha);
    edge.setAlphaF(kEdgeAlpha);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the whole edge
    // inside the widget: at width 200 the path runs from 0.5 to 199.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void UndoNotice::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
}
