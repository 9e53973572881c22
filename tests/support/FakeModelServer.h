#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A stand-in for a local model server: a TCP server on 127.0.0.1 speaking
// just enough HTTP/1.1 for one request per connection. Each path answers
// with the status, body and delay set for it (404 when none). Lives on the
// test's thread; the test must run its event loop while a client waits.
class FakeModelServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        QByteArray extraHeaders; // each ending in "\r\n"
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    FakeModelServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    // The base address to give VantrelloModelURL.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_server.serverPort()); }

    void answer(const QByteArray &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    // The usual answers of a working server with one model.
    void answerAsWorking(const QByteArray &reply)
    {
        answer("/v1/models", {200, R"({"object":"list","data":[{"id":"tiny-model","object":"model"}]})", 0, {}});
        answer("/v1/chat/completions", {200, chatReply(reply), 0, {}});
    }
    static QByteArray chatReply(const QByteArray &content)
    {
        return R"({"choices":[{"index":0,"message":{"role":"assistant","content":)"
               + QJsonDocument::fromVariant(QVariantList{QString::fromUtf8(content)}).toJson(QJsonDocument::Compact).mid(1).chopped(1)
               + "}}]}";
    }

    const QList<Request> &requests() const { return m_requests; }
    int connections() const { return m_connections; }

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
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
            Request request{requestLine.value(0), requestLine.value(1), buffer->mid(headerEnd + 4, length)};
            m_requests.append(request);
            buffer->clear();
            const Answer answer = m_answers.value(request.path, Answer{404, R"({"error":"not found"})", 0, {}});
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(answer.delayMs, socket, [guarded, answer] {
                if (!guarded)
                    return;
                QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n"
                                      + "Content-Type: application/json\r\nConnection: close\r\n" + answer.extraHeaders
                                      + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n"
                                      + answer.body;
                guarded->write(response);
                guarded->disconnectFromHost();
            });
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
    int m_connections = 0;
};
