#pragma once

#include <QByteArray>
#include <QString>

// The KDE file manager's service menu (a ".desktop" file for
// "kio/servicemenus") with the entries of the selected-items menu, in order
// (also by their action ids, which the file manager sorts them by), each
// running `helper` with the entry's id and the selected local files.
QByteArray serviceMenu(const QString &helper);

