#include "Vantrello/platform/ThreadPriority.h"

#include <QThread>
#include <QSemaphore>
#include <QThreadPool>

#include <memory>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

thread_local bool belowWindow = false;

// The kernel's I/O priority interface (linux/ioprio.h), which glibc does not
// wrap.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;

void lowerCpuPriority()
{
    // A raised nice value of this thread alone (Linux keeps one per thread).
    // At 10 the window, when both want the core, still gets about nine
    // tenths of it, and its thread, waking, takes the core at once. Beside
    // a busy program of the user's this work still gets a share that moves
    // it: at the lowest value (19) a first scan of 24,000 files there took
    // almost four minutes instead of seconds, and the window, whenever it
    // did wait for something this work held, waited seven times as long.
    // The idle policy would get no share at all beside one.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
}

void lowerIoPriority()
{
#ifdef SYS_ioprio_set
    // Id 0: the calling thread. Kernels or sandboxes without it leave the
    // thread in the default class, where its reads share the disk fairly.
    syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kIoprioClassIdle << kIoprioClassShift);
#endif
}

} // namespace

void runBelowWindow(const QThreadPool &pool)
{
    if (belowWindow || !pool.contains(QThread::currentThread()))
        return;
    belowWindow = true;
    lowerCpuPriority();
    lowerIoPriority();
}

bool runsBelowWindow()
{
    return belowWindow;
}

void keepToolkitPoolAtWindowLevel()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    // Each task holds its thread until all were started, so that every
    // start makes a thread rather than reusing one just freed; the last
    // start lets them all go, one after the other.
    const auto gate = std::make_shared<QSemaphore>();
    for (int started = 0; started < pool->maxThreadCount(); ++started)
        pool->start([gate] {
            gate->acquire();
            gate->release();
        });
    gate->release();
}
