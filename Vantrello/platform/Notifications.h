#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

// Desktop notifications. Notifications here need no permission, so there is
// nothing to ask the user before the first one.
//
// A sender shows notifications under an identifier of the caller's choosing;
// a notification still on screen under the same identifier is replaced, not
// stacked. Main thread only.
class NotificationSender : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the notification at once, with the default sound; returns at once
    // (the desktop's answer arrives later). Failures are not reported.
    virtual void show(const QString &identifier, const QString &title, const QString &body) = 0;

Q_SIGNALS:
    // The user clicked a notification shown under `identifier`.
    void activated(const QString &identifier);
};

// The freedesktop notification service (org.freedesktop.Notifications) on a
// D-Bus connection, as application "Vantrello". Each notification carries the
// "default" action, which the desktop invokes on a click; the server id of
// the notification on screen is kept per identifier and passed as
// replaces_id, and forgotten when the desktop reports it closed. Without a
// notification service nothing is shown and nothing is reported.
class Notifications : public NotificationSender
{
    Q_OBJECT

public:
    // The process-wide sender on the session bus, created on first use.
    static Notifications &shared();

    explicit Notifications(const QDBusConnection &bus, QObject *parent = nullptr);

    void show(const QString &identifier, const QString &title, const QString &body) override;

private Q_SLOTS:
    // Bus signals reach only slots named by string (QtDBus has no functor
    // connect), hence slots rather than lambdas.
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QHash<QString, uint> m_shownIds; // identifier -> server id of the notification on screen
};
