#pragma once

#include <QObject>

class QWidget;

// The keyboard's ways to a context menu: the Menu key and Shift+F10 open the
// menu of the focused widget as a right click would, at the widget's current
// place rather than where the mouse happens to be. In an item view that
// place is the current item (scrolled into view), so the menu is that
// item's; elsewhere it is the text cursor or the middle of the widget. A
// keyboard menu request that the platform makes itself (some platforms turn
// the Menu key into one) is moved to the current item the same way.
//
// Installed once on the application as an event filter. Main thread.
class ContextMenuKeys : public QObject
{
    Q_OBJECT

public:
    explicit ContextMenuKeys(QObject *parent = nullptr);

    // Filters the application's events from now until it quits (once,
    // however often it is called).
    static void install();

    // Opens the context menu of `widget` as the keyboard does.
    static void request(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
