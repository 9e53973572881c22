#pragma once

#include <QSize>

class QWidget;

// A window's or sheet's size is a preferred size: on a screen too small for
// it, it takes what the screen has room for, so that its edges and its
// buttons stay in sight. Main thread.

// `preferred`, shrunk to the free area of the screen that `window` opens on
// (its parent's, for a sheet not shown yet), less the window's frame once
// it has one.
QSize sizeOnScreen(const QWidget *window, QSize preferred);

// Gives `window` the size `preferred`, and the smallest size `minimum`
// (when valid), each shrunk to the screen; when it first shows, and its
// frame is known, shrinks them again by the frame, unless its size was
// changed meanwhile.
void fitToScreen(QWidget *window, QSize preferred, QSize minimum = QSize());
