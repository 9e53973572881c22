#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A session bus of the test's own: a dbus-daemon started for the test and
// stopped with it. `address()` is empty where no daemon could be started.
// The named connections, opened by the test on this bus, are closed first.
class PrivateBus
{
public:
    explicit PrivateBus(QStringList connectionNames)
        : m_connectionNames(std::move(connectionNames))
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            return;
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!m_daemon.waitForReadyRead(10'000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connectionNames))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    QString address() const { return m_address; }

private:
    QStringList m_connectionNames;
    QProcess m_daemon;
    QString m_address;
};
