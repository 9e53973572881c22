#include "Vantrello/platform/ReaderCallFilter.h"

#include <seccomp.h>

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Calls allowed whatever their arguments: memory, threads' own upkeep,
// time, reading what is already open or may be opened read-only, and the
// reader's socket to the program (which it cannot make another of).
void allowPlainCalls(scmp_filter_ctx filter)
{
    for (const int call :
         {SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(preadv), SCMP_SYS(preadv2), SCMP_SYS(write),
          SCMP_SYS(writev), SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(close_range), SCMP_SYS(dup), SCMP_SYS(dup2),
          SCMP_SYS(dup3), SCMP_SYS(fcntl), SCMP_SYS(fstat), SCMP_SYS(stat), SCMP_SYS(lstat), SCMP_SYS(newfstatat),
          SCMP_SYS(statx), SCMP_SYS(fstatfs), SCMP_SYS(statfs), SCMP_SYS(access), SCMP_SYS(faccessat),
          SCMP_SYS(faccessat2), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(getdents64), SCMP_SYS(getcwd),
          SCMP_SYS(fadvise64), SCMP_SYS(readahead), SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap),
          SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(madvise), SCMP_SYS(futex), SCMP_SYS(futex_waitv),
          SCMP_SYS(set_robust_list), SCMP_SYS(get_robust_list), SCMP_SYS(rseq), SCMP_SYS(set_tid_address),
          SCMP_SYS(membarrier), SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity), SCMP_SYS(sched_getparam),
          SCMP_SYS(sched_getscheduler), SCMP_SYS(sched_get_priority_max), SCMP_SYS(sched_get_priority_min),
          SCMP_SYS(getpriority), SCMP_SYS(ioprio_get), SCMP_SYS(getcpu), SCMP_SYS(getrandom),
          SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep),
          SCMP_SYS(gettimeofday), SCMP_SYS(time), SCMP_SYS(getrusage), SCMP_SYS(times), SCMP_SYS(sysinfo),
          SCMP_SYS(uname), SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getppid), SCMP_SYS(getuid),
          SCMP_SYS(geteuid), SCMP_SYS(getgid), SCMP_SYS(getegid), SCMP_SYS(getresuid), SCMP_SYS(getresgid),
          SCMP_SYS(getgroups), SCMP_SYS(getsid), SCMP_SYS(getpgrp), SCMP_SYS(poll), SCMP_SYS(ppoll), SCMP_SYS(select), SCMP_SYS(pselect6),
          SCMP_SYS(epoll_create1), SCMP_SYS(epoll_ctl), SCMP_SYS(epoll_wait), SCMP_SYS(epoll_pwait),
          SCMP_SYS(eventfd2), SCMP_SYS(pipe2), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask),
          SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigtimedwait), SCMP_SYS(sigaltstack), SCMP_SYS(restart_syscall),
          SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(sendto), SCMP_SYS(sendmsg), SCMP_SYS(recvfrom),
          SCMP_SYS(recvmsg)})
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
}

// Opening for reading only: none of the flags that write, create, empty or
// append (a read-only open with O_TRUNC empties a file the user may write).
// openat2 hides its flags in a structure: refused as unknown, so that the C
// library uses openat.
void allowReadOnlyOpens(scmp_filter_ctx filter)
{
    const scmp_datum_t writing =
        O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | (O_TMPFILE & ~O_DIRECTORY);
    seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, writing, 0));
    seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, writing, 0));
    seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0);
}

// Threads, never processes: a clone must share the process
// (CLONE_THREAD) and make no namespace. clone3 hides its flags: refused as
// unknown, the C library falls back to clone.
void allowThreads(scmp_filter_ctx filter)
{
    const scmp_datum_t checked = CLONE_THREAD | CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC
                                 | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;
    seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                     SCMP_A0(SCMP_CMP_MASKED_EQ, checked, CLONE_THREAD));
    seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
}

// Calls allowed on the reader itself only (0 or its own id names it):
// signals (raise, abort), its limits (read any; set only the processor time
// the reader gives each request), its priority and processors.
void allowCallsOnItself(scmp_filter_ctx filter)
{
    const scmp_datum_t self = scmp_datum_t(::getpid());
    for (const int call : {SCMP_SYS(kill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo), SCMP_SYS(rt_tgsigqueueinfo)})
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A0(SCMP_CMP_EQ, self));
    seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A2(SCMP_CMP_EQ, 0));
    seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0),
                     SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU));
    seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(getrlimit), 0);
    seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(setrlimit), 1, SCMP_A0(SCMP_CMP_EQ, RLIMIT_CPU));
    seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(setpriority), 2, SCMP_A0(SCMP_CMP_EQ, PRIO_PROCESS),
                     SCMP_A1(SCMP_CMP_EQ, 0));
    seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(sched_setaffinity), 1, SCMP_A0(SCMP_CMP_EQ, 0));
}

// The few requests the libraries make: bytes waiting on the socket,
// whether a descriptor is a terminal, blocking and close-on-exec. Nothing
// that types into a terminal or changes a file's flags.
void allowIoctls(scmp_filter_ctx filter)
{
    for (const scmp_datum_t request :
         {scmp_datum_t(FIONREAD), scmp_datum_t(TCGETS), scmp_datum_t(FIONBIO), scmp_datum_t(FIOCLEX),
          scmp_datum_t(FIONCLEX)})
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 1, SCMP_A1(SCMP_CMP_EQ, request));
}

// Threads' names and the names of memory areas; nothing else (no
// parent-death signal changes, no dumpable flag, no capabilities).
void allowPrctls(scmp_filter_ctx filter)
{
    for (const scmp_datum_t option : {scmp_datum_t(PR_SET_NAME), scmp_datum_t(PR_GET_NAME), scmp_datum_t(PR_SET_VMA)})
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, SCMP_A0(SCMP_CMP_EQ, option));
}

} // namespace

bool installReaderCallFilter()
{
    const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return false;
    allowPlainCalls(filter);
    allowReadOnlyOpens(filter);
    allowThreads(filter);
    allowCallsOnItself(filter);
    allowIoctls(filter);
    allowPrctls(filter);
    const bool installed = seccomp_load(filter) == 0;
    seccomp_release(filter);
    return installed;
}
