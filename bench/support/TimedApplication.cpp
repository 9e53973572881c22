#include "TimedApplication.h"

#include "Vantrello/platform/Background.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QThread>

#include <cxxabi.h>
#include <cstdlib>
#include <time.h>

namespace {

qint64 threadMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The name of a type from its mangled name, or the mangled name when it
// has none.
QByteArray demangled(const char *mangled)
{
    int status = 0;
    char *name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QByteArray text = status == 0 && name ? QByteArray(name) : QByteArray(mangled);
    std::free(name);
    return text;
}

QByteArray describe(const char *receiver, const char *parent, const char *work, int type)
{
    // A background result is named by the work it finishes: the type of the
    // completion, which names the function that asked for the work.
    QByteArray what = work ? "result of " + demangled(work) : QByteArray(receiver);
    if (parent)
        what += QByteArray(" in ") + parent;
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return what + ", " + (name ? QByteArray(name) : QByteArray::number(type));
}

QByteArray format(const TimedApplication::Event &event)
{
    if (event.what.isEmpty())
        return "0 ms";
    return QByteArray::number(event.wallMs) + " ms (" + QByteArray::number(event.cpuMs) + " ms of CPU, " + event.what
        + ")";
}

} // namespace

bool TimedApplication::notify(QObject *receiver, QEvent *event)
{
    // Only the main thread's own events: a worker's would be timed on the
    // worker's clocks, and its waits for a core counted as the window's.
    if (m_depth > 0 || QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    // Taken before: the event may delete its receiver. Class names are
    // static, so keeping their pointers costs nothing per event.
    const char *receiverClass = receiver->metaObject()->className();
    const char *parentClass = receiver->parent() ? receiver->parent()->metaObject()->className() : nullptr;
    const auto *delivery = dynamic_cast<const BackgroundDelivery *>(receiver);
    const char *work = delivery ? delivery->work() : nullptr;
    const int type = int(event->type());
    ++m_depth;
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = threadMicroseconds();
    const bool result = QApplication::notify(receiver, event);
    const qint64 cpu = (threadMicroseconds() - cpuBefore) / 1000;
    const qint64 wall = clock.elapsed();
    --m_depth;
    if (wall > m_longestWall.wallMs)
        m_longestWall = {wall, cpu, describe(receiverClass, parentClass, work, type)};
    if (cpu > m_longestCpu.cpuMs)
        m_longestCpu = {wall, cpu, describe(receiverClass, parentClass, work, type)};
    return result;
}

void TimedApplication::reset()
{
    m_longestWall = {};
    m_longestCpu = {};
}

TimedApplication *TimedApplication::instance()
{
    return dynamic_cast<TimedApplication *>(QCoreApplication::instance());
}

QByteArray describeLongestEvents()
{
    TimedApplication *application = TimedApplication::instance();
    if (!application)
        return {};
    QByteArray text = "longest event " + format(application->longestWall());
    if (application->longestCpu().cpuMs > application->longestWall().cpuMs)
        text += ", most CPU in one event " + format(application->longestCpu());
    application->reset();
    return text;
}
