#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;

// The clipboard contents for files: their URLs as "text/uri-list" (what every
// program reads for dropped or pasted files) and as
// "x-special/gnome-copied-files" with the "copy" operation (what GNOME's file
// manager reads to paste them as copies), one entry per path, in order.
std::unique_ptr<QMimeData> filesMimeData(const QStringList &paths);

// Replace the clipboard contents. Main thread; need a QGuiApplication.
void copyTextToClipboard(const QString &text);
void copyFilesToClipboard(const QStringList &paths);
