#pragma once

#include <QDBusConnection>
#include <QString>
#include <QThread>

class QObject;

// A thread of its own on which D-Bus calls arrive. QtDBus delivers a call to
// the thread of the object it is made to; the objects offered here live on
// this thread, so a flood of calls (any program of the user may call) is
// received, weighed and refused here and never queues on the window's event
// loop. The objects hand on to the main thread only what they take on.
// The thread starts with the first object offered on a connected bus.
// Owned on the main thread. Its destruction destroys the objects on their
// thread, then ends the thread and waits for it: nothing it carries outlives
// what its objects forward to, as long as the receiver goes first.
class BusReceiver
{
public:
    BusReceiver();
    ~BusReceiver();
    BusReceiver(const BusReceiver &) = delete;
    BusReceiver &operator=(const BusReceiver &) = delete;

    // Moves `object` (without a parent, its adaptors made) to the thread and
    // offers it as publishOnBus() does. False when the bus refused; the
    // object is destroyed all the same.
    bool publish(QDBusConnection bus, const QString &service, const QString &path, QObject *object);

private:
    QThread m_thread;
};
