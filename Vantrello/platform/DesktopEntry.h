#pragma once

#include <QString>

// One argument of a desktop entry's Exec value, as the desktop-entry rules
// write it: as it is when it holds no reserved character (launchers that
// split the value at spaces without reading quotes, such as xdg-open's
// generic mode, then run it too), else in double quotes with the escapes the
// rules ask for. A "%" is doubled either way, so that it is no field code.
QString desktopEntryExecArgument(const QString &argument);

// Whether `argument` must be quoted on an Exec line.
bool needsExecQuoting(const QString &argument);
