/*
 * Takes the D-Bus calls on the receiving thread, refuses those that are too long or too many, and
 * queues the others to IntentCalls on the main thread. The slots return empty values that are not
 * sent, since takeOn marks each reply as delayed; the real one is made later from the copied
 * message. For named callers, m_callsOf counts the calls still open: the first starts a watch on
 * the name and the last callEnded stops it.
 */
#include "Vantrello/app/search/IntentsAdaptor.h"

#include "Vantrello/app/search/IntentCalls.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

// The introspection data states the reply limit in words of its own.
static_assert(Intents::replyWithinSeconds == 20, "update RepliesWithinSeconds in IntentsAdaptor.h and the README");

IntentsAdaptor::IntentsAdaptor(IntentCalls &calls, QDBusConnection bus, QObject *parent)
    : QDBusAbstractAdaptor(parent)
    , m_calls(calls)
    , m_bus(std::move(bus))
    , m_callers(new QDBusServiceWatcher(this))
{
    m_callers->setConnection(m_bus);
    m_callers->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_callers, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &service) {
        handOn([service](IntentCalls &calls) { calls.callerLeft(service); });
    });
}

// Does not wait for the main thread. Work queued from this thread to one object runs in order, so
// a callerLeft cannot overtake the calls handed on before it.
void IntentsAdaptor::handOn(std::function<void(IntentCalls &calls)> work)
{
    IntentCalls *calls = &m_calls;
    QMetaObject::invokeMethod(calls, [calls, work = std::move(work)] { work(*calls); }, Qt::QueuedConnection);
}

const QString &IntentsAdaptor::busyText()
{
    static const QString text = QStringLiteral("Vantrello is answering too many requests; try again in a moment.");
    return text;
}

bool IntentsAdaptor::takeOn(const QDBusMessage &message, const QString &text, const QString &tooLongText)
{
    // Needed before a refusal too: without it QtDBus would also send the slot's empty return value
    // as a reply.
    message.setDelayedReply(true);
    // Weighed before admit, so a text that is too long never takes one of the places.
    if (!Intents::fitsTextLimit(text)) {
        m_bus.send(message.createErrorReply(tooLongError(), tooLongText));
        return false;
    }
    // From here the call holds a place that is given back only when its object in IntentCalls
    // goes, so a call that passes must be handed on.
    if (!m_calls.admit(maxWaitingCalls)) {
        m_bus.send(message.createErrorReply(busyError(), busyText()));
        return false;
    }
    // A direct connection has no name: its end ends its calls anyway.
    if (!message.service().isEmpty())
        watchCaller(message.service());
    return true;
}

void IntentsAdaptor::watchCaller(const QString &service)
{
    // A new name starts at 0, so its first call goes on to set the watch; a second one finds 1 and
    // returns.
    if (m_callsOf[service]++ > 0)
        return;
    m_callers->addWatchedService(service);
    // A caller that left before the watch began is not seen by it; asked
    // without waiting, so that the calls behind keep being weighed.
    auto *asked = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("NameHasOwner"))
                        << service),
        this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this, service](QDBusPendingCallWatcher *watch) {
        watch->deleteLater();
        const QDBusPendingReply<bool> registered = *watch;
        // Only a clear "no owner" stops the calls. If the question itself failed, the caller is
        // taken to be still there.
        if (registered.isValid() && !registered.value())
            handOn([service](IntentCalls &calls) { calls.callerLeft(service); });
    });
}

void IntentsAdaptor::callEnded(const QString &service)
{
    const auto calls = m_callsOf.find(service);
    // With two calls open the first end leaves 1 and keeps the watch; the second reaches 0 and
    // drops both entry and watch, so a later call starts afresh.
    if (calls == m_callsOf.end() || --*calls > 0)
        return;
    m_callsOf.erase(calls);
    m_callers->removeWatchedService(service);
}

QStringList IntentsAdaptor::FindFiles(const QString &query, int limit, const QDBusMessage &message)
{
    if (takeOn(message, query, Intents::queryTooLongText()))
        handOn([query, limit, message](IntentCalls &calls) { calls.findFiles(query, limit, message); });
    return {};
}

QString IntentsAdaptor::GetLatestDownload(const QDBusMessage &message)
{
    if (takeOn(message))
        handOn([message](IntentCalls &calls) { calls.latestDownload(message); });
    return {};
}

void IntentsAdaptor::SearchInVantrello(const QString &query, const QDBusMessage &message)
{
    // Has no value to return, yet its reply is delayed as well: the caller hears back after the
    // query has been set on the main thread.
    if (takeOn(message, query, Intents::queryTooLongText()))
        handOn([query, message](IntentCalls &calls) { calls.search(query, message); });
}

QString IntentsAdaptor::AskVantrello(const QString &question, const QDBusMessage &message)
{
    if (takeOn(message, question, Intents::questionTooLongText()))
        handOn([question, message](IntentCalls &calls) { calls.ask(question, message); });
    return {};
}

QObject *IntentsAdaptor::publish(Intents &intents, AppState &app, QDBusConnection bus, QObject *owner)
{
    auto *calls = new IntentCalls(intents, app, bus, owner);
    // Made without a parent because Qt does not move an object that has one to another thread; the
    // adaptor is its child and goes along.
    auto *exported = new QObject;
    auto *adaptor = new IntentsAdaptor(*calls, bus, exported);
    if (calls->publish(serviceName(), objectPath(), adaptor))
        return calls;
    delete calls;
    return nullptr;
}
