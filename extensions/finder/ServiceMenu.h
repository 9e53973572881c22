#pragma once

#include <QByteArray>
#include <QString>

// The KDE file manager's service menu (a ".desktop" file for
// "kio/servicemenus") with the entries of the selected-items menu, in order,
// each running `helper` with the entry's id and the selected local files.
QByteArray serviceMenu(const QString &helper);

// `text` as one quoted argument of a desktop entry's Exec line, escaped for
// both the Exec quoting and the entry's string escaping.
QString quotedExecArgument(const QString &text);
