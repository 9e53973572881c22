/*
 * Runs a callback at once and after each palette change of a widget, using an event filter owned
 * by that widget.
 */
#include "Vantrello/app/shell/PaletteFollow.h"

#include <QEvent>
#include <QWidget>

namespace {

class PaletteFollower : public QObject
{
public:
    PaletteFollower(QWidget *widget, std::function<void()> apply)
        : QObject(widget), m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
        m_apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::PaletteChange)
            m_apply();
        // False passes the event on, so the widget still handles its own palette change.
        return false;
    }

private:
    std::function<void()> m_apply;
};

} // namespace

void followPalette(QWidget *widget, std::function<void()> apply)
{
    new PaletteFollower(widget, std::move(apply));
}
