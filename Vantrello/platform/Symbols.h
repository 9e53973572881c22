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
// have, its symbolic form ("…-symbolic") before it; outside Breeze, the
// symbolic form of any of them before any plain one. Empty when they have
// none (the built-in drawing is then shown).
QString resolvedThemeIconName(const QString &symbol);

// The resource path of the program's own drawing of a symbol, used when no
// installed theme has one (a system with only the "hicolor" base theme);
// empty for a name without one.
QString builtInSymbolPath(const QString &symbol);

// The icon of a symbol in one colour: the theme icon of
// resolvedThemeIconName(), else the built-in drawing. Drawn when painted,
// in `tint` when valid, else in the application palette's text colour for
// the icon's mode (highlighted text when selected), so that it follows a
// change of palette or icon theme. Null only for a name the table lacks.
QIcon symbolIcon(const QString &symbol, const QColor &tint = QColor());

// A filled circle of the colour, for colour markers such as tags.
QIcon dotIcon(const QColor &color, int diameter = 10);
