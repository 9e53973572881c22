#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the tray popup of `popup` size goes: beside the tray icon at `icon`
// (its place on screen, as the tray tells it), on the side away from the
// panel that holds the icon, and always inside `available` (the screen's
// area without its panels), so that it never covers a panel. The panel's
// side is where the icon lies outside `available`; a panel that reserves no
// room counts as lying along the screen edge nearest to the icon. Trays that
// tell no place give an empty `icon`: the pointer, which has just clicked
// the icon, stands in for it.
QRect trayPopupFrame(const QRect &icon, const QPoint &pointer, const QSize &popup, const QRect &screen,
                     const QRect &available);
