#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

// The program's symbol names (the names its views ask for, such as "house"
// or "doc.text") stand for icons of the desktop's icon theme. Main thread
// (icons and pixmaps need the GUI thread).
//
// Every symbol name the program uses is a key of one table (in Symbols.cpp);
// each maps to freedesktop icon names, best first. The user's icon theme is
// asked first; KDE's Breeze theme stands in outside a desktop session and for
// names the user's theme lacks (see installIconThemeFallbacks()).

// The freedesktop icon-theme names tried for a symbol, best first; empty for
// a name the table does not know.
QStringList themeIconNames(const QString &symbol);

// Every symbol name of the table.
QStringList knownSymbols();

// The theme icon name that stands for a symbol with the installed themes:
// the first of themeIconNames() that the current theme or its fallbacks
// have; empty when none has any (the symbol is then drawn).
QString resolvedThemeIconName(const QString &symbol);

// The icon of a symbol: the theme icon of resolvedThemeIconName(), else a
// drawn stand-in, so a symbol always shows something. With a valid `tint`
// every pixel of the icon takes that colour (its shape is kept).
QIcon symbolIcon(const QString &symbol, const QColor &tint = QColor());

// A filled circle of the colour, for colour markers such as tags.
QIcon dotIcon(const QColor &color, int diameter = 10);
