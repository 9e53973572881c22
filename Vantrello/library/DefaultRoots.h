#pragma once

#include <QStringList>

// The folders the library covers when the user chose none: the Desktop,
// Documents, Downloads, Pictures, Videos and Music user folders, then
// ~/Applications and /Applications — those that exist now, in that order.
QStringList defaultRoots();
