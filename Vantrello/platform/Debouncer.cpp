#include "Vantrello/platform/Debouncer.h"

#include <QMutexLocker>

void CancellationToken::cancel() const
{
    QMutexLocker locker(&m_state->lock);
    if (m_state->cancelled.exchange(true, std::memory_order_acq_rel))
        return;
    // Under the lock: a context going away on its own thread waits here
    // before it is gone, and then drops what was posted to it.
    for (const auto &[context, then] : std::exchange(m_state->waiting, {}))
        QMetaObject::invokeMethod(context, then, Qt::QueuedConnection);
}

void CancellationToken::whenCancelled(QObject *context, std::function<void()> then) const
{
    QMutexLocker locker(&m_state->lock);
    if (isCancelled()) {
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
        return;
    }
    m_state->waiting.append({context, std::move(then)});
    // Direct: on the context's own thread, as it goes.
    QObject::connect(context, &QObject::destroyed, [state = m_state, context] {
        QMutexLocker gone(&state->lock);
        state->waiting.removeIf([context](const auto &waiting) { return waiting.first == context; });
    });
}

Debouncer::Debouncer(std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
    , m_interval(interval)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % late; the waits are short and tests
    // shorten them further, so the precise kind costs nothing noticeable.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &Debouncer::fire);
}

void Debouncer::request(Job job)
{
    m_token.cancel();
    m_token = CancellationToken();
    m_job = std::move(job);
    m_timer.start();
}

void Debouncer::cancel()
{
    m_timer.stop();
    m_token.cancel();
    m_job = nullptr;
}

void Debouncer::fire()
{
    // The job may request again from inside itself, which replaces m_job.
    const Job job = std::exchange(m_job, nullptr);
    const CancellationToken token = m_token;
    if (job && !token.isCancelled())
        job(token);
}
