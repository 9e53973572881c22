#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

// The program's symbol names (the names its views ask for, such as "house"
// or "doc.text") stand for icons of the desktop's icon theme. Main thread
// (icons and pixmaps need the GUI thread).

// The freedesktop icon-theme names tried for a symbol, best first; empty for
// a name the table does not know.
QStringList themeIconNames(const QString &symbol);

// The icon of a symbol: the first theme icon the current theme has, else a
// drawn stand-in, so a symbol always shows something. With a valid `tint`
// every pixel of the icon takes that colour (its shape is kept).
QIcon symbolIcon(const QString &symbol, const QColor &tint = QColor());

// A filled circle of the colour, for colour markers such as tags.
QIcon dotIcon(const QColor &color, int diameter = 10);
