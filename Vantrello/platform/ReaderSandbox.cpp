#include "Vantrello/platform/ReaderSandbox.h"

#include "Vantrello/platform/ReaderCallFilter.h"
#include "Vantrello/platform/ReaderFileAccess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

// No terminal to type into: a session of its own, and standard input from
// nowhere.
void leaveTerminal()
{
    startOwnSession();
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::close(nothing);
    }
}

// An empty network namespace of its own, where one can be had. Root makes
// one directly; an ordinary user makes a user namespace first, which the
// system may forbid (a sysctl, a container's policy): the reader then
// shares the program's network, and only the call filter (no sockets) and
// Landlock (no TCP, no abstract sockets) keep it off it. The user namespace
// maps no user at all: the reader's abilities in it reach no file.
void leaveNetwork()
{
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNET) == 0)
        return;
    ::unshare(CLONE_NEWUSER | CLONE_NEWNET);
}

} // namespace

void startOwnSession()
{
    ::setsid();
    // A reader started below the window has a raised nice value; its
    // session as an equal of the program's would take the core from the
    // window all the same. A new group starts at the default value, which
    // a reader of the window's level keeps. Without autogroups there is no
    // file, and the process's own value counts.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0 || nice <= 0)
        return;
    const int group = ::open("/proc/self/autogroup", O_WRONLY | O_CLOEXEC);
    if (group < 0)
        return;
    char text[8];
    const int length = std::snprintf(text, sizeof text, "%d", nice);
    // The kernel lets an ordinary user change a group's value once in a
    // tenth of a second, system-wide: readers started together take turns.
    constexpr int kTries = 30;
    constexpr timespec kTurn{0, 50'000'000};
    for (int tried = 0; tried < kTries; ++tried) {
        if (::write(group, text, size_t(length)) == length || errno != EAGAIN)
            break;
        ::nanosleep(&kTurn, nullptr);
    }
    ::close(group);
}

Confinement confineReader(qint64 parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended before the line above took effect.
    if (::getppid() != pid_t(parent))
        ::_exit(0);
    leaveTerminal();
    // Not dumpable: no core file, and no other process of the user may
    // read or trace its memory.
    ::prctl(PR_SET_DUMPABLE, 0);

    // Each thread's malloc arena reserves 64 MiB of address space; two are
    // enough for a reader and leave the cap to the decoders.
    ::mallopt(M_ARENA_MAX, 2);
    const rlimit space{rlim_t(kReaderAddressSpace), rlim_t(kReaderAddressSpace)};
    ::setrlimit(RLIMIT_AS, &space);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    allowNextRequestTime();

    leaveNetwork();
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    Confinement confinement;
    confinement.landlockVersion = restrictReaderFileAccess();
    confinement.callFilter = installReaderCallFilter();
    return confinement;
}

void allowNextRequestTime()
{
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    const rlim_t seconds = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1 + kReaderCpuSecondsPerRequest);
    // The hard limit stays open so that the next request can raise the soft
    // one again; the soft one ends the reader (SIGXCPU).
    const rlimit cpu{seconds, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CPU, &cpu);
}
