#include "Vantrello/platform/UserFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QStandardPaths::StandardLocation locationOf(UserFolder folder)
{
    switch (folder) {
    case UserFolder::Desktop:
        return QStandardPaths::DesktopLocation;
    case UserFolder::Documents:
        return QStandardPaths::DocumentsLocation;
    case UserFolder::Downloads:
        return QStandardPaths::DownloadLocation;
    case UserFolder::Pictures:
        return QStandardPaths::PicturesLocation;
    case UserFolder::Videos:
        return QStandardPaths::MoviesLocation;
    case UserFolder::Music:
        return QStandardPaths::MusicLocation;
    }
    Q_UNREACHABLE();
}

} // namespace

QString homePath()
{
    // cleanPath drops a trailing "/" everywhere but in "/" itself, which stays
    // a usable path.
    return QDir::cleanPath(QDir::homePath());
}

QString userFolderPath(UserFolder folder)
{
    const QString location = QStandardPaths::writableLocation(locationOf(folder));
    if (location.isEmpty())
        return {};
    const QString path = QDir::cleanPath(location);
    // user-dirs.dirs sets a folder to "$HOME/" to switch it off; taking the
    // home folder for it would make, say, every file in home a download.
    if (path == homePath())
        return {};
    return path;
}
