#include "Vantrello/platform/BusService.h"

#include <QDBusConnectionInterface>

#include <dbus/dbus.h>

namespace {

// libdbus stops reading a connection while the messages it has read and not
// yet let go of reach a size (63 MiB unless set), and starts again from the
// thread that lets go of the one that brings them below it. QtDBus can start
// it again only from its own thread, and a call to an object on another
// thread (every call offered here is taken on the receiver's thread) is let
// go of there: a single call of that size, which the session bus passes (up
// to 128 MiB), would leave the connection deaf for good, with no call
// answered and no reply to the program's own calls. So the connection reads
// ahead well beyond a message of the largest size: eight of them at once.
constexpr long kReadAheadBytes = 1L << 30;

} // namespace

bool publishOnBus(QDBusConnection bus, const QString &service, const QString &path, QObject *object)
{
    if (!bus.isConnected() || !bus.registerObject(path, object, QDBusConnection::ExportAdaptors))
        return false;
    dbus_connection_set_max_received_size(static_cast<DBusConnection *>(bus.internalPointer()), kReadAheadBytes);
    return bus.registerService(service);
}
