#include "Vantrello/platform/ThreadPriority.h"

#include <QThread>
#include <QThreadPool>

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
    // The lowest nice value of this thread alone (Linux keeps one per
    // thread): the window's thread, waking, takes the core from it at once,
    // and beside a busy program it still gets a small share. The idle
    // policy would get none beside one: a scan there did not end in a
    // minute.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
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
