#pragma once

#include <QDBusConnection>
#include <QString>

class QObject;

// Offers `object`'s D-Bus adaptors at `path` on `bus` and takes the
// well-known name `service` there. False when either fails (no bus, or the
// name is held by another program). The connection keeps reading after the
// largest message the bus passes, also when it is let go of on a thread
// other than QtDBus's own. Main thread.
bool publishOnBus(QDBusConnection bus, const QString &service, const QString &path, QObject *object);
