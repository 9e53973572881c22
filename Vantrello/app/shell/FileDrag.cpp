/*
 * Turns a list of paths into drag data, leaving out those that no longer exist, and runs the drag
 * until the drop ends.
 */
#include "Vantrello/app/shell/FileDrag.h"

#include "Vantrello/platform/Clipboard.h"

#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

#include <algorithm>

std::unique_ptr<QMimeData> fileDragData(const QStringList &paths)
{
    QStringList present;
    std::copy_if(paths.cbegin(), paths.cend(), std::back_inserter(present),
                 [](const QString &path) { return QFileInfo::exists(path); });
    if (present.isEmpty())
        return nullptr;
    return filesMimeData(present);
}

void dragFilesOut(QWidget *source, const QStringList &paths, const QPixmap &pixmap)
{
    std::unique_ptr<QMimeData> data = fileDragData(paths);
    if (!data)
        return;
    // Qt wants the drag on the heap, owned by its source.
    auto *drag = new QDrag(source);
    // The drag takes ownership of the data, so the unique_ptr must let go of it here.
    drag->setMimeData(data.release());
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    // Copying is the only action offered to the drop target.
    drag->exec(Qt::CopyAction);
}
