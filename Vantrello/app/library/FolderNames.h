#pragma once

#include <QString>

// How a root folder is named and drawn in the sidebar and the folder browser.
// Both read only HOME and the path. Any thread.

// "My Applications" for the Applications folder of the home folder, else the
// folder's own name ("/" for the file-system root).
QString folderDisplayName(const QString &path);

// The symbol name of a folder, by its last path component (exact case): the
// home folder's named folders get their own symbols, a folder on a removable
// volume (/media, /run/media, /mnt) "externaldrive", any other "folder".
QString folderSymbol(const QString &path);
