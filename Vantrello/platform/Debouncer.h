#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// Whether a debounced job has been overtaken by a newer request. Cheap to
// copy; safe to read from any thread, so background work started by a job can
// look at it inside long loops and before it hands its result back.
class CancellationToken
{
public:
    CancellationToken() : m_cancelled(std::make_shared<std::atomic<bool>>(false)) {}

    bool isCancelled() const { return m_cancelled->load(std::memory_order_acquire); }
    void cancel() const { m_cancelled->store(true, std::memory_order_release); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// Runs the job of the last of a burst of requests once the burst has been
// quiet for the interval. A newer request cancels the pending one: its job
// never runs, and the token handed to a job that already started reads
// cancelled from then on. The wait is a single-shot timer on the monotonic
// clock, so changes of the wall clock do not shorten or stretch it.
//
// Lives on one thread (normally the main thread); jobs run on that thread.
class Debouncer : public QObject
{
    Q_OBJECT

public:
    using Job = std::function<void(const CancellationToken &)>;

    explicit Debouncer(std::chrono::milliseconds interval, QObject *parent = nullptr);

    std::chrono::milliseconds interval() const { return m_interval; }

    // Cancels the pending or running job's token and waits the interval
    // again before running `job`.
    void request(Job job);
    // Cancels the pending job (it never runs) and the token of the last one.
    void cancel();
    // Whether a job is waiting for its interval to pass.
    bool isPending() const { return m_timer.isActive(); }

private:
    void fire();

    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    Job m_job;
    CancellationToken m_token;
};
