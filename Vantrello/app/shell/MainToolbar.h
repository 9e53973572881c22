#pragma once

#include <QToolBar>

class AppState;
class QAction;
class QActionGroup;
class QToolButton;

// The main window's toolbar: the application icon, then the view picker
// (grid or list), the "Sort By" menu, the look switch and the inspector
// toggle, all bound to AppState. The key combinations in the tool tips
// belong to the menu commands; the toolbar has no shortcuts of its own.
// Main thread; the state must outlive it.
class MainToolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit MainToolbar(AppState &app, QWidget *parent = nullptr);

    QToolButton *sortButton() const { return m_sortButton; }

private:
    void updateViewMode();
    void updateSort();
    void updateLook();

    AppState &m_app;
    QAction *m_grid = nullptr;
    QAction *m_list = nullptr;
    QToolButton *m_sortButton = nullptr;
    QActionGroup *m_sortGroup = nullptr;
    QAction *m_look = nullptr;
    QAction *m_inspector = nullptr;
};
