#include "Vantrello/app/search/IntentsAdaptor.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/platform/BusService.h"
#include "Vantrello/search/Intents.h"

#include <QUrl>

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

QStringList IntentsAdaptor::FindFiles(const QString &query, int limit, const QDBusMessage &message)
{
    message.setDelayedReply(true);
    m_intents.findFiles(query, limit, [bus = m_bus, message](const QStringList &paths) mutable {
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
    m_intents.latestDownload([bus = m_bus, message](const std::optional<QString> &path) mutable {
        if (!path)
            bus.send(message.createErrorReply(noDownloadsError(), Intents::noDownloadsText()));
        else
            bus.send(message.createReply(fileUrl(*path)));
    });
    return {};
}

void IntentsAdaptor::SearchInVantrello(const QString &query)
{
    m_app.setQuery(query);
    if (m_app.openMainWindow())
        m_app.openMainWindow()();
}

QString IntentsAdaptor::AskVantrello(const QString &question, const QDBusMessage &message)
{
    message.setDelayedReply(true);
    m_intents.ask(question, [bus = m_bus, message](const QString &reply) mutable {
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
