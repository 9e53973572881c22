#include "Vantrello/platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

bool moveFileToTrash(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Qt makes the home Trash folder but not the data folder above it; when
    // that is missing it finds no Trash and moves the file to "files/" below
    // the working folder instead. The Trash holds the user's deleted files,
    // so only they may read it.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    if (!QFileInfo(trash).isDir()) {
        QDir().mkpath(QFileInfo(trash).absolutePath());
        QDir().mkdir(trash, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!QFileInfo(trash).isDir())
            return false;
    }
    // QFile writes the .trashinfo record with the original path and the
    // deletion date, which is what lets the file manager restore the file.
    return QFile::moveToTrash(path);
}
