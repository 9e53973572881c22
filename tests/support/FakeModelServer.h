#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// A stand-in for a local model server: a TCP server on 127.0.0.1 speaking
// just enough HTTP/1.1 for one request per connection. Each path answers
// with the status, body and delay set for it (404 when none), or with a
// stream of server-sent events sent one every few milliseconds in chunked
// encoding, as llama-server and Ollama send them. It speaks like either:
// their /v1/models shapes, Ollama's /api/version, their error bodies. Lives
// on the test's thread; the test must run its event loop while a client
// waits.
class FakeModelServer
{
public:
    struct Answer
    {
        Answer(int status = 200, QByteArray body = {}, int delayMs = 0, QByteArray extraHeaders = {})
            : status(status), body(std::move(body)), delayMs(delayMs), extraHeaders(std::move(extraHeaders))
        {
        }
        // A 200 stream of these events, one per interval; the connection
        // closes after the last, with the chunked body's end only when
        // `complete`.
        static Answer stream(QList<QByteArray> events, int intervalMs = 5, bool complete = true)
        {
            Answer answer;
            answer.events = std::move(events);
            answer.eventIntervalMs = intervalMs;
            answer.complete = complete;
            return answer;
        }
        // A stream that sends its first `sent` events, then nothing more,
        // keeping the connection open (a model that went quiet).
        static Answer streamThenQuiet(QList<QByteArray> events, int sent, int intervalMs = 5)
        {
            Answer answer = stream(std::move(events), intervalMs);
            answer.quietAfter = sent;
            return answer;
        }

        int status = 200;
        QByteArray body;
        int delayMs = 0;
        QByteArray extraHeaders; // each ending in "\r\n"
        QList<QByteArray> events;
        int eventIntervalMs = 5;
        bool complete = true;
        int quietAfter = -1;
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray body;
        QByteArray authorization;
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    FakeModelServer() : FakeModelServer(0) {}
    explicit FakeModelServer(quint16 port)
    {
        m_server.listen(QHostAddress::LocalHost, port);
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    // The base address to give VantrelloModelURL.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_port); }
    quint16 port() const { return m_port; }
    // Stops taking connections (the port then refuses them), and takes them
    // again on the same port.
    void stop() { m_server.close(); }
    bool resume() { return m_server.listen(QHostAddress::LocalHost, m_port); }

    void answer(const QByteArray &path, Answer answer)
    {
        m_deciders.remove(path);
        m_answers.insert(path, std::move(answer));
    }
    // Answers `path` by what each request asks.
    void answerBy(const QByteArray &path, std::function<Answer(const Request &)> decide)
    {
        m_deciders.insert(path, std::move(decide));
    }
    // The usual answers of a working llama-server with one model.
    void answerAsWorking(const QByteArray &reply)
    {
        answer("/v1/models", {200, llamaServerModels("tiny-model")});
        answer("/v1/chat/completions", {200, chatReply(reply)});
    }
    // Ollama: its model list (`"data": null` when none is pulled) and
    // its /api/version.
    void answerAsOllama(const QStringList &models)
    {
        answer("/v1/models", {200, ollamaModels(models)});
        answer("/api/version", {200, R"({"version":"0.5.7"})"});
    }

    static QByteArray llamaServerModels(const QByteArray &id)
    {
        return R"({"object":"list","data":[{"id":")" + id
               + R"(","object":"model","created":1700000000,"owned_by":"llamacpp","meta":{"n_ctx_train":2048}}]})";
    }
    static QByteArray ollamaModels(const QStringList &ids)
    {
        if (ids.isEmpty())
            return R"({"object":"list","data":null})";
        QByteArray data;
        for (const QString &id : ids)
            data += QByteArray(data.isEmpty() ? "" : ",") + R"({"id":")" + id.toUtf8()
                    + R"(","object":"model","created":1700000000,"owned_by":"library"})";
        return R"({"object":"list","data":[)" + data + "]}";
    }
    static QByteArray quoted(const QByteArray &text)
    {
        return QJsonDocument::fromVariant(QVariantList{QString::fromUtf8(text)}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    static QByteArray chatReply(const QByteArray &content, const QByteArray &finishReason = "stop")
    {
        return R"({"choices":[{"index":0,"message":{"role":"assistant","content":)" + quoted(content)
               + R"(},"finish_reason":")" + finishReason + R"("}]})";
    }
    static QByteArray errorBody(const QByteArray &message, int code = 400)
    {
        return R"({"error":{"code":)" + QByteArray::number(code) + R"(,"message":)" + quoted(message)
               + R"(,"type":"invalid_request_error"}})";
    }
    // A streamed reply: one event per piece, the finish reason on the last
    // one (none: the stream stops without saying why), with llama-server's
    // count of the tokens written when one is given, then [DONE] when `done`.
    static QList<QByteArray> streamedReply(const QList<QByteArray> &pieces, const QByteArray &finishReason = "stop",
                                           bool done = true, int writtenTokens = -1)
    {
        QList<QByteArray> events;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const bool last = i + 1 == pieces.size();
            const QByteArray reason = last && !finishReason.isEmpty() ? '"' + finishReason + '"' : "null";
            const QByteArray timings = last && writtenTokens >= 0
                                           ? R"(,"timings":{"predicted_n":)" + QByteArray::number(writtenTokens) + "}"
                                           : QByteArray();
            events.append(R"(data: {"id":"c1","object":"chat.completion.chunk","choices":[{"index":0,"delta":{"content":)"
                          + quoted(pieces[i]) + R"(},"finish_reason":)" + reason + "}]" + timings + "}\n\n");
        }
        if (done)
            events.append("data: [DONE]\n\n");
        return events;
    }

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray &path) const
    {
        QList<Request> matching;
        for (const Request &request : m_requests) {
            if (request.path == path)
                matching.append(request);
        }
        return matching;
    }
    int connections() const { return m_connections; }
    // Streams whose client closed the connection before the stream's end.
    int streamsClosedByClient() const { return m_closedByClient; }
    // Requests whose client closed the connection while the server was still
    // waiting to answer (their delay).
    int requestsClosedWhileWaiting() const { return m_closedWhileWaiting; }
    // When the latest stream's first event was written (steady clock, ns;
    // 0 before any): a benchmark on another thread reads it.
    qint64 firstEventSentNs() const { return m_firstEventSentNs.load(); }

private:
    void serve(QTcpSocket *socket)
    {
        ++m_connections;
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray head = buffer->left(headerEnd);
            qsizetype length = 0;
            QByteArray authorization;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
                if (line.toLower().startsWith("authorization:"))
                    authorization = line.mid(14).trimmed();
            }
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
            Request request{requestLine.value(0), requestLine.value(1), buffer->mid(headerEnd + 4, length),
                            authorization};
            m_requests.append(request);
            buffer->clear();
            const auto decider = m_deciders.constFind(request.path);
            const Answer answer = decider != m_deciders.cend()
                                      ? (*decider)(request)
                                      : m_answers.value(request.path, Answer{404, R"({"error":"not found"})"});
            QPointer<QTcpSocket> guarded(socket);
            auto answering = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, answering] {
                if (!*answering)
                    ++m_closedWhileWaiting;
            });
            QTimer::singleShot(answer.delayMs, socket, [this, guarded, answer, answering] {
                if (!guarded)
                    return;
                *answering = true;
                if (!answer.events.isEmpty()) {
                    stream(guarded, answer);
                    return;
                }
                QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n"
                                      + "Content-Type: application/json\r\nConnection: close\r\n" + answer.extraHeaders
                                      + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n"
                                      + answer.body;
                guarded->write(response);
                guarded->disconnectFromHost();
            });
        });
    }

    void stream(QPointer<QTcpSocket> socket, const Answer &answer)
    {
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status)
                      + " OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\nConnection: close\r\n"
                      + answer.extraHeaders + "Transfer-Encoding: chunked\r\n\r\n");
        auto next = std::make_shared<qsizetype>(0);
        auto *timer = new QTimer(socket);
        QObject::connect(socket, &QTcpSocket::disconnected, timer, [this, next, answer, timer] {
            if (*next < answer.events.size())
                ++m_closedByClient;
            timer->stop();
        });
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, next, answer, timer] {
            if (*next == answer.quietAfter) {
                timer->stop();
                return;
            }
            if (*next < answer.events.size()) {
                const QByteArray &event = answer.events[*next];
                socket->write(QByteArray::number(event.size(), 16) + "\r\n" + event + "\r\n");
                if (*next == 0)
                    m_firstEventSentNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count();
                ++*next;
                return;
            }
            timer->stop();
            if (answer.complete)
                socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        });
        timer->start(answer.eventIntervalMs);
    }

    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QByteArray, Answer> m_answers;
    QHash<QByteArray, std::function<Answer(const Request &)>> m_deciders;
    QList<Request> m_requests;
    int m_connections = 0;
    int m_closedByClient = 0;
    int m_closedWhileWaiting = 0;
    std::atomic<qint64> m_firstEventSentNs{0};
};
