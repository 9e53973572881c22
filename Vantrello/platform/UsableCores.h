#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// The number of cores this process may use: those of its CPU affinity
// (which `taskset` and cpusets narrow), and no more than the CPU quota of
// its control group allows (a container's or a service's limit, rounded
// up), at least 1. Every pool of the program is sized from it: a pool sized
// to the machine's cores inside a two-core quota would only take turns.
int usableCoreCount();

// The cores a cgroup v2 `cpu.max` ("$MAX $PERIOD", e.g. "150000 100000")
// allows, rounded up; absent when it sets no limit ("max") or cannot be read.
std::optional<int> coresOfCpuMax(QByteArrayView cpuMax);

// The same for cgroup v1's `cpu.cfs_quota_us` and `cpu.cfs_period_us` (a
// quota of -1 sets no limit).
std::optional<int> coresOfCfsQuota(QByteArrayView quota, QByteArrayView period);

// The cores allowed by the quotas of the process's control group and of
// every group above it (the least of them), through the version each
// hierarchy mounted has. `read(path)` gives a file's contents, empty when
// it cannot be read: /proc/self/cgroup, /proc/self/mountinfo and the quota
// files below the mounts it names. Absent when no group sets a limit.
std::optional<int> cgroupCoreLimit(const std::function<QByteArray(const QString &path)> &read);
