#include "Vantrello/platform/BusReceiver.h"

#include "Vantrello/platform/BusService.h"

BusReceiver::BusReceiver()
{
    m_thread.setObjectName(QStringLiteral("D-Bus calls"));
    m_thread.start();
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
    // Moved before it is offered: a call that came first would go to the
    // main thread.
    object->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, object, &QObject::deleteLater);
    if (publishOnBus(std::move(bus), service, path, object))
        return true;
    object->deleteLater();
    return false;
}
