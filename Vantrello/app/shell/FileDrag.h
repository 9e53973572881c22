#pragma once

#include <QPixmap>
#include <QStringList>

#include <memory>

class QMimeData;
class QWidget;

// Files dragged out of the program, onto the desktop, the file manager or
// another program. Main thread.

// What a drag of `paths` carries: the files that are still there (one
// removed since it was shown is left out, so a drop never names a missing
// file), as the clipboard offers files; nullptr when none is.
std::unique_ptr<QMimeData> fileDragData(const QStringList &paths);

// Drags `paths` out of `source` as copies, with `pixmap` under the pointer
// when one is given; returns when the drop is over. Starts no drag when none
// of the files is still there.
void dragFilesOut(QWidget *source, const QStringList &paths, const QPixmap &pixmap = {});
