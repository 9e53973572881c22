#include "Vantrello/app/shell/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kOutset = 3; // the ring's room outside the control
constexpr qreal kWidth = 2;

} // namespace

FocusRing *FocusRing::attach(QWidget *control)
{
    return new FocusRing(control);
}

FocusRing::FocusRing(QWidget *control)
    : QWidget(control->parentWidget())
    , m_control(control)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    // The ring goes with its control.
    connect(control, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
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
    setGeometry(m_control->geometry().adjusted(-kOutset, -kOutset, kOutset, kOutset));
    setVisible(shown);
    if (shown)
        raise();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kWidth));
    const qreal inset = kWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kOutset + 3, kOutset + 3);
}
