/*
 * Turns a folder path into a label and a symbol name by comparing text alone, without looking at
 * the disk. Both functions clean the path first, because a trailing slash would leave
 * QFileInfo::fileName() empty.
 */
#include "Vantrello/app/library/FolderNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

QString standardized(const QString &path)
{
    return QDir::cleanPath(path);
}

bool isOnRemovableVolume(const QString &path)
{
    // The closing slash in each prefix keeps "/mntdata" from matching, and also "/mnt" itself.
    for (const char *prefix : {"/media/", "/run/media/", "/mnt/"}) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

} // namespace

QString folderDisplayName(const QString &path)
{
    const QString clean = standardized(path);
    if (clean == QDir::homePath() + QStringLiteral("/Applications"))
        return QStringLiteral("My Applications");
    const QString name = QFileInfo(clean).fileName();
    // Only a path without a last component, such as "/", falls back to the whole path.
    return name.isEmpty() ? clean : name;
}

QString folderSymbol(const QString &path)
{
    static const QHash<QString, QString> byName{
        {QStringLiteral("Desktop"), QStringLiteral("menubar.dock.rectangle")},
        {QStringLiteral("Documents"), QStringLiteral("doc")},
        {QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle")},
        {QStringLiteral("Pictures"), QStringLiteral("photo")},
        {QStringLiteral("Movies"), QStringLiteral("film")},
        // The XDG videos folder stands where other desktops have Movies.
        {QStringLiteral("Videos"), QStringLiteral("film")},
        {QStringLiteral("Music"), QStringLiteral("music.note")},
        {QStringLiteral("Applications"), QStringLiteral("square.grid.3x3")},
    };
    const QString clean = standardized(path);
    const QString symbol = byName.value(QFileInfo(clean).fileName());
    // The name wins over the location: "/media/disk/Music" gets "music.note", not "externaldrive".
    if (!symbol.isEmpty())
        return symbol;
    return isOnRemovableVolume(clean) ? QStringLiteral("externaldrive") : QStringLiteral("folder");
}
