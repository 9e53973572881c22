#pragma once

#include <QDBusConnection>
#include <QString>

class QObject;

// Offers `object`'s D-Bus adaptors at `path` on `bus` and takes the
// well-known name `service` there. False when either fails (no bus, or the
// name is held by another program). Main thread.
bool publishOnBus(QDBusConnection bus, const QString &service, const QString &path, QObject *object);
