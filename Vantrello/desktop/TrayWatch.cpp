/*
 * Looks for a system tray along two routes, D-Bus and an X11 selection, which meet in
 * setPresent(). The bus route asks at the start and again when the watcher service registers, and
 * listens to its signal; the X11 route repeats on a timer. The first hit latches m_present, stops
 * the timer and emits the signal, so later hits change nothing.
 */
#include "Vantrello/desktop/TrayWatch.h"

#include "Vantrello/platform/WindowSystem.h"

#include <QDBusAbstractInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");
constexpr char kInterface[] = "org.kde.StatusNotifierWatcher";

// Rare enough to cost nothing, soon enough that an icon shows while the
// desktop is still coming up.
constexpr auto kXEmbedInterval = 3s;

} // namespace

// The watcher's signal as a Qt signal, so that it connects like any other.
class StatusNotifierWatcherInterface : public QDBusAbstractInterface
{
    Q_OBJECT

public:
    StatusNotifierWatcherInterface(const QDBusConnection &bus, QObject *parent)
        : QDBusAbstractInterface(kService, kPath, kInterface, bus, parent)
    {
    }

Q_SIGNALS:
    // The name must equal that of the D-Bus signal: QDBusAbstractInterface subscribes by the name
    // of the Qt signal being connected.
    void StatusNotifierHostRegistered();
};

TrayWatch::TrayWatch(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (m_bus.isConnected()) {
        m_services = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_services, &QDBusServiceWatcher::serviceRegistered, this, &TrayWatch::askForHost);
        m_watcher = new StatusNotifierWatcherInterface(m_bus, this);
        connect(m_watcher, &StatusNotifierWatcherInterface::StatusNotifierHostRegistered, this, &TrayWatch::setPresent);
        // Asked after the connections above are made, so that a host registering in the meantime
        // is still noticed.
        askForHost();
    }
    m_xembedCheck.setInterval(kXEmbedInterval);
    connect(&m_xembedCheck, &QTimer::timeout, this, &TrayWatch::checkXEmbed);
    // A tray found here emits trayAppeared() before the creator can connect to it, so the creator
    // must also read trayPresent().
    checkXEmbed();
    if (!m_present && qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        m_xembedCheck.start();
}

TrayWatch::~TrayWatch() = default;

void TrayWatch::askForHost()
{
    if (m_present)
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(kInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error, such as no watcher on the bus, changes nothing; its later registration asks
        // again.
        if (reply.isValid() && reply.value().variant().toBool())
            setPresent();
    });
}

void TrayWatch::checkXEmbed()
{
    // An ownership that cannot be told counts as no tray, and the timer looks again.
    if (x11SelectionOwned("_NET_SYSTEM_TRAY_S0").value_or(false))
        setPresent();
}

void TrayWatch::setPresent()
{
    if (m_present)
        return;
    m_present = true;
    m_xembedCheck.stop();
    Q_EMIT trayAppeared();
}

#include "TrayWatch.moc"
