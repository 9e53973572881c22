#include "Vantrello/platform/UsableCores.h"

#include <QFile>

#include <algorithm>
#include <sched.h>

namespace {

std::optional<qint64> positiveNumber(QByteArrayView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<int> coresOfQuota(std::optional<qint64> quota, std::optional<qint64> period)
{
    if (!quota || !period)
        return std::nullopt;
    // Half a core still runs work; it is one thread's worth.
    const qint64 cores = (*quota + *period - 1) / *period;
    return int(std::clamp<qint64>(cores, 1, 1 << 20));
}

// One mounted cgroup hierarchy: where it is mounted and which of its groups
// is the mount's top.
struct Mount
{
    QString point;
    QString root;
};

// The mount of the unified hierarchy (`wantV2`) or of the v1 hierarchy that
// has the cpu controller, from /proc/self/mountinfo.
std::optional<Mount> cgroupMount(const QByteArray &mountInfo, bool wantV2)
{
    for (const QByteArray &line : mountInfo.split('\n')) {
        // id parent major:minor root mount-point options [optional…] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (dash < 6 || dash + 3 > fields.size())
            continue;
        const QByteArray &type = fields[dash + 1];
        const bool matches = wantV2 ? type == "cgroup2"
                                    : type == "cgroup" && fields[dash + 3].split(',').contains("cpu");
        if (matches)
            return Mount{QString::fromUtf8(fields[4]), QString::fromUtf8(fields[3])};
    }
    return std::nullopt;
}

// The path of the process's group in the v2 hierarchy or the v1 hierarchy
// with the cpu controller, from /proc/self/cgroup.
std::optional<QString> groupPath(const QByteArray &cgroups, bool wantV2)
{
    for (const QByteArray &line : cgroups.split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const bool matches = wantV2 ? line.left(first) == "0" && controllers.isEmpty()
                                    : controllers.split(',').contains("cpu");
        if (matches)
            return QString::fromUtf8(line.mid(second + 1));
    }
    return std::nullopt;
}

// The least quota of the group's folder and those above it up to the mount
// point. A group outside the mount's top (a container that sees its own
// group mounted, not the path the kernel gives) starts at the mount point.
std::optional<int> leastQuotaUpwards(const Mount &mount, const QString &group,
                                     const std::function<std::optional<int>(const QString &folder)> &quotaOf)
{
    QString below;
    if (mount.root == QLatin1String("/"))
        below = group;
    else if (group == mount.root || group.startsWith(mount.root + QLatin1Char('/')))
        below = group.mid(mount.root.size());
    QString folder = mount.point + below;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    std::optional<int> least;
    for (;;) {
        if (const std::optional<int> cores = quotaOf(folder); cores && (!least || *cores < *least))
            least = cores;
        if (folder.size() <= mount.point.size())
            return least;
        folder.truncate(std::max<qsizetype>(folder.lastIndexOf(QLatin1Char('/')), 1));
    }
}

QByteArray fileContents(const QString &path)
{
    // The kernel's files report no size; they are read to their end.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(1 << 20);
}

} // namespace

std::optional<int> coresOfCpuMax(QByteArrayView cpuMax)
{
    const QList<QByteArray> fields = cpuMax.trimmed().toByteArray().split(' ');
    if (fields.size() != 2)
        return std::nullopt;
    return coresOfQuota(positiveNumber(fields[0]), positiveNumber(fields[1]));
}

std::optional<int> coresOfCfsQuota(QByteArrayView quota, QByteArrayView period)
{
    return coresOfQuota(positiveNumber(quota), positiveNumber(period));
}

std::optional<int> cgroupCoreLimit(const std::function<QByteArray(const QString &path)> &read)
{
    const QByteArray cgroups = read(QStringLiteral("/proc/self/cgroup"));
    const QByteArray mountInfo = read(QStringLiteral("/proc/self/mountinfo"));
    std::optional<int> least;
    const auto take = [&least](std::optional<int> cores) {
        if (cores && (!least || *cores < *least))
            least = cores;
    };
    const std::optional<Mount> unified = cgroupMount(mountInfo, true);
    const std::optional<QString> unifiedGroup = groupPath(cgroups, true);
    if (unified && unifiedGroup) {
        take(leastQuotaUpwards(*unified, *unifiedGroup, [&](const QString &folder) {
            return coresOfCpuMax(read(folder + QStringLiteral("/cpu.max")));
        }));
    }
    const std::optional<Mount> cpu = cgroupMount(mountInfo, false);
    const std::optional<QString> cpuGroup = groupPath(cgroups, false);
    if (cpu && cpuGroup) {
        take(leastQuotaUpwards(*cpu, *cpuGroup, [&](const QString &folder) {
            return coresOfCfsQuota(read(folder + QStringLiteral("/cpu.cfs_quota_us")),
                                   read(folder + QStringLiteral("/cpu.cfs_period_us")));
        }));
    }
    return least;
}

int usableCoreCount()
{
    // A quota is set when the process starts and seldom changes; the
    // affinity can be narrowed at any time.
    static const std::optional<int> quota = cgroupCoreLimit(fileContents);
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int allowed = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return std::max(1, quota ? std::min(allowed, *quota) : allowed);
}
