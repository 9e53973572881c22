#include "Vantrello/search/OnDeviceAI.h"

#include "Vantrello/platform/BundleInfo.h"
#include "Vantrello/platform/LoopbackHttp.h"
#include "Vantrello/search/ChatStream.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/ModelReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>

namespace OnDeviceAI {

namespace {

const QString notAvailable = QStringLiteral("The local model isn't available.");
const QString tookTooLong = QStringLiteral("The local model took too long to answer.");
const QString tooLong = QStringLiteral("The local model's reply was too long.");
const QString unreadable = QStringLiteral("The local model's reply couldn't be read.");
const QString brokeOff = QStringLiteral("The local model's answer broke off.");

// Replies are short texts; anything longer is not a reply of a model server.
constexpr qint64 maxReplyBytes = 1024 * 1024;

std::atomic<int> replyTimeoutMs{defaultReplyMs};
std::atomic<int> quietTimeoutMs{defaultQuietMs};

QString setting(const char *name)
{
    return bundleInfoValue(QLatin1String(name)).value_or(QString()).trimmed();
}

// The server's own words kept; a status number says nothing to the user.
QString serverError(const QString &message)
{
    if (message.isEmpty())
        return QStringLiteral("The local model answered with an error.");
    if (ModelReplies::saysContextIsFull(message))
        return QStringLiteral("The question and its excerpts don't fit in what the local model can read at once: ")
               + message;
    return QStringLiteral("The local model answered with an error: ") + message;
}

// The caller's context as a request may still reach it. The context's own
// thread clears it, under the lock, as the context goes: a reply or a piece
// of the answer that arrives between that and the request's deletion is
// then dropped instead of being posted to an object that is gone.
struct ContextLink
{
    QMutex lock;
    QObject *context = nullptr;
};

// One chat request, from making sure of the state to the reply. Lives on
// the main thread and deletes itself when it has answered; the caller's
// context going away deletes it sooner, which closes its connection.
class ChatRequest : public QObject
{
public:
    ChatRequest(QString instructions, QString prompt, Job job, std::shared_ptr<ContextLink> context,
                std::function<void(const Response &)> done, std::function<void(const QString &)> written)
        : m_instructions(std::move(instructions))
        , m_prompt(std::move(prompt))
        , m_job(std::move(job))
        , m_context(std::move(context))
        , m_done(std::move(done))
        , m_written(std::move(written))
    {
    }

    void start()
    {
        LocalModel::shared().whenKnown(this, [this] { send(0); });
    }

private:
    void send(qsizetype modelIndex)
    {
        const LocalModel &model = LocalModel::shared();
        if (model.state() != LocalModel::State::available) {
            answer({Response::Kind::unavailable, model.message().value_or(notAvailable)});
            return;
        }
        m_model = model.models().value(modelIndex);
        QJsonObject body{
            {QStringLiteral("messages"),
             QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                    {QStringLiteral("content"), m_instructions}},
                        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                    {QStringLiteral("content"), m_prompt}}}},
            {QStringLiteral("stream"), m_job.streamed},
            {QStringLiteral("max_tokens"), m_job.maxTokens},
            {QStringLiteral("temperature"), m_job.temperature},
        };
        if (!m_job.stop.isEmpty())
            body.insert(QStringLiteral("stop"), QJsonArray::fromStringList(m_job.stop));
        if (!m_model.isEmpty())
            body.insert(QStringLiteral("model"), m_model);

        LoopbackRequest request;
        request.url = QUrl(model.base() + QStringLiteral("/chat/completions"), QUrl::StrictMode);
        request.jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.bearerToken = key();
        request.timeoutMs = replyTimeoutMs.load();
        request.idleTimeoutMs = m_job.streamed ? quietTimeoutMs.load() : 0;
        request.maxBytes = maxReplyBytes;
        request.streamed = m_job.streamed;
        m_stream = ChatStream();
        m_raw.clear();
        delete m_call;
        m_call = new LoopbackCall(request, this);
        connect(m_call, &LoopbackCall::bodyReceived, this, [this](const QByteArray &piece) {
            m_raw += piece;
            if (!m_stream.feed(piece).isEmpty() && m_written)
                toContext([written = m_written, text = m_stream.text().trimmed()] { written(text); });
            // The reply is over: the connection is closed without waiting
            // for the server to close it.
            if (m_stream.ended())
                answer(streamedResponse());
        });
        connect(m_call, &LoopbackCall::finished, this,
                [this, modelIndex](const LoopbackReply &reply) { finished(reply, modelIndex); });
    }

    void finished(const LoopbackReply &reply, qsizetype modelIndex)
    {
        switch (reply.outcome) {
        case LoopbackReply::Outcome::notLoopback:
        case LoopbackReply::Outcome::unreachable:
            answer({Response::Kind::unavailable, LocalModel::notNowText()});
            return;
        case LoopbackReply::Outcome::timedOut:
        case LoopbackReply::Outcome::wentQuiet:
            answer(m_stream.text().trimmed().isEmpty() ? Response{Response::Kind::failed, tookTooLong}
                                                        : stoppedResponse(reply.outcome));
            return;
        case LoopbackReply::Outcome::tooLarge:
            answer({Response::Kind::failed, tooLong});
            return;
        case LoopbackReply::Outcome::answered:
        case LoopbackReply::Outcome::brokeOff:
            break;
        }
        const bool cutShort = reply.outcome == LoopbackReply::Outcome::brokeOff;
        const QString message = ModelReplies::errorMessage(reply.body);
        if (reply.status == 401 || reply.status == 403) {
            answer({Response::Kind::unavailable, LocalModel::keyText()});
        } else if (reply.status == 503) {
            answer({Response::Kind::unavailable, LocalModel::notReadyText()});
        } else if (reply.status == 400 && ModelReplies::saysModelCannotChat(message)
                   && modelIndex + 1 < LocalModel::shared().models().size()) {
            // An embedding model among the listed ones: the next is asked,
            // and this one no more.
            const QString skipped = m_model;
            send(modelIndex + 1);
            LocalModel::shared().dropModel(skipped);
        } else if (reply.status != 200) {
            answer({Response::Kind::failed, serverError(message)});
        } else if (m_job.streamed) {
            answer(streamedResponse());
        } else if (cutShort) {
            answer({Response::Kind::failed, brokeOff});
        } else if (const std::optional<ModelReplies::Completion> completion = ModelReplies::completion(reply.body)) {
            answer({Response::Kind::replied, completion->text.trimmed(),
                    completion->cutOff ? Response::Ending::cutOff : Response::Ending::complete});
        } else {
            answer({Response::Kind::failed, unreadable});
        }
    }

    // The reply of a stream as far as it went.
    Response streamedResponse()
    {
        const QString text = m_stream.text().trimmed();
        switch (m_stream.state()) {
        case ChatStream::State::finished:
            return {Response::Kind::replied, text};
        case ChatStream::State::cutOff:
            // "length" is said both at the limit asked for and when the
            // model's context ran out before it.
            return {Response::Kind::replied, text,
                    m_stream.writtenTokens() < m_job.maxTokens ? Response::Ending::contextFull
                                                               : Response::Ending::cutOff};
        case ChatStream::State::failed:
            return {Response::Kind::failed, serverError(m_stream.error())};
        case ChatStream::State::unreadable:
            if (text.isEmpty())
                return {Response::Kind::failed, unreadable};
            return {Response::Kind::replied, text, Response::Ending::unreadable};
        case ChatStream::State::writing:
            break;
        }
        // A server that ignored "stream" sends its reply whole.
        if (text.isEmpty()) {
            if (const std::optional<ModelReplies::Completion> whole = ModelReplies::completion(m_raw))
                return {Response::Kind::replied, whole->text.trimmed(),
                        whole->cutOff ? Response::Ending::cutOff : Response::Ending::complete};
            return {Response::Kind::failed, m_stream.sawLines() || m_raw.isEmpty() ? brokeOff : unreadable};
        }
        return {Response::Kind::replied, text, Response::Ending::brokeOff};
    }

    // The reply of a stream that this program stopped at one of its limits.
    Response stoppedResponse(LoopbackReply::Outcome outcome)
    {
        Response response = streamedResponse();
        if (response.kind == Response::Kind::replied && response.ending == Response::Ending::brokeOff)
            response.ending = outcome == LoopbackReply::Outcome::wentQuiet ? Response::Ending::wentQuiet
                                                                           : Response::Ending::stopped;
        return response;
    }

    void answer(Response response)
    {
        if (m_answered)
            return;
        m_answered = true;
        if (m_call)
            m_call->abort();
        if (response.text == LocalModel::keyText() || response.text == LocalModel::notReadyText())
            LocalModel::shared().requestRefused(response.text);
        else if (response.kind != Response::Kind::replied || response.ending == Response::Ending::brokeOff
                 || response.ending == Response::Ending::wentQuiet)
            LocalModel::shared().requestFailed();
        if (response.kind == Response::Kind::unavailable && response.text.isEmpty())
            response.text = notAvailable;
        toContext([done = m_done, response] { done(response); });
        deleteLater();
    }

    template <typename Call>
    void toContext(Call call)
    {
        QMutexLocker locker(&m_context->lock);
        if (m_context->context)
            QMetaObject::invokeMethod(m_context->context, std::move(call), Qt::QueuedConnection);
    }

    const QString m_instructions;
    const QString m_prompt;
    const Job m_job;
    // Not owned; cleared when it goes.
    const std::shared_ptr<ContextLink> m_context;
    std::function<void(const Response &)> m_done;
    std::function<void(const QString &)> m_written;
    LoopbackCall *m_call = nullptr;
    ChatStream m_stream;
    QByteArray m_raw;
    QString m_model;
    bool m_answered = false;
};

} // namespace

const Job &answerJob()
{
    // A few hundred tokens hold one to three sentences with room to spare; a
    // model that runs on is stopped there instead of filling its context.
    // A new "Question:" would be the model going on with the prompt's form.
    static const Job job{400, 0.2, {QStringLiteral("\nQuestion:")}, true};
    return job;
}

const Job &nameJob()
{
    // Six words are at most a few tokens each; the name is one line.
    static const Job job{32, 0.2, {QStringLiteral("\n")}, false};
    return job;
}

QString setupLine()
{
    return QStringLiteral("To have answers written, start a local model server such as Ollama or llama.cpp's "
                          "llama-server on this computer.");
}

QString configuredBase()
{
    const QString base = setting("VantrelloModelURL");
    return base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base;
}

QString chosenModel()
{
    return setting("VantrelloModelName");
}

QByteArray key()
{
    return setting("VantrelloModelKey").toUtf8();
}

std::optional<QString> availabilityMessage()
{
    return LocalModel::shared().availabilityMessage();
}

void respond(const QString &instructions, const QString &prompt, const Job &job, QObject *context,
             std::function<void(const Response &)> done, std::function<void(const QString &)> written)
{
    LocalModel &model = LocalModel::shared();
    auto link = std::make_shared<ContextLink>();
    link->context = context;
    // Direct: on the context's thread, before it is gone.
    QObject::connect(context, &QObject::destroyed, [link] {
        QMutexLocker locker(&link->lock);
        link->context = nullptr;
    });
    auto *request = new ChatRequest(instructions, prompt, job, link, std::move(done), std::move(written));
    request->moveToThread(model.thread());
    // The request goes with its caller's context, closing its connection.
    QObject::connect(context, &QObject::destroyed, request, &QObject::deleteLater);
    QMetaObject::invokeMethod(request, [request] { request->start(); }, Qt::QueuedConnection);
}

void setTimeouts(int availabilityMs, int replyMs, int quietMs)
{
    LocalModel::shared().setIntervals(5'000, availabilityMs, 5'000);
    replyTimeoutMs = replyMs;
    quietTimeoutMs = quietMs;
}

int replyLimitMs()
{
    return replyTimeoutMs.load();
}

int quietLimitMs()
{
    return quietTimeoutMs.load();
}

} // namespace OnDeviceAI
