#pragma once

#include "Vantrello/app/shell/KeyablePanel.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

class Defaults;
class EdgeDragWatcher;
class LibraryStore;
class X11DragProbe;
class QPropertyAnimation;
class QScreen;
class ShelfStore;

// The frame of the shelf panel on a screen whose available area is
// `available` (global coordinates, y downwards): 10 px left of the right
// edge, vertically centred on `y` (the area's middle without one), kept 8 px
// inside the area; when the area is too short the top limit wins.
QRect shelfPanelFrame(const QRect &available, std::optional<int> y);

// Shows and hides the shelf panel: a frameless tool window above the others,
// on every virtual desktop, at the right edge of a screen, fading in and out;
// it never takes the keyboard from the active window. Its content is the
// ShelfView over the shelf and the library. The panel is made on the first
// show() and lives as long as the controller. Main thread only.
class ShelfController : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize panelSize{290, 470};

    // The process-wide controller over ShelfStore::shared() and
    // LibraryStore::shared(), created on first use; never released.
    static ShelfController &shared();

    // Without a shelf or library the panel shows an empty view (tests of
    // the callers that only look at the panel).
    explicit ShelfController(ShelfStore *shelf = nullptr, LibraryStore *store = nullptr,
                             QObject *parent = nullptr);
    ~ShelfController() override;

    // Null until the first show().
    KeyablePanel *panel() const { return m_panel; }

    // Starts dropping shelf entries whose files are gone (they leave the
    // panel once the files were looked at off the main thread), shows the
    // panel at
    // shelfPanelFrame() of `screen`'s available area (the primary screen
    // when null; without any screen it keeps its place), fading in from
    // transparent over 0.18 s; also when it is already visible.
    void show(QScreen *screen = nullptr, std::optional<int> y = std::nullopt);
    // Fades the panel out over 0.15 s, then hides it; nothing when it is
    // absent or hidden.
    void hide();
    // hide() when the panel exists and is visible, else show().
    void toggle();

    // Starts opening the panel when files are dragged to the right edge of
    // a screen (X11 only; follows "shelfEdgeDrag" in `defaults`). Once.
    void watchEdgeDrags(Defaults &defaults);

private:
    void makePanel();

    ShelfStore *m_shelf = nullptr;
    LibraryStore *m_store = nullptr;
    QPointer<KeyablePanel> m_panel;
    QPointer<QPropertyAnimation> m_fade;
    std::unique_ptr<X11DragProbe> m_dragProbe;
    std::unique_ptr<EdgeDragWatcher> m_edgeDrags;
};
