#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkReply;
class QTimer;

// One HTTP request to a server on this machine. Only loopback addresses are
// used: the host must be an address in 127.0.0.0/8 or ::1, or a name all of
// whose addresses are; anything else is refused before any connection is
// made, and the connection goes to the address that was checked. No proxy,
// no cache, no redirects followed (a redirect is returned as its status).
struct LoopbackReply
{
    enum class Outcome {
        answered,    // the server sent a status (any status) and its whole body
        notLoopback, // refused without connecting: not http(s), or not this machine
        unreachable, // no connection
        brokeOff,    // the server closed the connection before the body's end
        timedOut,    // no complete reply within the time given
        wentQuiet,   // no piece of the body within the idle time given
        tooLarge,    // the reply was longer than allowed
    };
    Outcome outcome = Outcome::unreachable;
    int status = 0; // the HTTP status, once the server sent one
    // The body when not streamed (or the server answered with an error
    // status), at most the allowed size.
    QByteArray body;
};

struct LoopbackRequest
{
    QUrl url;
    QByteArray jsonBody;    // empty: GET; else POST as application/json
    QByteArray bearerToken; // sent as "Authorization: Bearer …" when not empty
    int timeoutMs = 10'000; // for the whole reply
    // The longest silence allowed between two pieces of the body (0: only
    // the whole reply's time counts).
    int idleTimeoutMs = 0;
    qint64 maxBytes = 1024 * 1024; // the body, streamed or not
    // A successful (2xx) body goes piece by piece to bodyReceived instead
    // of into the reply.
    bool streamed = false;
};

// A request under way, started at once on the thread that creates it (which
// must run an event loop; the socket I/O itself is Qt's, off that thread).
// The calls of a thread share one connection manager, kept while the thread
// lives, so that a call never starts a thread and its end never waits for
// one.
// It reports `finished` exactly once, unless it is aborted first; deleting
// it or calling abort() closes the connection, so that the server stops.
class LoopbackCall : public QObject
{
    Q_OBJECT

public:
    explicit LoopbackCall(LoopbackRequest request, QObject *parent = nullptr);
    ~LoopbackCall() override;

    void abort();

Q_SIGNALS:
    // A piece of a streamed 2xx body, in order.
    void bodyReceived(const QByteArray &piece);
    void finished(const LoopbackReply &reply);

private:
    void connectTo(const QUrl &target);
    void readBody();
    void end(LoopbackReply::Outcome outcome);

    LoopbackRequest m_request;
    // Owned by the thread's manager, which may go first as the program ends.
    QPointer<QNetworkReply> m_reply;
    QTimer *m_deadline = nullptr;
    QTimer *m_idle = nullptr;
    LoopbackReply m_result;
    qint64 m_received = 0;
    int m_lookup = -1;
    bool m_ended = false;
};

// Whether `host` is on this machine as far as can be told without a
// lookup: true for a loopback address or "localhost", false for any other
// address (or an empty host), nothing for a name that needs resolving.
std::optional<bool> hostIsLoopbackAsWritten(const QString &host);
