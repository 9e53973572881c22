// Confines itself as a reader does, then tries calls that reach another
// process (its parent, the test) and the same calls on itself, printing one
// line each: the call's name and "allowed" or the errno it got. Signal 0,
// read-only limits and the current settings are used, so nothing changes
// even where a call goes through.
#include "Vantrello/platform/ReaderSandbox.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void report(const char *name, long result)
{
    std::printf("%s %s\n", name, result == -1 ? std::to_string(errno).c_str() : "allowed");
}

} // namespace

int main()
{
    const pid_t parent = ::getppid();
    confineReader(parent);
    const pid_t self = ::getpid();
    siginfo_t info = {};
    info.si_code = SI_QUEUE;
    rlimit limit;
    cpu_set_t processors;
    CPU_ZERO(&processors);
    ::sched_getaffinity(0, sizeof processors, &processors);
    const int priority = ::getpriority(PRIO_PROCESS, 0);
    constexpr long kWhoProcess = 1; // IOPRIO_WHO_PROCESS
    const long ioPriority = ::syscall(SYS_ioprio_get, kWhoProcess, 0);

    report("kill", ::syscall(SYS_kill, parent, 0));
    report("tgkill", ::syscall(SYS_tgkill, parent, parent, 0));
    report("tkill", ::syscall(SYS_tkill, parent, 0));
    report("rt_sigqueueinfo", ::syscall(SYS_rt_sigqueueinfo, parent, 0, &info));
    report("rt_tgsigqueueinfo", ::syscall(SYS_rt_tgsigqueueinfo, parent, parent, 0, &info));
    report("pidfd_open", ::syscall(SYS_pidfd_open, parent, 0));
    report("process_madvise", ::syscall(SYS_process_madvise, -1, nullptr, 0, 0, 0));
    report("prlimit64", ::syscall(SYS_prlimit64, parent, RLIMIT_NOFILE, nullptr, &limit));
    report("setpriority", ::syscall(SYS_setpriority, PRIO_PROCESS, parent, priority));
    report("sched_setaffinity", ::syscall(SYS_sched_setaffinity, parent, sizeof processors, &processors));
    report("ioprio_set", ::syscall(SYS_ioprio_set, kWhoProcess, parent, ioPriority));

    report("self kill", ::syscall(SYS_kill, self, 0));
    report("self prlimit64", ::syscall(SYS_prlimit64, 0, RLIMIT_NOFILE, nullptr, &limit));
    report("self getrlimit", ::getrlimit(RLIMIT_NOFILE, &limit));
    report("self setpriority", ::setpriority(PRIO_PROCESS, 0, priority));
    report("self sched_setaffinity", ::sched_setaffinity(0, sizeof processors, &processors));
    return 0;
}
