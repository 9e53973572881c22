#pragma once

#include <QIcon>

// The program's own icon: "vantrello" from the icon theme once it is
// installed there (the user's theme may draw its own), else the copy built
// into the program, so windows, alerts and the tray show it uninstalled too.
QIcon appIcon();
