#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// A call for work to stop that also wakes whoever waits on another thread:
// a worker blocked on a reply (from a server, say) is told at once, not when
// it next looks. Cheap to copy (copies share one state); any thread.
class StopRequest
{
public:
    StopRequest() : m_state(std::make_shared<State>()) {}

    bool isStopped() const { return m_state->stopped.load(std::memory_order_acquire); }
    // Stops the work, once: every `then` waiting is posted to its context.
    void stop() const;
    // Runs `then` on the thread of `context` (which runs an event loop),
    // later, once the work is stopped, also when it already is; never after
    // `context` is gone.
    void whenStopped(QObject *context, std::function<void()> then) const;

private:
    struct State
    {
        std::atomic<bool> stopped{false};
        QMutex lock;
        QList<std::pair<QObject *, std::function<void()>>> waiting;
    };
    std::shared_ptr<State> m_state;
};
