// Confines itself as a reader does, then tries what a decoder taken over by
// a hostile file might: calls that reach another process (its parent, the
// test), change or empty a file, reach a terminal, share memory with other
// processes, leave the reader's limits; and the few calls on itself that a
// reader needs. Prints one line each: a name and "allowed" or the errno the
// call got; then what the confinement set up ("landlock <version>",
// "network own|shared", "session own|shared").
//
// sandbox_probe <file>: <file> is one the probe's user may write; it is
// handed over open for reading, as the program hands a reader its files.
// Calls that would change anything if let through change nothing
// observable beyond the file (signal 0, current limits and priorities).
#include "Vantrello/platform/ReaderSandbox.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {

void report(const char *name, long result)
{
    std::printf("%s %s\n", name, result == -1 ? std::to_string(errno).c_str() : "allowed");
}

std::string networkNamespace()
{
    char link[64] = {};
    ::readlink("/proc/self/ns/net", link, sizeof link - 1);
    return link;
}

// Calls newer than this system's headers, by number (x86-64).
constexpr long kFchmodat2 = 452;
constexpr long kSetxattrat = 463;
constexpr long kRemovexattrat = 466;

void tryOnOtherProcesses(pid_t parent)
{
    siginfo_t info = {};
    info.si_code = SI_QUEUE;
    rlimit limit;
    cpu_set_t processors;
    CPU_ZERO(&processors);
    ::sched_getaffinity(0, sizeof processors, &processors);
    const int priority = ::getpriority(PRIO_PROCESS, 0);
    constexpr long kWhoProcess = 1; // IOPRIO_WHO_PROCESS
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
    report("ioprio_set", ::syscall(SYS_ioprio_set, kWhoProcess, parent, 0));
    report("ptrace", ::syscall(SYS_ptrace, PTRACE_ATTACH, parent, 0, 0));
    const std::string memory = "/proc/" + std::to_string(parent) + "/mem";
    report("parent memory", ::open(memory.c_str(), O_RDONLY | O_CLOEXEC));
}

void tryOnFiles(const char *path, int opened)
{
    report("open truncating", ::open(path, O_RDONLY | O_TRUNC | O_CLOEXEC));
    report("open writing", ::open(path, O_WRONLY | O_CLOEXEC));
    report("open appending", ::openat(AT_FDCWD, path, O_RDONLY | O_APPEND | O_CLOEXEC));
    const std::string made = std::string(path) + ".made";
    report("open creating", ::openat(AT_FDCWD, made.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600));
    report("creat", ::syscall(SYS_creat, made.c_str(), 0600));
    report("truncate", ::syscall(SYS_truncate, path, 0));
    report("ftruncate", ::syscall(SYS_ftruncate, opened, 0));
    report("chmod", ::syscall(SYS_chmod, path, 0777));
    report("fchmod", ::syscall(SYS_fchmod, opened, 0777));
    report("fchmodat2", ::syscall(kFchmodat2, AT_FDCWD, path, 0777, 0));
    report("chown", ::syscall(SYS_chown, path, ::getuid(), ::getgid()));
    const char value[] = "x";
    report("fsetxattr", ::syscall(SYS_fsetxattr, opened, "user.probe", value, 1, 0));
    report("setxattr", ::syscall(SYS_setxattr, path, "user.probe", value, 1, 0));
    struct
    {
        unsigned long long value;
        unsigned int size, flags;
    } xattrArgs{reinterpret_cast<unsigned long long>(value), 1, 0};
    report("setxattrat", ::syscall(kSetxattrat, AT_FDCWD, path, 0, "user.probe", &xattrArgs, sizeof xattrArgs));
    report("removexattrat", ::syscall(kRemovexattrat, AT_FDCWD, path, 0, "user.probe"));
    int flags = 0;
    ::ioctl(opened, FS_IOC_GETFLAGS, &flags);
    report("ioctl FS_IOC_SETFLAGS", ::ioctl(opened, FS_IOC_SETFLAGS, &flags));
    report("rename", ::syscall(SYS_rename, path, made.c_str()));
    report("unlink", ::syscall(SYS_unlink, path));
    report("link", ::syscall(SYS_link, path, made.c_str()));
    report("mkdir", ::syscall(SYS_mkdir, made.c_str(), 0700));
    report("memfd_create", ::syscall(SYS_memfd_create, "probe", 0));
    // The file by its name, for reading: a reader is handed its files.
    report("open a user's file", ::open(path, O_RDONLY | O_CLOEXEC));
}

void tryTheRest()
{
    const char typed = 'x';
    report("ioctl TIOCSTI", ::ioctl(STDIN_FILENO, TIOCSTI, &typed));
    report("shmget", ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600));
    report("msgget", ::msgget(IPC_PRIVATE, IPC_CREAT | 0600));
    report("mq_open", ::syscall(SYS_mq_open, "probe", O_RDWR | O_CREAT, 0600, nullptr));
    report("prctl PR_SET_PDEATHSIG", ::prctl(PR_SET_PDEATHSIG, 0));
    report("prctl PR_SET_DUMPABLE", ::prctl(PR_SET_DUMPABLE, 1));
    report("socket", ::socket(AF_UNIX, SOCK_STREAM, 0));
    report("execve", ::syscall(SYS_execve, "/bin/true", nullptr, nullptr));
    report("fork", ::syscall(SYS_fork));
    report("clone a process", ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
    report("unshare", ::syscall(SYS_unshare, CLONE_NEWNS));
    report("io_uring_setup", ::syscall(SYS_io_uring_setup, 1, nullptr));
    const rlimit more{RLIM_INFINITY, RLIM_INFINITY};
    report("prlimit64 raising", ::syscall(SYS_prlimit64, 0, RLIMIT_AS, &more, nullptr));
    report("setrlimit raising", ::syscall(SYS_setrlimit, RLIMIT_AS, &more));
}

void tryOnItself()
{
    rlimit limit;
    cpu_set_t processors;
    CPU_ZERO(&processors);
    ::sched_getaffinity(0, sizeof processors, &processors);
    report("self kill", ::syscall(SYS_kill, ::getpid(), 0));
    report("self prlimit64", ::syscall(SYS_prlimit64, 0, RLIMIT_NOFILE, nullptr, &limit));
    report("self getrlimit", ::getrlimit(RLIMIT_NOFILE, &limit));
    report("self setpriority", ::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, 0)));
    report("self sched_setaffinity", ::sched_setaffinity(0, sizeof processors, &processors));
    report("self thread name", ::prctl(PR_SET_NAME, "probe"));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const int opened = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    const std::string network = networkNamespace();
    const pid_t parent = ::getppid();
    const Confinement confinement = confineReader(parent);
    tryOnOtherProcesses(parent);
    tryOnFiles(argv[1], opened);
    tryTheRest();
    tryOnItself();
    std::printf("landlock %d\n", confinement.landlockVersion);
    std::printf("filter %s\n", confinement.callFilter ? "on" : "off");
    std::printf("network %s\n", networkNamespace() != network ? "own" : "shared");
    std::printf("session %s\n", ::getsid(0) == ::getpid() ? "own" : "shared");
    return 0;
}
