#include "Vantrello/app/search/IntentsAdaptor.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/platform/BusService.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QUrl>

// The introspection data states the reply limit in words of its own.
static_assert(Intents::replyWithinSeconds == 20, "update RepliesWithinSeconds in IntentsAdaptor.h and the README");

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

const QString &IntentsAdaptor::busyText()
{
    static const QString text = QStringLiteral("Vantrello is answering too many requests; try again in a moment.");
    return text;
}

QObject *IntentsAdaptor::startCall(const QDBusMessage &message)
{
    message.setDelayedReply(true);
    if (m_waitingCalls >= maxWaitingCalls) {
        m_bus.send(message.createErrorReply(busyError(), busyText()));
        return nullptr;
    }
    // The call's own object: it goes when the caller leaves the bus (its
    // reply is then wanted by no one) or once the reply is sent.
    auto *call = new QObject(this);
    ++m_waitingCalls;
    connect(call, &QObject::destroyed, this, [this] { --m_waitingCalls; });
    if (message.service().isEmpty())
        return call; // a direct connection: its end ends the calls anyway
    auto *watcher = new QDBusServiceWatcher(message.service(), m_bus, QDBusServiceWatcher::WatchForUnregistration, call);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, call, &QObject::deleteLater);
    // A caller that left before the watch began is not seen by it. Asked
    // without waiting: the window never waits for the bus.
    auto *asked = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("NameHasOwner"))
                            << message.service()),
        call);
    connect(asked, &QDBusPendingCallWatcher::finished, call, [call](QDBusPendingCallWatcher *watch) {
        watch->deleteLater();
        const QDBusPendingReply<bool> registered = *watch;
        if (registered.isValid() && !registered.value())
            call->deleteLater();
    });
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

void IntentsAdaptor::sendFailure(const QDBusMessage &message, Intents::Failure failure)
{
    QString name;
    switch (failure) {
    case Intents::Failure::nothingFound:
        name = nothingFoundError();
        break;
    case Intents::Failure::noDownloads:
        name = noDownloadsError();
        break;
    case Intents::Failure::stillReading:
        name = stillReadingError();
        break;
    }
    m_bus.send(message.createErrorReply(name, Intents::failureText(failure)));
}

QStringList IntentsAdaptor::FindFiles(const QString &query, int limit, const QDBusMessage &message)
{
    if (refuseWhenTooLong(query, Intents::queryTooLongText(), message))
        return {};
    QObject *call = startCall(message);
    if (!call)
        return {};
    m_intents.findFiles(query, limit, call, [this, call, message](const Intents::Result<QStringList> &paths) {
        call->deleteLater();
        if (const auto *failure = std::get_if<Intents::Failure>(&paths)) {
            sendFailure(message, *failure);
            return;
        }
        QStringList urls;
        for (const QString &path : std::get<QStringList>(paths))
            urls.append(fileUrl(path));
        m_bus.send(message.createReply(urls));
    });
    return {};
}

QString IntentsAdaptor::GetLatestDownload(const QDBusMessage &message)
{
    QObject *call = startCall(message);
    if (!call)
        return {};
    m_intents.latestDownload(call, [this, call, message](const Intents::Result<QString> &path) {
        call->deleteLater();
        if (const auto *failure = std::get_if<Intents::Failure>(&path))
            sendFailure(message, *failure);
        else
            m_bus.send(message.createReply(fileUrl(std::get<QString>(path))));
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
    QObject *call = startCall(message);
    if (!call)
        return {};
    m_intents.ask(question, call, [this, call, message](const Intents::Result<QString> &reply) {
        call->deleteLater();
        if (const auto *failure = std::get_if<Intents::Failure>(&reply))
            sendFailure(message, *failure);
        else
            m_bus.send(message.createReply(std::get<QString>(reply)));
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
