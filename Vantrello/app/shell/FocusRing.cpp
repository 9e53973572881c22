/*
 * Shows focus with a separate widget laid over or around the frame. An event filter on the control
 * and its frame sends each change of focus, place, size, visibility or parent to follow(), which
 * works out the ring's geometry and visibility afresh from the live widgets. The constructor calls
 * it once too, so the ring starts out right without waiting for an event.
 */
#include "Vantrello/app/shell/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kOutset = 3; // the ring's room outside the frame
constexpr qreal kWidth = 2;

} // namespace

QString focusBorderRule(const QString &type)
{
    return type + QStringLiteral(":focus { border-color: palette(highlight); }");
}

FocusRing *FocusRing::attach(QWidget *control, QWidget *frame, qreal cornerRadius, Side side)
{
    return new FocusRing(control, frame ? frame : control, cornerRadius, side);
}

// A child is clipped to its parent, so a ring that reaches outside the frame has to be the frame's
// sibling.
FocusRing::FocusRing(QWidget *control, QWidget *frame, qreal cornerRadius, Side side)
    : QWidget(side == Side::inside ? frame : frame->parentWidget())
    , m_control(control)
    , m_frame(frame)
    , m_cornerRadius(cornerRadius)
    , m_side(side)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    if (frame != control)
        frame->installEventFilter(this);
    // The ring goes with its control.
    connect(control, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control || watched == m_frame) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow()
{
    const bool shown = m_control->isVisible() && m_control->hasFocus()
        && m_control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (m_side == Side::inside) {
        setGeometry(m_frame->rect());
    } else {
        // A frame put in a layout after the ring was made has moved to another parent.
        if (parentWidget() != m_frame->parentWidget())
            setParent(m_frame->parentWidget());
        // A frame of 100 by 30 gets a ring of 106 by 36, starting 3 further up and left.
        setGeometry(m_frame->geometry().adjusted(-kOutset, -kOutset, kOutset, kOutset));
    }
    // Set after any setParent(), which hides the widget it moves.
    setVisible(shown);
    if (shown)
        raise();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The window's accent: a control may tint its own highlight.
    painter.setPen(QPen(window()->palette().color(QPalette::Highlight), kWidth));
    // The ring's middle line runs parallel to the frame's edge.
    const qreal inset = kWidth / 2;
    // The line's middle lies 2 outside the frame's edge, so a corner radius of 3 becomes 3 + 3 - 1
    // = 5 and the curves stay concentric.
    const qreal radius = m_side == Side::inside ? m_cornerRadius : m_cornerRadius + kOutset - inset;
    // The pen is centred on the path; without the inset, the outer half of the line would be cut
    // off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}
