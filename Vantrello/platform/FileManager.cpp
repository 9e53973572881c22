/*
 * Asks the desktop's file manager over the session bus to show items or their properties, and
 * opens a folder or the item through QDesktopServices when the request cannot be sent. Separately,
 * it works out the file manager's display name from plain files: the mimeapps.list files, in order
 * of precedence, give the ids of folder handlers, the first id with an installed desktop entry
 * decides, and that entry's Name is used. The name lookup does not touch the bus, so it works
 * without a session bus.
 */
#include "Vantrello/platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

// Sends the call without waiting for it: a file manager that is slow to
// start must not freeze the window. False when none is registered or
// activatable, so the caller can fall back.
bool callFileManager(const QString &method, const QStringList &paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *busInterface = bus.interface();
    if (!busInterface)
        return false;
    // Either is enough: the bus starts an activatable service when the message reaches it.
    const bool registered = busInterface->isServiceRegistered(kService).value();
    const bool activatable = busInterface->activatableServiceNames().value().contains(kService);
    if (!registered && !activatable)
        return false;
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QDBusMessage message = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                          kService, method);
    // The second argument is the interface's startup id; none is passed.
    message << uris << QString();
    // True means only that the message was queued; an error the file manager replies with later
    // does not lead to the fallback.
    return bus.send(message);
}

// Lines of one group of a desktop entry or mimeapps.list file, as key →
// value; entries and lists are small, so a file over 1 MB counts as absent.
QHash<QString, QString> readGroup(const QString &path, const QString &group)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return values;
    bool inGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == u'[' + group + u']';
        } else if (inGroup && !line.startsWith(u'#')) {
            const qsizetype equals = line.indexOf(u'=');
            // The first of several equal keys wins. The split is at the first "=", so a value may
            // contain more of them. A translated key such as "Name[de]" stays a key of its own and
            // never replaces "Name".
            if (equals > 0 && !values.contains(line.left(equals).trimmed()))
                values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return values;
}

// The user's folder comes first, so its files take precedence over the system's. With both data
// variables unset and the home folder /home/u, the result is /home/u/.local/share,
// /usr/local/share, /usr/share.
QStringList searchFolders(const char *homeVariable, const QString &homeDefault, const char *systemVariable,
                          const QString &systemDefault)
{
    QString home = qEnvironmentVariable(homeVariable);
    if (home.isEmpty())
        home = QDir::homePath() + homeDefault;
    QString system = qEnvironmentVariable(systemVariable);
    if (system.isEmpty())
        system = systemDefault;
    return QStringList{home} + system.split(u':', Qt::SkipEmptyParts);
}

// The installed desktop entry of an id: "a-b.desktop" may also be "a/b.desktop".
QString findDesktopEntry(const QStringList &dataFolders, const QString &id)
{
    // Ids come from text files; these checks keep the lookup below the applications folders.
    if (id.isEmpty() || id.contains(QLatin1String("..")) || id.startsWith(u'/'))
        return {};
    for (const QString &folder : dataFolders) {
        for (QString candidate = id;;) {
            const QString path = folder + QStringLiteral("/applications/") + candidate;
            if (QFileInfo(path).isFile())
                return path;
            const qsizetype dash = candidate.indexOf(u'-');
            if (dash < 0)
                break;
            // One more dash, from the left, becomes a folder separator in each round:
            // "a-b-c.desktop" is tried as such, then as "a/b-c.desktop", then as "a/b/c.desktop".
            // The loop ends when no dash is left.
            candidate[dash] = u'/';
        }
    }
    return {};
}

} // namespace

QString readFileManagerName()
{
    const QStringList configFolders = searchFolders("XDG_CONFIG_HOME", QStringLiteral("/.config"),
                                                    "XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    const QStringList dataFolders = searchFolders("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                                                  QStringLiteral("/usr/local/share:/usr/share"));
    // The lists in the order the desktop looks them up: per folder, the
    // desktop's own list before the common one.
    QStringList desktops;
    // "ubuntu:GNOME" gives ubuntu-mimeapps.list, then gnome-mimeapps.list.
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    desktops.append(QStringLiteral("mimeapps.list"));
    QStringList lists;
    for (const QString &folder : configFolders)
        for (const QString &name : desktops)
            lists.append(folder + u'/' + name);
    for (const QString &folder : dataFolders)
        for (const QString &name : desktops)
            lists.append(folder + QStringLiteral("/applications/") + name);

    for (const QString &list : lists) {
        const QString handlers =
            readGroup(list, QStringLiteral("Default Applications")).value(QStringLiteral("inode/directory"));
        // An id whose program is no longer installed is passed over, and the next id or list gets
        // its turn.
        for (const QString &id : handlers.split(u';', Qt::SkipEmptyParts)) {
            const QString entry = findDesktopEntry(dataFolders, id.trimmed());
            if (entry.isEmpty())
                continue;
            // The first installed entry ends the search even if its name is unusable: a later
            // handler's name would belong to a program that does not open folders by default.
            const QString name = readGroup(entry, QStringLiteral("Desktop Entry")).value(QStringLiteral("Name"));
            // A name is shown inside menu texts: an odd one is not.
            return name.isEmpty() || name.size() > 64 ? QStringLiteral("Files") : name;
        }
    }
    return QStringLiteral("Files");
}

QString fileManagerName()
{
    static const QString name = readFileManagerName();
    return name;
}

void openWithDesktop(const QString &path)
{
    // fromLocalFile keeps a "#" or "?" in a file name part of the path instead of starting a
    // fragment or query.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void showItemsInFileManager(const QStringList &paths)
{
    // The check for an empty list must come first, since the fallback takes the first path.
    if (paths.isEmpty() || callFileManager(QStringLiteral("ShowItems"), paths))
        return;
    openWithDesktop(QFileInfo(paths.first()).absolutePath());
}

void showItemProperties(const QString &path)
{
    if (callFileManager(QStringLiteral("ShowItemProperties"), {path}))
        return;
    openWithDesktop(path);
}
