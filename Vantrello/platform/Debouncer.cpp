#include "Vantrello/platform/Debouncer.h"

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
