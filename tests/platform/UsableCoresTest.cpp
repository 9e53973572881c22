/*
 * Checks how CPU quotas become a number of cores, first from single quota strings, then from a
 * whole set of cgroup files. The lookup gets its files through a function passed to it, so these
 * tests answer from a map of made-up contents instead of the machine's own files. The last test
 * asks the real system and can therefore check only bounds.
 */
#include "Vantrello/platform/UsableCores.h"

#include <QHash>

#include <gtest/gtest.h>

#include <sched.h>

namespace {

// A quota is run time over period: 150000 of 100000 is one and a half cores and gives 2, while
// 1000 of 100000 still gives 1, never 0. Text that isn't exactly a quota, or a period of 0, counts
// as no limit.
TEST(UsableCores, QuotasRoundUpToWholeCores)
{
    const struct
    {
        const char *cpuMax;
        std::optional<int> cores;
    } cases[] = {
        {"max 100000\n", std::nullopt},
        {"max", std::nullopt},
        {"50000 100000\n", 1},
        {"100000 100000", 1},
        {"150000 100000\n", 2},
        {"1000 100000", 1},
        {"800000 100000", 8},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"-1 100000", std::nullopt},
        {"150000 0", std::nullopt},
        {"150000 100000 7", std::nullopt},
        {"1.5 1", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(coresOfCpuMax(c.cpuMax), c.cores) << c.cpuMax;

    // cgroup v1 keeps quota and period in two files, with -1 for no quota. 250000 over 100000 is
    // 2.5, hence 3; without a period there is nothing to divide by.
    EXPECT_EQ(coresOfCfsQuota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(coresOfCfsQuota("250000\n", "100000\n"), 3);
    EXPECT_EQ(coresOfCfsQuota("250000\n", ""), std::nullopt);
}

// The files of a made-up system, as cgroupCoreLimit reads them.
struct Files
{
    QHash<QString, QByteArray> contents;
    std::function<QByteArray(const QString &)> reader() const
    {
        // A path not in the map reads as empty bytes, which is how a missing file looks here. The
        // function holds a pointer to this object, so it must not outlive it, and it sees later
        // changes to the map.
        return [this](const QString &path) { return contents.value(path); };
    }
};

const QByteArray kUnifiedMount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";

TEST(UsableCores, TheLeastQuotaOfTheGroupAndThoseAboveIt)
{
    Files v2;
    v2.contents["/proc/self/mountinfo"] = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n" + kUnifiedMount;
    v2.contents["/proc/self/cgroup"] = "0::/user.slice/app.scope\n";
    v2.contents["/sys/fs/cgroup/user.slice/app.scope/cpu.max"] = "max 100000\n";
    v2.contents["/sys/fs/cgroup/user.slice/cpu.max"] = "300000 100000\n";
    // The group itself says "max", so the 3 cores of user.slice above it count; below, its own 1.5
    // cores, rounded to 2, are the lesser.
    EXPECT_EQ(cgroupCoreLimit(v2.reader()), 3);
    v2.contents["/sys/fs/cgroup/user.slice/app.scope/cpu.max"] = "150000 100000\n";
    EXPECT_EQ(cgroupCoreLimit(v2.reader()), 2);
    v2.contents.remove("/sys/fs/cgroup/user.slice/app.scope/cpu.max");
    v2.contents.remove("/sys/fs/cgroup/user.slice/cpu.max");
    EXPECT_EQ(cgroupCoreLimit(v2.reader()), std::nullopt);

    // A container sees its own group as the top of the mount, and the
    // kernel may still name it by the host's path.
    Files container;
    // The mount's root is /docker/abc, the same path the group has, so cpu.max lies directly in
    // /sys/fs/cgroup with no docker/abc below it.
    container.contents["/proc/self/mountinfo"] =
        "900 800 0:40 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup rw\n";
    container.contents["/proc/self/cgroup"] = "0::/docker/abc\n";
    container.contents["/sys/fs/cgroup/cpu.max"] = "200000 100000\n";
    EXPECT_EQ(cgroupCoreLimit(container.reader()), 2);
    container.contents["/proc/self/cgroup"] = "0::/\n";
    EXPECT_EQ(cgroupCoreLimit(container.reader()), 2);

    // cgroup v1 beside an empty unified hierarchy, cpu mounted with cpuacct.
    Files v1;
    v1.contents["/proc/self/mountinfo"] =
        "32 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
        "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
        "36 32 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
        "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n";
    v1.contents["/proc/self/cgroup"] = "4:memory:/job\n2:cpu,cpuacct:/job/worker\n0::/\n";
    // The worker group has no quota, so the half core of its parent /job decides and rounds up to
    // 1.
    v1.contents["/sys/fs/cgroup/cpu,cpuacct/job/worker/cpu.cfs_quota_us"] = "-1\n";
    v1.contents["/sys/fs/cgroup/cpu,cpuacct/job/worker/cpu.cfs_period_us"] = "100000\n";
    v1.contents["/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us"] = "50000\n";
    v1.contents["/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us"] = "100000\n";
    v1.contents["/sys/fs/cgroup/memory/job/cpu.cfs_quota_us"] = "1\n"; // not the cpu hierarchy
    EXPECT_EQ(cgroupCoreLimit(v1.reader()), 1);

    // Nothing readable, or nonsense: no limit, never a failure.
    EXPECT_EQ(cgroupCoreLimit(Files().reader()), std::nullopt);
    Files garbage;
    // The valid mount line and the "0::" group still lead to cpu.max, whose bytes are no quota.
    garbage.contents["/proc/self/mountinfo"] = "- - -\n\n" + kUnifiedMount + "x";
    garbage.contents["/proc/self/cgroup"] = "::\n0::\nnonsense";
    garbage.contents["/sys/fs/cgroup/cpu.max"] = "\xff\xfe";
    EXPECT_EQ(cgroupCoreLimit(garbage.reader()), std::nullopt);
}

TEST(UsableCores, NoMoreThanTheAffinityAllows)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    const int count = usableCoreCount();
    EXPECT_GE(count, 1);
    EXPECT_LE(count, CPU_COUNT(&cores));
}

} // namespace
