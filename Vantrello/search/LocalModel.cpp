#include "Vantrello/search/LocalModel.h"

#include "Vantrello/platform/LoopbackHttp.h"
#include "Vantrello/search/ModelReplies.h"
#include "Vantrello/search/OnDeviceAI.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QVariant>

namespace {

const QString checking = QStringLiteral("Checking…");
const QString notNow = QStringLiteral("The local model isn't available right now.");
const QString notReady = QStringLiteral("The local model is still loading. Try again in a little while.");
const QString wantsKey = QStringLiteral(
    "The local model server wants a key. Start Vantrello with the key in VantrelloModelKey to use it.");
const QString noModel = QStringLiteral("The local model server has no model to answer with.");
const QString noOllamaModel = QStringLiteral(
    "Ollama has no model yet. Run “ollama pull llama3.2” in a terminal to get one, then try again.");

// A list of models is a short text.
constexpr qint64 maxListBytes = 256 * 1024;

QString notEligible()
{
    return QStringLiteral("No local model is set up, so Vantrello shows the matching passages instead.\n")
           + OnDeviceAI::setupLine();
}

QStringList &sharedLocalServers()
{
    static QStringList servers = LocalModel::usualLocalServers();
    return servers;
}

// Ollama answers /api/version beside its /v1.
QUrl versionUrl(const QString &base)
{
    QString root = base;
    if (root.endsWith(QLatin1String("/v1")))
        root.chop(3);
    return QUrl(root + QStringLiteral("/api/version"), QUrl::StrictMode);
}

} // namespace

QString LocalModel::notNowText()
{
    return notNow;
}

QString LocalModel::notReadyText()
{
    return notReady;
}

QString LocalModel::wantsKeyText()
{
    return wantsKey;
}

QStringList LocalModel::usualLocalServers()
{
    return {QStringLiteral("http://127.0.0.1:11434/v1"), QStringLiteral("http://127.0.0.1:8080/v1")};
}

LocalModel::LocalModel(QStringList localServers, QObject *parent)
    : QObject(parent)
    , m_localServers(std::move(localServers))
    , m_followTimer(new QTimer(this))
{
    m_followTimer->setSingleShot(true);
    connect(m_followTimer, &QTimer::timeout, this, [this] {
        if (!m_shown.isEmpty())
            check();
    });
}

LocalModel &LocalModel::shared()
{
    static LocalModel *const model = [] {
        auto *made = new LocalModel(sharedLocalServers());
        QThread *mainThread = QCoreApplication::instance()->thread();
        if (made->thread() != mainThread)
            made->moveToThread(mainThread);
        QMetaObject::invokeMethod(made, &LocalModel::check, Qt::QueuedConnection);
        return made;
    }();
    return *model;
}

void LocalModel::setSharedLocalServers(const QStringList &servers)
{
    sharedLocalServers() = servers;
}

std::optional<QString> LocalModel::availabilityMessage() const
{
    QMutexLocker locker(&m_lock);
    if (m_state == State::checking)
        return checking;
    return m_message;
}

QString LocalModel::serverLine() const
{
    if (m_state != State::available)
        return availabilityMessage().value_or(QString());
    const QString server = m_kind.isEmpty() ? QStringLiteral("the model server") : m_kind;
    const QString model = m_models.value(0);
    if (model.isEmpty())
        return QStringLiteral("Using %1 at %2.").arg(server, m_base);
    return QStringLiteral("Using “%1” from %2 at %3.").arg(model, server, m_base);
}

void LocalModel::setIntervals(int freshMs, int checkTimeoutMs, int followMs)
{
    m_freshMs = freshMs;
    m_checkTimeoutMs = checkTimeoutMs;
    m_followMs = followMs;
}

void LocalModel::check()
{
    const QString configured = OnDeviceAI::configuredBase();
    if (m_checking && m_checkedFor == configured)
        return;
    m_checking = true;
    m_checkedFor = configured;
    const quint64 check = ++m_check;
    if (!configured.isEmpty())
        tryServer(check, {configured}, 0, true);
    else
        tryServer(check, m_localServers, 0, false);
}

void LocalModel::tryServer(quint64 check, const QStringList &servers, qsizetype next, bool configured)
{
    if (next >= servers.size()) {
        Found none;
        none.message = configured ? notNow : notEligible();
        settle(check, none);
        return;
    }
    const QString base = servers[next];
    LoopbackRequest request;
    request.url = QUrl(base + QStringLiteral("/models"), QUrl::StrictMode);
    request.bearerToken = OnDeviceAI::key();
    request.timeoutMs = m_checkTimeoutMs;
    request.maxBytes = maxListBytes;
    auto *call = new LoopbackCall(request, this);
    connect(call, &LoopbackCall::finished, this, [=, this](const LoopbackReply &reply) {
        call->deleteLater();
        if (check != m_check)
            return;
        const bool answered = reply.outcome == LoopbackReply::Outcome::answered;
        Found found;
        found.base = base;
        if (answered && (reply.status == 401 || reply.status == 403)) {
            found.message = wantsKey;
            settle(check, found);
            return;
        }
        if (answered && reply.status == 503) {
            found.message = notReady;
            settle(check, found);
            return;
        }
        const std::optional<QStringList> models =
            answered && reply.status == 200 ? ModelReplies::listedModels(reply.body) : std::nullopt;
        if (!models) {
            // Not a model server (or none there): the next one is looked for.
            tryServer(check, servers, next + 1, configured);
            return;
        }
        if (ModelReplies::listedByLlamaServer(reply.body)) {
            listed(check, base, *models, QStringLiteral("llama-server"));
            return;
        }
        LoopbackRequest version;
        version.url = versionUrl(base);
        version.bearerToken = request.bearerToken;
        version.timeoutMs = m_checkTimeoutMs;
        version.maxBytes = maxListBytes;
        auto *ask = new LoopbackCall(version, this);
        connect(ask, &LoopbackCall::finished, this, [=, this](const LoopbackReply &answer) {
            ask->deleteLater();
            const bool ollama = answer.outcome == LoopbackReply::Outcome::answered && answer.status == 200
                                && ModelReplies::isOllamaVersion(answer.body);
            listed(check, base, *models, ollama ? QStringLiteral("Ollama") : QString());
        });
    });
}

void LocalModel::listed(quint64 check, const QString &base, const QStringList &models, const QString &kind)
{
    if (check != m_check)
        return;
    Found found;
    found.base = base;
    found.kind = kind;
    const QString chosen = OnDeviceAI::chosenModel();
    if (!chosen.isEmpty()) {
        found.models = {chosen};
    } else {
        for (const QString &model : models) {
            if (!ModelReplies::isEmbeddingModel(model))
                found.models.append(model);
        }
    }
    if (found.models.isEmpty())
        found.message = kind == QLatin1String("Ollama") ? noOllamaModel : noModel;
    else
        found.state = State::available;
    settle(check, found);
}

void LocalModel::settle(quint64 check, const Found &found)
{
    if (check != m_check)
        return;
    m_checking = false;
    m_fresh = QDeadlineTimer(m_freshMs);
    const bool changed = found.state != m_state || found.message != m_message || found.base != m_base
                         || found.kind != m_kind || found.models != m_models;
    {
        QMutexLocker locker(&m_lock);
        m_state = found.state;
        m_message = found.message;
    }
    m_base = found.base;
    m_kind = found.kind;
    m_models = found.models;
    if (changed)
        Q_EMIT stateChanged();
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[context, then] : waiting) {
        if (context)
            QMetaObject::invokeMethod(context, then, Qt::QueuedConnection);
    }
    armFollowing();
}

void LocalModel::whenKnown(QObject *context, std::function<void()> then)
{
    const bool fresh = m_state == State::available && !m_checking && !m_fresh.hasExpired()
                       && m_checkedFor == OnDeviceAI::configuredBase();
    if (fresh) {
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
        return;
    }
    m_waiting.append({context, std::move(then)});
    check();
}

void LocalModel::requestFailed()
{
    check();
}

void LocalModel::requestRefused(const QString &sentence)
{
    if (m_state == State::unavailable && m_message == sentence)
        return;
    {
        QMutexLocker locker(&m_lock);
        m_state = State::unavailable;
        m_message = sentence;
    }
    Q_EMIT stateChanged();
}

void LocalModel::dropModel(const QString &model)
{
    if (m_models.removeAll(model) == 0)
        return;
    if (m_models.isEmpty()) {
        QMutexLocker locker(&m_lock);
        m_state = State::unavailable;
        m_message = m_kind == QLatin1String("Ollama") ? noOllamaModel : noModel;
    }
    Q_EMIT stateChanged();
}

void LocalModel::follow(QObject *view)
{
    view->installEventFilter(this);
    connect(view, &QObject::destroyed, this, [this, view] { shownChanged(view, false); });
    if (view->property("visible").toBool())
        shownChanged(view, true);
}

bool LocalModel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        shownChanged(watched, true);
    else if (event->type() == QEvent::Hide)
        shownChanged(watched, false);
    return QObject::eventFilter(watched, event);
}

void LocalModel::shownChanged(QObject *view, bool shown)
{
    if (shown) {
        const bool wasFollowing = !m_shown.isEmpty();
        m_shown.insert(view);
        // A view that comes on screen shows a state checked just now.
        if (!wasFollowing && !m_checking && (m_state != State::available || m_fresh.hasExpired()))
            check();
        armFollowing();
    } else {
        m_shown.remove(view);
        if (m_shown.isEmpty())
            m_followTimer->stop();
    }
}

bool LocalModel::isLooking() const
{
    return m_checking || m_followTimer->isActive();
}

void LocalModel::armFollowing()
{
    if (!m_shown.isEmpty() && !m_checking)
        m_followTimer->start(m_followMs);
}
