#include "Vantrello/platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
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
    const bool registered = busInterface->isServiceRegistered(kService).value();
    const bool activatable = busInterface->activatableServiceNames().value().contains(kService);
    if (!registered && !activatable)
        return false;
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QDBusMessage message = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                          kService, method);
    message << uris << QString();
    return bus.send(message);
}

} // namespace

void openWithDesktop(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void showItemsInFileManager(const QStringList &paths)
{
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
