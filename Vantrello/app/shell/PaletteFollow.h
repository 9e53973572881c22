#pragma once

#include <functional>

class QWidget;

// Runs `apply` now, and again each time the palette that `widget` shows
// changes (a look, or the desktop switching between light and dark): for
// colours a widget keeps, such as a symbol drawn once into a picture, rather
// than takes from its palette when painted. `apply` must not set the
// widget's own palette. It goes with the widget. Main thread.
void followPalette(QWidget *widget, std::function<void()> apply);
