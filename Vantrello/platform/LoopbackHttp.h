#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// One HTTP request to a server on this machine. Only loopback addresses are
// used: the host must be an address in 127.0.0.0/8 or ::1, or a name all of
// whose addresses are; anything else is refused before any connection is
// made, and the connection goes to the address that was checked. No proxy,
// no cache, no redirects followed (a redirect is returned as its status).
struct LoopbackReply
{
    enum class Outcome {
        answered,    // the server sent a status (any status)
        notLoopback, // refused without connecting: not http(s), or not this machine
        unreachable, // no connection, or it broke off
        timedOut,    // no complete reply within the time given
        tooLarge,    // the reply was longer than allowed
    };
    Outcome outcome = Outcome::unreachable;
    int status = 0; // the HTTP status when answered
    QByteArray body;
};

// Sends GET (an empty `jsonBody`) or POST with `jsonBody` as
// application/json, waits at most `timeoutMs` for the whole reply, and reads
// at most `maxBytes` of its body. Blocking, with an event loop of its own:
// call it off the main thread only. Thread-safe.
LoopbackReply loopbackRequest(const QUrl &url, const QByteArray &jsonBody, int timeoutMs, qint64 maxBytes);

// Whether `host` is on this machine as far as can be told without a
// lookup: true for a loopback address or "localhost", false for any other
// address (or an empty host), nothing for a name that needs resolving.
std::optional<bool> hostIsLoopbackAsWritten(const QString &host);
