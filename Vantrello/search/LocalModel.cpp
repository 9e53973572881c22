/*
 * Looks for a usable model server by asking one address after another, and tells views and waiting
 * callers how that went. check() builds the candidate list, tryServer() asks one for its models,
 * and listed() accepts it or passOver() notes what it lacks and goes on. settle() ends the check:
 * it stores the result, emits stateChanged(), releases the callers queued by whenKnown() and arms
 * the follow timer, which leads back to check() while a view is shown. Each check has a number,
 * and replies to an older one are dropped.
 */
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
const QString noKey = QStringLiteral("The local model wants a key. Vantrello's README says how to give it one.");
const QString wrongKey = QStringLiteral(
    "The local model didn't accept the key Vantrello gave it. Vantrello's README says how to give it another.");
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
    // Built on the first call. shared() copies the list into its instance, so a change made after
    // that has no effect there.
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

QString LocalModel::keyText()
{
    return OnDeviceAI::key().isEmpty() ? noKey : wrongKey;
}

// With `alone` the sentence stands as the whole message; otherwise it is one line of a list, so it
// must name its server.
QString LocalModel::lackingSentence(const Lacking &server, bool alone)
{
    const bool ollama = server.kind == QLatin1String("Ollama");
    // Servers that want a key or are still loading are passed over before their kind is asked for,
    // so in a list they are named by address.
    const QString name = server.kind.isEmpty() ? QStringLiteral("The model server at ") + server.base : server.kind;
    switch (server.why) {
    case Lacking::Why::key:
        if (alone)
            return keyText();
        return OnDeviceAI::key().isEmpty() ? name + QStringLiteral(" wants a key.")
                                           : name + QStringLiteral(" didn't accept the key Vantrello gave it.");
    case Lacking::Why::loading:
        return alone ? notReady : name + QStringLiteral(" is still loading its model.");
    case Lacking::Why::model:
        return ollama ? noOllamaModel : name + QStringLiteral(" has no model to answer with.");
    case Lacking::Why::namedModel:
        return name + QStringLiteral(" has no model named “%1”.").arg(OnDeviceAI::chosenModel());
    }
    return notNow;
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
    // One shot per round: settle() arms the timer again once the check it started has ended.
    m_followTimer->setSingleShot(true);
    connect(m_followTimer, &QTimer::timeout, this, [this] {
        if (!m_shown.isEmpty())
            check();
    });
}

LocalModel &LocalModel::shared()
{
    // Made once, even when several threads call at the same time, and not deleted. The application
    // object must already exist, since its thread is read here.
    static LocalModel *const model = [] {
        auto *made = new LocalModel(sharedLocalServers());
        QThread *mainThread = QCoreApplication::instance()->thread();
        // An object can only be pushed to another thread from the one it lives in, which here is
        // the caller's. The timer moves along because it is a child.
        if (made->thread() != mainThread)
            made->moveToThread(mainThread);
        // Queued, so that the first check runs in the main thread's event loop even when another
        // thread made the instance.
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
    // Pairs with the locked writes in settle(), requestRefused() and dropModel(), so that another
    // thread doesn't read the message while it is being replaced.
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
    // New values count from their next use: a timer or request already running keeps the old one.
    m_freshMs = freshMs;
    m_checkTimeoutMs = checkTimeoutMs;
    m_followMs = followMs;
}

void LocalModel::check()
{
    const QString configured = OnDeviceAI::configuredBase();
    // A caller that arrives during a check for the same address shares its result. For another
    // address the code goes on, and the new number below makes the old check's replies stale.
    if (m_checking && m_checkedFor == configured)
        return;
    m_checking = true;
    m_checkedFor = configured;
    m_candidates = m_localServers;
    if (!configured.isEmpty()) {
        // Removed before it is put first, so it isn't asked twice: with 11434 and 8080 as local
        // servers and 8080 configured, the order is 8080, 11434.
        m_candidates.removeAll(configured);
        m_candidates.prepend(configured);
    }
    m_lacking.clear();
    tryServer(++m_check, 0);
}

void LocalModel::tryServer(quint64 check, qsizetype next)
{
    // Past the last candidate, so no server could be used. With no candidates at all this is
    // reached inside check() itself, before it returns.
    if (next >= m_candidates.size()) {
        Found none;
        // A single lacking server gets the full advice, and its address and kind are kept although
        // the state is unavailable.
        if (m_lacking.size() == 1) {
            none.message = lackingSentence(m_lacking.constFirst(), true);
            none.base = m_lacking.constFirst().base;
            none.kind = m_lacking.constFirst().kind;
        } else if (!m_lacking.isEmpty()) {
            QStringList lines{QStringLiteral("No model server on this computer can answer yet:")};
            for (const Lacking &server : std::as_const(m_lacking))
                lines.append(lackingSentence(server, false));
            none.message = lines.join(QLatin1Char('\n'));
        } else {
            // Nothing answered as a model server: without a configured address the user is told
            // how to set one up, with one only that it isn't available now.
            none.message = m_checkedFor.isEmpty() ? notEligible() : notNow;
        }
        settle(check, none);
        return;
    }
    const QString base = m_candidates[next];
    LoopbackRequest request;
    request.url = QUrl(base + QStringLiteral("/models"), QUrl::StrictMode);
    request.bearerToken = OnDeviceAI::key();
    request.timeoutMs = m_checkTimeoutMs;
    request.maxBytes = maxListBytes;
    auto *call = new LoopbackCall(request, this);
    connect(call, &LoopbackCall::finished, this, [=, this](const LoopbackReply &reply) {
        // The call is still emitting its signal, so it can't be deleted directly. This stands
        // before the number test so that calls of a dropped check are released too.
        call->deleteLater();
        // If check number 4 was replaced by 5 while this request ran, going on would mix its
        // servers into the new check's lists.
        if (check != m_check)
            return;
        const bool answered = reply.outcome == LoopbackReply::Outcome::answered;
        if (answered && (reply.status == 401 || reply.status == 403)) {
            passOver(check, next, {base, QString(), Lacking::Why::key});
            return;
        }
        if (answered && reply.status == 503) {
            passOver(check, next, {base, QString(), Lacking::Why::loading});
            return;
        }
        const std::optional<QStringList> models =
            answered && reply.status == 200 ? ModelReplies::listedModels(reply.body) : std::nullopt;
        if (!models) {
            // Not a model server (or none there): the next one is looked for.
            tryServer(check, next + 1);
            return;
        }
        // The list itself gives this server away, which saves the second request.
        if (ModelReplies::listedByLlamaServer(reply.body)) {
            listed(check, next, base, *models, QStringLiteral("llama-server"));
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
            // A failed version request only leaves the kind empty; the models already listed are
            // still used.
            listed(check, next, base, *models, ollama ? QStringLiteral("Ollama") : QString());
        });
    });
}

void LocalModel::listed(quint64 check, qsizetype next, const QString &base, const QStringList &models,
                        const QString &kind)
{
    // A new check may have begun while the version request was under way.
    if (check != m_check)
        return;
    Found found;
    found.base = base;
    found.kind = kind;
    const QString chosen = OnDeviceAI::chosenModel();
    if (!chosen.isEmpty()) {
        // Ollama takes a name without its tag as the ":latest" one.
        if (models.contains(chosen) || models.contains(chosen + QStringLiteral(":latest")))
            found.models = {chosen};
    } else {
        for (const QString &model : models) {
            if (!ModelReplies::isEmbeddingModel(model))
                found.models.append(model);
        }
    }
    // Either no listed model can chat or the chosen one isn't listed. The search goes on, so a
    // later server may still serve.
    if (found.models.isEmpty()) {
        passOver(check, next, {base, kind, chosen.isEmpty() ? Lacking::Why::model : Lacking::Why::namedModel});
        return;
    }
    found.state = State::available;
    settle(check, found);
}

void LocalModel::passOver(quint64 check, qsizetype next, const Lacking &server)
{
    // Noted before moving on, because the next step may be the end of the candidates, where this
    // list is turned into the message.
    m_lacking.append(server);
    tryServer(check, next + 1);
}

void LocalModel::settle(quint64 check, const Found &found)
{
    if (check != m_check)
        return;
    // Cleared before the signal, so that a slot which calls check() can start a new one.
    m_checking = false;
    m_fresh = QDeadlineTimer(m_freshMs);
    // Compared before the fields are overwritten, so that a repeated check with the same result
    // causes no signal.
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
    // Emitted after the lock is released and all fields are set: a slot that calls
    // availabilityMessage() takes the same mutex, which can't be locked twice by one thread.
    if (changed)
        Q_EMIT stateChanged();
    // Emptied in one step, so each callback is run for one check only. Those whose context has
    // been destroyed are skipped.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[context, then] : waiting) {
        if (context)
            QMetaObject::invokeMethod(context, then, Qt::QueuedConnection);
    }
    // Does nothing if a slot of stateChanged() has already begun another check; that one arms the
    // timer when it settles.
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
    // Queued before check(), which settles at once when there are no candidates; added afterwards,
    // the callback would wait for some later check.
    m_waiting.append({context, std::move(then)});
    check();
}

void LocalModel::requestFailed()
{
    check();
}

void LocalModel::requestRefused(const QString &sentence)
{
    // The same refusal met by several requests is announced once.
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
    // Nothing is announced for a model already dropped. The drop isn't remembered elsewhere, so
    // the next settle() replaces the list with what the server reports.
    if (m_models.removeAll(model) == 0)
        return;
    // An available state needs at least one model, so dropping the last one ends it.
    if (m_models.isEmpty()) {
        QMutexLocker locker(&m_lock);
        m_state = State::unavailable;
        m_message = lackingSentence({m_base, m_kind, Lacking::Why::model}, true);
    }
    Q_EMIT stateChanged();
}

void LocalModel::follow(QObject *view)
{
    view->installEventFilter(this);
    // By then the view is partly destroyed; shownChanged() uses the pointer only as a key to
    // remove.
    connect(view, &QObject::destroyed, this, [this, view] { shownChanged(view, false); });
    // A view already on screen had its show event before the filter was installed.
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
        // Read before the insert. Only the first shown view asks for a check here; for further
        // ones the timer or a running check is already at work.
        const bool wasFollowing = !m_shown.isEmpty();
        m_shown.insert(view);
        // A view that comes on screen shows a state checked just now.
        if (!wasFollowing && !m_checking
            && (m_state != State::available || m_fresh.hasExpired() || m_checkedFor != OnDeviceAI::configuredBase()))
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
    // The interval runs from the end of a check: at 5000 ms, checks that take 2 seconds start 7
    // seconds apart and don't overlap.
    if (!m_shown.isEmpty() && !m_checking)
        m_followTimer->start(m_followMs);
}
