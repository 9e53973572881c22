#pragma once

#include <QList>

class QWidget;

// Widgets made after their neighbours join the end of the window's Tab
// chain; these put them back where they read. Main thread.

// The nearest widget before `widget` in the Tab chain that can take the
// focus (Qt orders only those), or `widget` itself when there is none.
QWidget *previousTabStop(QWidget *widget);

// The first control inside `container` that Tab would reach (shown, enabled
// and taking Tab), or null when it holds none.
QWidget *firstTabStopIn(QWidget *container);

// Puts `stops`, in their order, right after `after` in the Tab chain.
void placeTabStopsAfter(QWidget *after, const QList<QWidget *> &stops);
