#pragma once

#include "Vantrello/app/shell/KeyablePanel.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <optional>

class QScreen;

// Shows and hides the shelf panel at the right edge of a screen. The panel
// is made on the first show() and lives as long as the controller; it stays
// empty until the shelf's list arrives with the rest of the desktop
// integration. Main thread only.
class ShelfController : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize panelSize{290, 470};

    // The process-wide controller, created on first use; never released.
    static ShelfController &shared();

    explicit ShelfController(QObject *parent = nullptr);
    ~ShelfController() override;

    // Null until the first show().
    KeyablePanel *panel() const { return m_panel; }

    // Shows the panel against the right edge of `screen`'s available area
    // (the primary screen when null; without any screen it keeps its place),
    // vertically centred on `y` (global coordinates, kept inside the area)
    // or, without `y`, in the area.
    void show(QScreen *screen = nullptr, std::optional<int> y = std::nullopt);
    // Hides the panel; nothing when it is absent or hidden.
    void hide();
    // hide() when the panel exists and is visible, else show() on the
    // primary screen, centred.
    void toggle();

private:
    QPointer<KeyablePanel> m_panel;
};
