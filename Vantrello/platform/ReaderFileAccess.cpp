#include "Vantrello/platform/ReaderFileAccess.h"

#include <linux/landlock.h>

#include <cstdint>
#include <initializer_list>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Rights of later Landlock versions than this system's headers may know.
constexpr std::uint64_t kTruncate = 1ULL << 14;  // version 3
constexpr std::uint64_t kIoctlDevice = 1ULL << 15; // version 5
constexpr std::uint64_t kBindTcp = 1ULL << 0, kConnectTcp = 1ULL << 1; // version 4
constexpr std::uint64_t kScopeAbstractSockets = 1ULL << 0, kScopeSignals = 1ULL << 1; // version 6

// The kernel's ruleset description as of version 6; older kernels read its
// first field and accept the others as long as they are zero.
struct RulesetAttributes
{
    std::uint64_t handledFileAccess;
    std::uint64_t handledNetworkAccess;
    std::uint64_t scoped;
};

int landlockVersion()
{
    const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version < 0 ? 0 : int(version);
}

// Every file right this version knows: those not granted are refused.
std::uint64_t handledFileAccess(int version)
{
    std::uint64_t rights = (1ULL << 13) - 1; // version 1: executing to making links
    if (version >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    if (version >= 3)
        rights |= kTruncate;
    if (version >= 5)
        rights |= kIoctlDevice;
    return rights;
}

void allowReading(int ruleset, const char *path)
{
    const int folder = ::open(path, O_PATH | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat info{};
    const bool isFolder = ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode);
    landlock_path_beneath_attr rule{};
    rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | (isFolder ? LANDLOCK_ACCESS_FS_READ_DIR : 0);
    rule.parent_fd = folder;
    ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(folder);
}

} // namespace

int restrictReaderFileAccess()
{
    const int version = landlockVersion();
    if (version == 0)
        return 0;
    RulesetAttributes attributes{handledFileAccess(version), 0, 0};
    if (version >= 4)
        attributes.handledNetworkAccess = kBindTcp | kConnectTcp;
    if (version >= 6)
        attributes.scoped = kScopeAbstractSockets | kScopeSignals;
    const int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0)
        return 0;
    for (const char *path : {"/usr", "/etc", "/var/cache/fontconfig", "/proc/self", "/sys/devices/system/cpu",
                             "/dev/null", "/dev/urandom"})
        allowReading(ruleset, path);
    const bool restricted = ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return restricted ? version : 0;
}
