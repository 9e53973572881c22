#pragma once

#include "Vantrello/app/desktop/TrayPopup.h"

class QMenu;

// The tray icon's context menu, which a right click opens (a left click
// opens the popup): "Open Vantrello", "Quick Search", "Shelf" and "Quit",
// running the popup's actions of the same names. The caller owns the menu.
QMenu *makeTrayMenu(const TrayPopup::Actions &actions);
