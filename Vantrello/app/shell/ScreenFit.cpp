/*
 * Sizes a window in two passes: at the call, and again at its first show event through an event
 * filter that the window owns. Both passes bound the sizes the same way; the second is skipped if
 * the size has changed since the first.
 */
#include "Vantrello/app/shell/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

void applyFit(QWidget *window, QSize preferred, QSize minimum)
{
    if (minimum.isValid())
        window->setMinimumSize(sizeOnScreen(window, minimum));
    window->resize(sizeOnScreen(window, preferred));
}

// Fits the window again at its first showing, then goes.
class FirstShowFit : public QObject
{
public:
    // Must be built after the first applyFit: m_fitted records the size that pass really left,
    // which the minimum size may have raised.
    FirstShowFit(QWidget *window, QSize preferred, QSize minimum)
        : QObject(window), m_preferred(preferred), m_minimum(minimum), m_fitted(window->size())
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->size() == m_fitted)
                applyFit(window, m_preferred, m_minimum);
            // Deferred, as this object's own filter is still running.
            deleteLater();
            window->removeEventFilter(this);
        }
        return false;
    }

private:
    QSize m_preferred;
    QSize m_minimum;
    QSize m_fitted;
};

} // namespace

QSize sizeOnScreen(const QWidget *window, QSize preferred)
{
    const QWidget *placed = window->parentWidget() && !window->isVisible() ? window->parentWidget()->window() : window;
    const QScreen *screen = placed->screen();
    if (!screen)
        return preferred;
    QSize room = screen->availableGeometry().size();
    if (const QWindow *handle = window->windowHandle())
        room = room.shrunkBy(handle->frameMargins());
    // Each side is bounded alone: 900×700 in a room of 1280×680 gives 900×680.
    return preferred.boundedTo(room);
}

void fitToScreen(QWidget *window, QSize preferred, QSize minimum)
{
    applyFit(window, preferred, minimum);
    new FirstShowFit(window, preferred, minimum);
}
