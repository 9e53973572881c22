#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class Defaults;

// What one look at the pointer and the drag-and-drop selection gives.
struct PointerState
{
    QPoint position;          // global, in the coordinates of the screen frames
    bool leftPressed = false;
    bool dragOwned = false;   // some window holds the drag-and-drop selection
    quint64 dragChanges = 0;  // times that selection changed hands (grows with every new drag)
    bool carriesFiles = true; // the drag offers files (true when that cannot be told)
};

// Opens the shelf when the user drags files from another program to the
// right edge of a screen. While "shelfEdgeDrag" is on (true when missing or
// not a Boolean) the pointer is polled every 80 ms; with it off, or where
// there is nothing to poll (no X11), no timer runs.
//
// A drag opens the panel at most once per press, only when the selection
// changed hands since the last release (so a plain press after a finished
// drag opens nothing) and only while the panel is hidden. A drag that opened
// an empty shelf and ends without a drop hides it 1.2 s after the release,
// unless files arrived meanwhile. Main thread.
class EdgeDragWatcher : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        // Nothing when the pointer cannot be read.
        std::function<std::optional<PointerState>()> poll;
        // The full frames of the screens, in the system's order.
        std::function<QList<QRect>()> screens;
        std::function<bool()> panelVisible;
        // Show the panel on the screen with that frame, centred on y.
        std::function<void(const QRect &screen, int y)> open;
        std::function<bool()> shelfEmpty;
        std::function<void()> hide;
    };

    static constexpr std::chrono::milliseconds pollInterval{80};
    static constexpr std::chrono::milliseconds emptyHideDelay{1200};
    static constexpr int edgeWidth = 4;

    EdgeDragWatcher(Defaults &defaults, Services services, QObject *parent = nullptr);

    bool watching() const { return m_timer.isActive(); }
    // One poll (the timer's work).
    void tick();

private:
    void followSetting();

    Defaults &m_defaults;
    Services m_services;
    QTimer m_timer;
    bool m_pressed = false;
    bool m_openedByDrag = false;
    std::optional<quint64> m_consumedChanges;
};

// "shelfEdgeDrag": true when missing or not a Boolean.
bool isShelfEdgeDragEnabled(const Defaults &defaults);
