#include "Vantrello/platform/LoopbackHttp.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The loopback address among a name's addresses, or nothing: a name must
// resolve to loopback addresses only, since one outside address among them
// could be where the next lookup points.
std::optional<QHostAddress> onlyLoopback(const QHostInfo &info)
{
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty())
        return std::nullopt;
    for (const QHostAddress &address : addresses) {
        if (!address.isLoopback())
            return std::nullopt;
    }
    return addresses.constFirst();
}

// The manager of the calls made on the calling thread, made on its first call
// and kept while the thread lives. A manager does its connections' work on a
// thread of its own, which it joins when deleted: with a manager per call,
// every call that ended made its maker (the window, for the model's checks
// and answers) wait for that thread to get a core, behind every other
// program of a busy machine.
QNetworkAccessManager &managerOfThisThread()
{
    thread_local QPointer<QNetworkAccessManager> kept;
    if (kept)
        return *kept;
    auto *manager = new QNetworkAccessManager;
    manager->setProxy(QNetworkProxy::NoProxy);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QCoreApplication *application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread())
        manager->setParent(application);
    else
        QObject::connect(QThread::currentThread(), &QThread::finished, manager, &QObject::deleteLater);
    kept = manager;
    return *manager;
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

LoopbackCall::LoopbackCall(LoopbackRequest request, QObject *parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_deadline(new QTimer(this))
    , m_idle(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    m_idle->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { end(LoopbackReply::Outcome::timedOut); });
    connect(m_idle, &QTimer::timeout, this, [this] { end(LoopbackReply::Outcome::wentQuiet); });
    m_deadline->start(m_request.timeoutMs);

    // Everything is reported on a later turn, so that whoever made the call
    // has connected to it by then.
    const QUrl url = m_request.url;
    const std::optional<bool> loopback = isWebScheme(url) ? hostIsLoopbackAsWritten(url.host()) : false;
    if (loopback == false) {
        QTimer::singleShot(0, this, [this] { end(LoopbackReply::Outcome::notLoopback); });
        return;
    }
    if (loopback == true) {
        QUrl target = url;
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            target.setHost(QHostAddress(QHostAddress::LocalHost).toString());
        QTimer::singleShot(0, this, [this, target] { connectTo(target); });
        return;
    }
    m_lookup = QHostInfo::lookupHost(url.host(), this, [this, url](const QHostInfo &info) {
        m_lookup = -1;
        const std::optional<QHostAddress> address = onlyLoopback(info);
        if (!address) {
            end(LoopbackReply::Outcome::notLoopback);
            return;
        }
        QUrl target = url;
        target.setHost(address->toString());
        connectTo(target);
    });
}

LoopbackCall::~LoopbackCall()
{
    abort();
}

void LoopbackCall::abort()
{
    m_ended = true;
    m_deadline->stop();
    m_idle->stop();
    if (m_lookup >= 0) {
        QHostInfo::abortHostLookup(m_lookup);
        m_lookup = -1;
    }
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void LoopbackCall::connectTo(const QUrl &target)
{
    if (m_ended)
        return;
    QNetworkAccessManager &manager = managerOfThisThread();
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Calls share their thread's manager; nothing one server said carries
    // over to the next call.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!m_request.bearerToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_request.bearerToken);
    if (m_request.jsonBody.isEmpty()) {
        m_reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        m_reply = manager.post(request, m_request.jsonBody);
    }
    if (m_request.idleTimeoutMs > 0)
        m_idle->start(m_request.idleTimeoutMs);
    connect(m_reply, &QNetworkReply::readyRead, this, &LoopbackCall::readBody);
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        readBody();
        if (m_ended)
            return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            end(LoopbackReply::Outcome::unreachable);
        else if (m_reply->error() == QNetworkReply::RemoteHostClosedError)
            end(LoopbackReply::Outcome::brokeOff);
        else
            end(LoopbackReply::Outcome::answered);
    });
}

void LoopbackCall::readBody()
{
    if (m_ended || !m_reply)
        return;
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return;
    if (m_received + available > m_request.maxBytes) {
        end(LoopbackReply::Outcome::tooLarge);
        return;
    }
    if (m_request.idleTimeoutMs > 0)
        m_idle->start(m_request.idleTimeoutMs);
    const QByteArray piece = m_reply->readAll();
    m_received += piece.size();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_request.streamed && status >= 200 && status < 300)
        Q_EMIT bodyReceived(piece);
    else
        m_result.body += piece;
}

void LoopbackCall::end(LoopbackReply::Outcome outcome)
{
    if (m_ended)
        return;
    LoopbackReply result = std::move(m_result);
    result.outcome = outcome;
    if (m_reply)
        result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (outcome == LoopbackReply::Outcome::tooLarge || outcome == LoopbackReply::Outcome::timedOut
        || outcome == LoopbackReply::Outcome::wentQuiet || outcome == LoopbackReply::Outcome::notLoopback
        || outcome == LoopbackReply::Outcome::unreachable)
        result.body.clear();
    abort();
    Q_EMIT finished(result);
}
