#include "Vantrello/platform/BusService.h"

#include <QDBusConnectionInterface>

bool publishOnBus(QDBusConnection bus, const QString &service, const QString &path, QObject *object)
{
    if (!bus.isConnected() || !bus.registerObject(path, object, QDBusConnection::ExportAdaptors))
        return false;
    return bus.registerService(service);
}
