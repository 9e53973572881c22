#include "Vantrello/platform/Notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

} // namespace

Notifications &Notifications::shared()
{
    static Notifications *const instance = new Notifications(QDBusConnection::sessionBus());
    return *instance;
}

Notifications::Notifications(const QDBusConnection &bus, QObject *parent)
    : NotificationSender(parent)
    , m_bus(bus)
{
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void Notifications::show(const QString &identifier, const QString &title, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The "default" action is what a click on the notification invokes; its
    // label is not shown as a button by the desktops that honour it.
    const QStringList actions = {kDefaultAction, QString()};
    // No "sound-file"/"suppress-sound" hint: the desktop plays its default
    // sound. The desktop entry ties the notification to the application.
    const QVariantMap hints = {{QStringLiteral("desktop-entry"), QStringLiteral("vantrello")}};
    call << QStringLiteral("Vantrello") << m_shownIds.value(identifier, 0u) << QString() << title
         << body << actions << hints << qint32(-1);

    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError())
            m_shownIds.insert(identifier, reply.value());
        w->deleteLater();
    });
}

void Notifications::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != kDefaultAction)
        return;
    // Only our own notifications: the signal reaches every client of the
    // service.
    const QString identifier = m_shownIds.key(id);
    if (!identifier.isNull())
        Q_EMIT activated(identifier);
}

void Notifications::onNotificationClosed(uint id, uint /*reason*/)
{
    // A closed notification cannot be replaced; the next one is shown anew.
    m_shownIds.removeIf([id](const QHash<QString, uint>::iterator it) { return it.value() == id; });
}
