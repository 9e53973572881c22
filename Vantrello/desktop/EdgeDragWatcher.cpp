/*
 * Polls the pointer on a timer and opens the shelf when a file drag reaches the right edge of a
 * screen. The setting decides whether the timer runs; each timeout goes to tick(), which carries
 * the state of the current press from one poll to the next and settles it at the release.
 */
#include "Vantrello/desktop/EdgeDragWatcher.h"

#include "Vantrello/platform/Defaults.h"

namespace {

const QString kShelfEdgeDrag = QStringLiteral("shelfEdgeDrag");

} // namespace

bool isShelfEdgeDragEnabled(const Defaults &defaults)
{
    return defaults.boolValue(kShelfEdgeDrag, true);
}

EdgeDragWatcher::EdgeDragWatcher(Defaults &defaults, Services services, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_services(std::move(services))
{
    m_timer.setInterval(pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &EdgeDragWatcher::tick);
    connect(&defaults, &Defaults::valueChanged, this, [this](const QString &key) {
        if (key == kShelfEdgeDrag)
            followSetting();
    });
    followSetting();
}

void EdgeDragWatcher::followSetting()
{
    // Nothing to poll (no X11): the timer never runs.
    const bool on = isShelfEdgeDragEnabled(m_defaults) && m_services.poll && m_services.poll();
    if (on && !m_timer.isActive()) {
        m_timer.start();
    } else if (!on) {
        m_timer.stop();
        // Forgets the press in progress, so that polling starts afresh when the setting comes back
        // on.
        m_pressed = false;
        m_openedByDrag = false;
    }
}

void EdgeDragWatcher::tick()
{
    const std::optional<PointerState> state = m_services.poll();
    if (!state)
        return;
    if (!state->leftPressed) {
        if (!m_pressed)
            return;
        m_pressed = false;
        // A later press without a new drag shows this same count and is turned away below.
        m_consumedChanges = state->dragChanges;
        if (m_openedByDrag && m_services.shelfEmpty()) {
            QTimer::singleShot(emptyHideDelay, this, [this] {
                if (m_services.shelfEmpty())
                    m_services.hide();
            });
        }
        m_openedByDrag = false;
        return;
    }
    m_pressed = true;
    if (!state->dragOwned || m_consumedChanges == state->dragChanges || !state->carriesFiles)
        return;
    for (const QRect &screen : m_services.screens()) {
        if (!screen.contains(state->position))
            continue;
        // On a screen at x = 0 that is 1920 wide, positions 1916 to 1919 count as the edge.
        if (state->position.x() >= screen.x() + screen.width() - edgeWidth && !m_services.panelVisible()) {
            m_openedByDrag = true;
            m_services.open(screen, state->position.y());
        }
        // The first frame holding the pointer settles the poll, also where frames overlap.
        return;
    }
}
