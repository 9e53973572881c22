#pragma once

#include "Vantrello/app/KeyablePanel.h"

#include <QObject>
#include <QPointer>
#include <QSize>


// Owns the quick-search panel: creates it on the first show(), gives it
// fresh content at every show(), places it on the primary screen and hides
// it when it loses the keyboard. The panel, once made, lives as long as the
// controller. Main thread only.
class QuickSearchController : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize panelSize{700, 470};

    // The process-wide controller, created on first use; never released.
    static QuickSearchController &shared();

    explicit QuickSearchController(QObject *parent = nullptr);
    ~QuickSearchController() override;

    // Null until the first show().
    KeyablePanel *panel() const { return m_panel; }

    // Shows the panel with new content: centred horizontally on the primary
    // screen's available area, its top edge 18 % of that area's height below
    // the area's top (without a screen it keeps its previous place), then
    // raised and given the keyboard.
    void show();
    // Hides the panel when there is one; its content stays until the next show().
    void hidePanel();
    // Hides the panel when it exists and is visible, else show().
    void toggle();

private:
    QPointer<KeyablePanel> m_panel;
};
