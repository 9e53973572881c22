/*
 * Sends one asynchronous D-Bus call and reduces its reply to a bool, so an error reply and a
 * timeout both read as no service.
 */
#include "Vantrello/platform/NotificationService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QTimer>

namespace {
// Long enough for a service that the bus starts on demand.
constexpr int kAnswerTimeoutMs = 5000;
} // namespace

void askNotificationService(QObject *context, std::function<void(bool)> answer)
{
    const QPointer<QObject> guard(context);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Goes through the event loop, so the caller is not re-entered from inside this call.
        QTimer::singleShot(0, context, [answer] { answer(false); });
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    // As a child of the context, the watcher is destroyed with it if no reply has come.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, answer, guard] {
        // Deletion is deferred, so the watcher can still be read below.
        watcher->deleteLater();
        if (guard)
            answer(!watcher->isError());
    });
}
