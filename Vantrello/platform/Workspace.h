#pragma once

#include <QStringList>

// The desktop's file manager and default applications. Main thread; nothing
// is reported when the desktop cannot do what is asked.

// Opens the file with its default application.
void openFile(const QString &path);

// Shows the files selected in the file manager (org.freedesktop.FileManager1
// ShowItems); when no file manager answers, opens the folder of the first
// file instead.
void revealInFileManager(const QStringList &paths);
