/*
 * Answers on the main thread the D-Bus calls that the adaptor let through. Each call gets a
 * QObject from startCall, which is handed to the intents with the callback; deleting it takes the
 * call out of m_callsOf, lowers m_taken and tells the adaptor. The count was already raised by
 * admit, on the receiving thread, so every admitted call must reach startCall once or its place
 * stays taken.
 */
#include "Vantrello/app/search/IntentCalls.h"

#include "Vantrello/app/search/IntentsAdaptor.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/platform/BusReceiver.h"

#include <QUrl>

namespace {

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

IntentCalls::IntentCalls(Intents &intents, AppState &app, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_intents(intents)
    , m_app(app)
    , m_bus(std::move(bus))
{
}

IntentCalls::~IntentCalls()
{
    // The receiving thread ends (its adaptor destroyed) before the calls go:
    // it hands calls to this object and is told of their ends.
    m_receiver.reset();
    // The handlers run by the deletions below test this pointer, so with null they queue nothing
    // to the destroyed adaptor.
    m_adaptor = nullptr;
    // A copy of the values, because each deletion removes its own entry from m_callsOf while the
    // loop runs.
    const QList<QObject *> calls = m_callsOf.values();
    qDeleteAll(calls);
}

bool IntentCalls::publish(const QString &service, const QString &path, IntentsAdaptor *adaptor)
{
    m_receiver = std::make_unique<BusReceiver>();
    m_adaptor = adaptor;
    if (m_receiver->publish(m_bus, service, path, adaptor->parent()))
        return true;
    m_receiver.reset();
    m_adaptor = nullptr;
    return false;
}

bool IntentCalls::admit(int bound)
{
    // A failed exchange loads the current count into `taken`, so the bound is tested again before
    // the next try. With a bound of 64 and 63 taken, two threads may both read 63; one stores 64,
    // the other then sees 64 and is refused.
    int taken = m_taken.load();
    do {
        if (taken >= bound)
            return false;
    } while (!m_taken.compare_exchange_weak(taken, taken + 1));
    return true;
}

QObject *IntentCalls::startCall(const QDBusMessage &message)
{
    auto *call = new QObject(this);
    const QString service = message.service();
    m_callsOf.insert(service, call);
    // Runs for every way a call can end. `call` is only a key here, since the object is already
    // being destroyed.
    connect(call, &QObject::destroyed, this, [this, call, service] {
        m_callsOf.remove(service, call);
        --m_taken;
        if (!service.isEmpty() && m_adaptor) {
            IntentsAdaptor *adaptor = m_adaptor;
            // Queued to the adaptor's own thread, because its table of callers has no lock.
            QMetaObject::invokeMethod(adaptor, [adaptor, service] { adaptor->callEnded(service); },
                                      Qt::QueuedConnection);
        }
    });
    return call;
}

void IntentCalls::callerLeft(const QString &service)
{
    // No reply is sent. A call already due for deletion may be marked again without harm, and an
    // unknown name gives an empty list.
    for (QObject *call : m_callsOf.values(service))
        call->deleteLater();
}

void IntentCalls::sendFailure(const QDBusMessage &message, Intents::Failure failure)
{
    QString name;
    switch (failure) {
    case Intents::Failure::nothingFound:
        name = IntentsAdaptor::nothingFoundError();
        break;
    case Intents::Failure::noDownloads:
        name = IntentsAdaptor::noDownloadsError();
        break;
    case Intents::Failure::stillReading:
        name = IntentsAdaptor::stillReadingError();
        break;
    }
    m_bus.send(message.createErrorReply(name, Intents::failureText(failure)));
}

void IntentCalls::findFiles(const QString &query, int limit, const QDBusMessage &message)
{
    QObject *call = startCall(message);
    m_intents.findFiles(query, limit, call, [this, call, message](const Intents::Result<QStringList> &paths) {
        // Put first so that each way out ends the call; the object itself lives until control is
        // back in the event loop.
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
}

void IntentCalls::latestDownload(const QDBusMessage &message)
{
    QObject *call = startCall(message);
    m_intents.latestDownload(call, [this, call, message](const Intents::Result<QString> &path) {
        call->deleteLater();
        if (const auto *failure = std::get_if<Intents::Failure>(&path))
            sendFailure(message, *failure);
        else
            m_bus.send(message.createReply(fileUrl(std::get<QString>(path))));
    });
}

void IntentCalls::search(const QString &query, const QDBusMessage &message)
{
    // Nothing is waited for here, but the call was counted by admit, so it needs an object whose
    // end counts it off.
    startCall(message)->deleteLater();
    m_app.setQuery(query);
    // The state hands out a callable that may be empty; the query is set and the caller gets its
    // reply either way.
    if (m_app.openMainWindow())
        m_app.openMainWindow()();
    m_bus.send(message.createReply());
}

void IntentCalls::ask(const QString &question, const QDBusMessage &message)
{
    QObject *call = startCall(message);
    m_intents.ask(question, call, [this, call, message](const Intents::Result<QString> &reply) {
        call->deleteLater();
        if (const auto *failure = std::get_if<Intents::Failure>(&reply))
            sendFailure(message, *failure);
        else
            m_bus.send(message.createReply(std::get<QString>(reply)));
    });
}
