#pragma once

#include <QString>
#include <QStringList>

// The desktop's file manager, asked over D-Bus (org.freedesktop.FileManager1).
// Each call returns at once; no result is reported. Main thread.

// The desktop's name for its file manager, for texts such as "Show in
// Dolphin": the Name of the desktop entry that opens folders by default
// (inode/directory in the mimeapps.list files), "Files" when none is known.
// Read on first use and kept for the run.
QString fileManagerName();

// The same, read from the desktop's files now.
QString readFileManagerName();

// Opens a file or folder with its default application.
void openWithDesktop(const QString &path);

// Shows the files selected in their folders; falls back to opening the
// parent folder of the first one when no file manager answers.
void showItemsInFileManager(const QStringList &paths);

// Shows the properties of a file or folder (where its permissions can be
// changed); falls back to opening the item itself when no file manager
// answers.
void showItemProperties(const QString &path);
