#include "Vantrello/platform/BusReceiver.h"

#include "Vantrello/platform/BusService.h"

BusReceiver::BusReceiver()
{
    m_thread.setObjectName(QStringLiteral("D-Bus calls"));
}

BusReceiver::~BusReceiver()
{
    // The objects are destroyed on their thread once its event loop ends
    // (deleteLater on a thread that finishes), which also takes them off the
    // bus; wait() returns after that.
    m_thread.quit();
    m_thread.wait();
}

bool BusReceiver::publish(QDBusConnection bus, const QString &service, const QString &path, QObject *object)
{
    // Without a bus nothing can arrive: no thread is started, so none is
    // waited for when the receiver goes, which on a busy core took as long
    // as a frame.
    if (!bus.isConnected()) {
        delete object;
        return false;
    }
    m_thread.start();
    // Moved before it is offered: a call that came first would go to the
    // main thread.
    object->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, object, &QObject::deleteLater);
    if (publishOnBus(std::move(bus), service, path, object))
        return true;
    object->deleteLater();
    return false;
}
