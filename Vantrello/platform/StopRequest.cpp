#include "Vantrello/platform/StopRequest.h"

#include <QMutexLocker>

#include <utility>

void StopRequest::stop() const
{
    QMutexLocker locker(&m_state->lock);
    if (m_state->stopped.exchange(true, std::memory_order_acq_rel))
        return;
    // Under the lock: a context going away on its own thread waits here
    // before it is gone, and then drops what was posted to it.
    for (const auto &[context, then] : std::exchange(m_state->waiting, {}))
        QMetaObject::invokeMethod(context, then, Qt::QueuedConnection);
}

void StopRequest::whenStopped(QObject *context, std::function<void()> then) const
{
    QMutexLocker locker(&m_state->lock);
    if (isStopped()) {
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
