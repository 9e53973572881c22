#include "Vantrello/search/OnDeviceAI.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/BundleInfo.h"
#include "Vantrello/platform/LoopbackHttp.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <atomic>

namespace OnDeviceAI {

namespace {

const QString notEligible =
    QStringLiteral("No local model is set up, so Vantrello shows the matching passages instead.\n") + setupLine();
const QString notReady = QStringLiteral("The local model is still downloading. Try again in a little while.");
const QString notNow = QStringLiteral("The local model isn't available right now.");
const QString notAvailable = QStringLiteral("The local model isn't available.");

// Replies are short texts; anything longer is not a reply of a model server.
constexpr qint64 maxReplyBytes = 1024 * 1024;
// The last known state is trusted this long before it is checked again.
constexpr qint64 recheckAfterMs = 10'000;
// How long a question waits for the first check of the server.
constexpr int firstCheckWaitMs = 2'000;

std::atomic<int> availabilityTimeoutMs{3000};
std::atomic<int> replyTimeoutMs{120'000};

// The last known state of the server, shared by every thread.
struct KnownState
{
    QMutex lock;
    QString base;                   // the address the state belongs to
    std::optional<QString> message; // nothing: available (or not checked yet)
    QString model;                  // the model the server offers first
    QDeadlineTimer fresh;           // expired: worth checking again
    bool checking = false;
    bool checked = false;           // a check of this address has finished
};

KnownState &known()
{
    static KnownState state;
    return state;
}

QString configuredBase()
{
    const QString base = bundleInfoValue(QStringLiteral("VantrelloModelURL")).value_or(QString()).trimmed();
    return base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base;
}

QUrl endpoint(const QString &base, const QString &path)
{
    return QUrl(base + path, QUrl::StrictMode);
}

struct Probe
{
    std::optional<QString> message;
    QString model;
};

// Asks the server which models it has, waiting at most `timeoutMs`.
// Blocking; off the main thread.
Probe probe(const QString &base, int timeoutMs)
{
    const QUrl url = endpoint(base, QStringLiteral("/models"));
    const LoopbackReply reply = loopbackRequest(url, {}, timeoutMs, maxReplyBytes);
    if (reply.outcome != LoopbackReply::Outcome::answered)
        return {notNow, {}};
    if (reply.status == 503)
        return {notReady, {}};
    if (reply.status != 200)
        return {notNow, {}};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    const QJsonValue models = document.object().value(QLatin1String("data"));
    if (!document.isObject() || !models.isArray())
        return {notNow, {}};
    const QJsonArray list = models.toArray();
    return {std::nullopt, list.isEmpty() ? QString() : list.first().toObject().value(QLatin1String("id")).toString()};
}

void remember(const QString &base, const Probe &result)
{
    // A check of an address no longer configured tells nothing.
    if (base != configuredBase())
        return;
    KnownState &state = known();
    QMutexLocker locker(&state.lock);
    state.base = base;
    state.message = result.message;
    state.model = result.model;
    state.fresh = QDeadlineTimer(recheckAfterMs);
    state.checked = true;
}

bool hasBeenChecked(const QString &base)
{
    KnownState &state = known();
    QMutexLocker locker(&state.lock);
    return state.base == base && state.checked;
}

// A sentence that holds without asking the server, or nothing.
std::optional<QString> settledMessage(const QString &base)
{
    if (base.isEmpty())
        return notEligible;
    const QUrl url = endpoint(base, QStringLiteral("/models"));
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return notNow;
    if (!hostIsLoopbackAsWritten(url.host()).value_or(true))
        return notNow;
    return std::nullopt;
}

QString replyText(const QByteArray &body, bool *ok)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonArray choices = document.object().value(QLatin1String("choices")).toArray();
    const QJsonValue content =
        choices.isEmpty() ? QJsonValue() : choices.first().toObject().value(QLatin1String("message")).toObject().value(
                                              QLatin1String("content"));
    *ok = document.isObject() && content.isString();
    return content.toString();
}

// One whole respond() call. Blocking; off the main thread.
Response answer(const QString &base, const QString &instructions, const QString &prompt)
{
    if (const std::optional<QString> settled = settledMessage(base))
        return {Response::Kind::unavailable, *settled};
    // The server is asked first whether its model can be used, as the model
    // itself would be; this also names the model to ask.
    const Probe state = probe(base, availabilityTimeoutMs.load());
    remember(base, state);
    if (state.message)
        return {Response::Kind::unavailable, *state.message};

    QJsonObject request{
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                {QStringLiteral("content"), instructions}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), prompt}}}},
        {QStringLiteral("stream"), false},
    };
    if (!state.model.isEmpty())
        request.insert(QStringLiteral("model"), state.model);
    const LoopbackReply reply = loopbackRequest(endpoint(base, QStringLiteral("/chat/completions")),
                                                QJsonDocument(request).toJson(QJsonDocument::Compact),
                                                replyTimeoutMs.load(), maxReplyBytes);
    switch (reply.outcome) {
    case LoopbackReply::Outcome::notLoopback:
    case LoopbackReply::Outcome::unreachable:
        return {Response::Kind::unavailable, notNow};
    case LoopbackReply::Outcome::timedOut:
        return {Response::Kind::failed, QStringLiteral("The language model took too long to answer.")};
    case LoopbackReply::Outcome::tooLarge:
        return {Response::Kind::failed, QStringLiteral("The language model's reply was too long.")};
    case LoopbackReply::Outcome::answered:
        break;
    }
    if (reply.status == 503)
        return {Response::Kind::unavailable, notReady};
    if (reply.status != 200)
        return {Response::Kind::failed,
                QStringLiteral("The language model answered with an error (HTTP %1).").arg(reply.status)};
    bool ok = false;
    const QString text = replyText(reply.body, &ok);
    if (!ok)
        return {Response::Kind::failed, QStringLiteral("The language model's reply couldn't be read.")};
    return {Response::Kind::replied, text.trimmed()};
}

} // namespace

QString setupLine()
{
    return QStringLiteral("To have answers written, start Vantrello with VantrelloModelURL set to a model server on "
                          "this computer, such as http://127.0.0.1:8080/v1.");
}

std::optional<QString> availabilityMessage()
{
    const QString base = configuredBase();
    if (const std::optional<QString> settled = settledMessage(base))
        return settled;
    KnownState &state = known();
    QMutexLocker locker(&state.lock);
    if (state.base != base) {
        state.base = base;
        state.message.reset();
        state.model.clear();
        state.fresh = QDeadlineTimer(0);
        state.checked = false;
    }
    const std::optional<QString> message = state.message;
    if (state.fresh.hasExpired() && !state.checking) {
        state.checking = true;
        // The check outlives no caller: it has no context but the pool, and
        // nothing waits for its future.
        (void)QtConcurrent::task([base] {
            const Probe result = probe(base, availabilityTimeoutMs.load());
            remember(base, result);
            QMutexLocker done(&known().lock);
            known().checking = false;
        }).onThreadPool(backgroundPool()).withPriority(threadPoolPriority(TaskPriority::Utility)).spawn();
    }
    return message;
}

void checkAvailability(QObject *context, std::function<void(const std::optional<QString> &)> done)
{
    const QString base = configuredBase();
    if (settledMessage(base) || hasBeenChecked(base)) {
        // Known: as availabilityMessage() says it, which also keeps it fresh.
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(availabilityMessage()); }, Qt::QueuedConnection);
        return;
    }
    // Not checked yet (right after launch): a check of its own, for at most
    // firstCheckWaitMs; a server that cannot say that soon is not available now.
    const int waitMs = std::min(availabilityTimeoutMs.load(), firstCheckWaitMs);
    runInBackground(
        TaskPriority::UserInitiated, context,
        [base, waitMs] {
            const Probe result = probe(base, waitMs);
            remember(base, result);
            return result.message;
        },
        std::move(done));
}

void respond(const QString &instructions, const QString &prompt, QObject *context,
             std::function<void(const Response &)> done)
{
    const QString base = configuredBase();
    runInBackground(
        TaskPriority::UserInitiated, context, [base, instructions, prompt] { return answer(base, instructions, prompt); },
        [done = std::move(done)](Response response) {
            if (response.kind == Response::Kind::unavailable && response.text.isEmpty())
                response.text = notAvailable;
            done(response);
        });
}

void setTimeouts(int availabilityMs, int replyMs)
{
    availabilityTimeoutMs = availabilityMs;
    replyTimeoutMs = replyMs;
}

} // namespace OnDeviceAI
