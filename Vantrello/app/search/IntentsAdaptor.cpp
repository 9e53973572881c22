#include "Vantrello/app/search/IntentsAdaptor.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/platform/BusService.h"
#include "Vantrello/search/Intents.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QUrl>

// The introspection data states the ask limit in words of its own.
static_assert(Intents::askLimitSeconds == 120, "update RepliesWithinSeconds in IntentsAdaptor.h and the README");

namespace {

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

IntentsAdaptor::IntentsAdaptor(Intents &intents, AppState &app, QDBusConnection bus, QObject *parent)
    : QDBusAbstractAdaptor(parent)
    , m_intents(intents)
    , m_app(app)
    , m_bus(std::move(bus))
{
}

QObject *IntentsAdaptor::watchCaller(const QDBusMessage &message)
{
    // The call's own object: it goes when the caller leaves the bus (its
    // reply is then wanted by no one) or once the reply is sent.
    auto *call = new QObject(this);
    if (message.service().isEmpty())
        return call; // a direct connection: its end ends the calls anyway
    auto *watcher = new QDBusServiceWatcher(message.service(), m_bus, QDBusServiceWatcher::WatchForUnregistration, call);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, call, &QObject::deleteLater);
    // A caller that left before the watch began is not seen by it.
    if (m_bus.interface() && !m_bus.interface()->isServiceRegistered(message.service()).value())
        call->deleteLater();
    return call;
}

bool IntentsAdaptor::refuseWhenTooLong(const QString &value, const QString &text, const QDBusMessage &message)
{
    if (Intents::fitsTextLimit(value))
        return false;
    message.setDelayedReply(true);
    m_bus.send(message.createErrorReply(tooLongError(), text));
    return true;
}

QStringList IntentsAdaptor::FindFiles(const QString &query, int limit, const QDBusMessage &message)
{
    if (refuseWhenTooLong(query, Intents::queryTooLongText(), message))
        return {};
    message.setDelayedReply(true);
    QObject *call = watchCaller(message);
    m_intents.findFiles(query, limit, call, [call, bus = m_bus, message](const QStringList &paths) mutable {
        call->deleteLater();
        if (paths.isEmpty()) {
            bus.send(message.createErrorReply(nothingFoundError(), Intents::nothingFoundText()));
            return;
        }
        QStringList urls;
        for (const QString &path : paths)
            urls.append(fileUrl(path));
        bus.send(message.createReply(urls));
    });
    return {};
}

QString IntentsAdaptor::GetLatestDownload(const QDBusMessage &message)
{
    message.setDelayedReply(true);
    QObject *call = watchCaller(message);
    m_intents.latestDownload(call, [call, bus = m_bus, message](const std::optional<QString> &path) mutable {
        call->deleteLater();
        if (!path)
            bus.send(message.createErrorReply(noDownloadsError(), Intents::noDownloadsText()));
        else
            bus.send(message.createReply(fileUrl(*path)));
    });
    return {};
}

void IntentsAdaptor::SearchInVantrello(const QString &query, const QDBusMessage &message)
{
    if (refuseWhenTooLong(query, Intents::queryTooLongText(), message))
        return;
    m_app.setQuery(query);
    if (m_app.openMainWindow())
        m_app.openMainWindow()();
}

QString IntentsAdaptor::AskVantrello(const QString &question, const QDBusMessage &message)
{
    if (refuseWhenTooLong(question, Intents::questionTooLongText(), message))
        return {};
    message.setDelayedReply(true);
    QObject *call = watchCaller(message);
    m_intents.ask(question, call, [call, bus = m_bus, message](const QString &reply) mutable {
        call->deleteLater();
        bus.send(message.createReply(reply));
    });
    return {};
}

QObject *IntentsAdaptor::publish(Intents &intents, AppState &app, QDBusConnection bus, QObject *owner)
{
    auto *exported = new QObject(owner);
    new IntentsAdaptor(intents, app, bus, exported);
    if (publishOnBus(bus, serviceName(), objectPath(), exported))
        return exported;
    delete exported;
    return nullptr;
}
