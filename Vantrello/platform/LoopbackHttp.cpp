#include "Vantrello/platform/LoopbackHttp.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <optional>

namespace {

// The loopback address to connect to for `host`, or nothing when the host
// is not on this machine. A name must resolve to loopback addresses only:
// one outside address among them could be where the next lookup points.
std::optional<QHostAddress> loopbackAddress(const QString &host)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal.isLoopback() ? std::optional<QHostAddress>(literal) : std::nullopt;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    if (host.isEmpty())
        return std::nullopt;
    const QHostInfo info = QHostInfo::fromName(host);
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty())
        return std::nullopt;
    for (const QHostAddress &address : addresses) {
        if (!address.isLoopback())
            return std::nullopt;
    }
    return addresses.constFirst();
}

} // namespace

std::optional<bool> hostIsLoopbackAsWritten(const QString &host)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal.isLoopback();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (host.isEmpty())
        return false;
    return std::nullopt;
}

LoopbackReply loopbackRequest(const QUrl &url, const QByteArray &jsonBody, int timeoutMs, qint64 maxBytes)
{
    LoopbackReply result;
    const QString scheme = url.scheme();
    const std::optional<QHostAddress> address =
        (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            ? loopbackAddress(url.host())
            : std::nullopt;
    if (!address) {
        result.outcome = LoopbackReply::Outcome::notLoopback;
        return result;
    }
    QUrl target = url;
    target.setHost(address->toString());

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply *reply = nullptr;
    if (jsonBody.isEmpty()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = manager.post(request, jsonBody);
    }

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (result.body.size() + reply->bytesAvailable() > maxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        result.body += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (!tooLarge && !timedOut) {
        if (result.body.size() + reply->bytesAvailable() > maxBytes)
            tooLarge = true;
        else
            result.body += reply->readAll();
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge) {
        result.outcome = LoopbackReply::Outcome::tooLarge;
    } else if (timedOut) {
        result.outcome = LoopbackReply::Outcome::timedOut;
    } else if (status.isValid() && reply->error() != QNetworkReply::RemoteHostClosedError) {
        result.outcome = LoopbackReply::Outcome::answered;
        result.status = status.toInt();
    } else {
        result.outcome = LoopbackReply::Outcome::unreachable;
    }
    if (result.outcome != LoopbackReply::Outcome::answered)
        result.body.clear();
    delete reply;
    return result;
}
