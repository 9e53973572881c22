#pragma once

#include "Vantrello/app/shell/KeyablePanel.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class AppState;
class LibraryStore;

// Owns the quick-search panel: creates it on the first show(), gives it a
// new QuickSearchView at every show(), places it on the primary screen and
// hides it when it loses the keyboard. The panel, once made, lives as long
// as the controller. Main thread only.
class QuickSearchController : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize panelSize{700, 470};

    // The process-wide controller, created on first use; never released.
    static QuickSearchController &shared();

    // Over LibraryStore::shared() and AppState::shared(), taken at the first show().
    explicit QuickSearchController(QObject *parent = nullptr);
    // Over the given store and state, which must outlive the controller.
    QuickSearchController(LibraryStore &store, AppState &app, QObject *parent = nullptr);
    ~QuickSearchController() override;

    // Null until the first show().
    KeyablePanel *panel() const { return m_panel; }

    // What tells whether windows are composited (windowsAreComposited()
    // unless set). Composited, the panel's corners are translucent;
    // otherwise they would show black, and the panel is masked to its
    // rounded shape instead. Asked at every show(), since a compositing
    // manager may start or stop while the program runs.
    void setCompositedProbe(std::function<bool()> probe) { m_composited = std::move(probe); }

    // Shows the panel with a new view (empty field, recent files, the field
    // focused): centred horizontally on the primary screen's available area,
    // its top edge 18 % of that area's height below the area's top (without
    // a screen it keeps its previous place), then raised and given the
    // keyboard.
    void show();
    // Hides the panel when there is one; its content stays until the next show().
    void hidePanel();
    // Hides the panel when it exists and is visible, else show().
    void toggle();

private:
    LibraryStore *m_store = nullptr;
    AppState *m_app = nullptr;
    void shapePanel();

    QPointer<KeyablePanel> m_panel;
    std::function<bool()> m_composited;
};
