// Scan benchmark: generates a synthetic home of N files (once; kept between
// runs), then times scanRoots against a bare walk of the same roots (the
// least the scan's system calls cost, see BareWalk.h), fd and find, in the
// same run, turn about, and prints wall and CPU time as ratios to the bare
// walk and to fd, with the page faults of the scan and of the bare walk;
// then the heap the library costs per record, and the resident memory
// against the live heap after ten rescans, each replacing the library as the
// store does (scan and snapshot sharing the unchanged records on a pool
// thread, the old library released on another, freed memory handed back),
// and what that sharing adds to the build of a rescan's snapshot.
//
//   bench_scan [file count, default 200000] [folder, default /tmp/vantrello-bench-<N>] [runs, default 5]
//
// Pin it to name the cores, e.g. `taskset -c 0,1 bench_scan` for two: the
// scan, the bare walk and fd (which the Debian package installs as `fdfind`) both use as
// many workers as the affinity allows.
#include "BareWalk.h"
#include "ProcessFigures.h"
#include "SyntheticHome.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/library/LibrarySnapshot.h"
#include "Vantrello/platform/MemoryTrim.h"
#include "Vantrello/platform/UsableCores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

namespace {

struct Cost
{
    double wall = 0;
    double cpu = 0;        // user + system, of this process or of the waited children
    double pageFaults = 0; // minor and major
};

struct Usage
{
    double cpu;
    double pageFaults;
};

Usage usage(int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return {double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
            double(usage.ru_minflt + usage.ru_majflt)};
}

Cost measure(int who, const std::function<void()> &work)
{
    const Usage before = usage(who);
    QElapsedTimer timer;
    timer.start();
    work();
    const Usage after = usage(who);
    return {double(timer.nsecsElapsed()) / 1e9, after.cpu - before.cpu, after.pageFaults - before.pageFaults};
}

Cost median(std::vector<Cost> costs)
{
    const auto middle = [&](auto field) {
        std::vector<double> values;
        for (const Cost &cost : costs)
            values.push_back(cost.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {middle(&Cost::wall), middle(&Cost::cpu), middle(&Cost::pageFaults)};
}

// Runs a peer program with its output thrown away; its CPU time reaches
// RUSAGE_CHILDREN once it has been waited for.
void runPeer(const QString &program, const QStringList &arguments)
{
    QProcess peer;
    peer.setStandardOutputFile(QProcess::nullDevice());
    peer.start(program, arguments);
    peer.waitForFinished(-1);
}

qint64 liveHeap()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The program's own resident data ("RssAnon" of /proc/self/status): the
// mapped libraries do not grow with the library.
qint64 residentData()
{
    return statusKilobytes("RssAnon") * 1024;
}

// Times the scan against the bare walk and the peers, turn about so that
// the machine's other load falls on all of them alike, and prints the table.
void compareWalks(const QString &home, const QStringList &roots, int runs)
{
    const QString fd = QStandardPaths::findExecutable(QStringLiteral("fdfind")).isEmpty() ? QStringLiteral("fd")
                                                                                          : QStringLiteral("fdfind");
    // The peers walk the visible tree of the same roots, as the scan does.
    // fd as such lists names only; with a size filter it describes every
    // file (a stat each), which the scan must do too, so the goals are
    // reckoned against that. find -printf describes every entry.
    const QStringList fdArguments = QStringList{QStringLiteral("--no-ignore"), QStringLiteral(".")} + roots;
    const auto runFdNames = [&] { runPeer(fd, fdArguments); };
    const auto runFd = [&] {
        runPeer(fd, QStringList{QStringLiteral("--size"), QStringLiteral("-100000g")} + fdArguments);
    };
    const auto runFind = [&] {
        runPeer(QStringLiteral("find"), roots + QStringList{QStringLiteral("-not"), QStringLiteral("-path"),
                                                            QStringLiteral("*/.*"), QStringLiteral("-printf"),
                                                            QStringLiteral("%s %T@ %A@ %B@\\n")});
    };
    qsizetype records = 0;
    long described = 0;
    // The scan's records live on in the library: letting them go is part
    // of the next rescan, not of this scan, and is timed apart.
    ScanResult scanned;
    const auto runScan = [&] {
        scanned = scanRoots(roots);
        records = scanned.items.size();
    };
    const auto releaseScan = [&] { scanned = ScanResult(); };
    const auto runBare = [&] { described = bareWalk(roots); };

    // Warm the caches with one run of each.
    runFdNames();
    runFd();
    runFind();
    runBare();
    runScan();
    releaseScan();
    std::vector<Cost> fdNamesCosts, fdCosts, findCosts, bareCosts, scanCosts, releaseCosts;
    for (int run = 0; run < runs; ++run) {
        fdNamesCosts.push_back(measure(RUSAGE_CHILDREN, runFdNames));
        fdCosts.push_back(measure(RUSAGE_CHILDREN, runFd));
        findCosts.push_back(measure(RUSAGE_CHILDREN, runFind));
        bareCosts.push_back(measure(RUSAGE_SELF, runBare));
        scanCosts.push_back(measure(RUSAGE_SELF, runScan));
        releaseCosts.push_back(measure(RUSAGE_SELF, releaseScan));
    }
    const Cost fdCost = median(fdCosts);
    const Cost bareCost = median(bareCosts);
    const Cost scanCost = median(scanCosts);

    double load[3] = {};
    getloadavg(load, 3);
    std::printf("tree: %s, %lld records from %lld roots (the bare walk described %ld files); %d cores usable,"
                " load %.1f; median of %d runs\n",
                qPrintable(home), (long long)records, (long long)roots.size(), described, usableCoreCount(), load[0],
                runs);
    std::printf("%-12s %9s %9s %10s %10s %10s %10s %12s   (fd = %s --size, which stats every file)\n", "", "wall s",
                "cpu s", "wall / bare", "cpu / bare", "wall / fd", "cpu / fd", "page faults", qPrintable(fd));
    const auto row = [&](const char *name, const Cost &cost, bool ownFaults) {
        std::printf("%-12s %9.3f %9.3f %10.2f %10.2f %10.2f %10.2f", name, cost.wall, cost.cpu,
                    cost.wall / bareCost.wall, cost.cpu / bareCost.cpu, cost.wall / fdCost.wall,
                    cost.cpu / fdCost.cpu);
        if (ownFaults)
            std::printf(" %12.0f", cost.pageFaults);
        std::printf("\n");
    };
    row("scanRoots", scanCost, true);
    row("bare walk", bareCost, true);
    row("fd --size", fdCost, false);
    row("fd (names)", median(fdNamesCosts), false);
    row("find", median(findCosts), false);
    const Cost releaseCost = median(releaseCosts);
    std::printf("letting the scan's records go afterwards (not in its row): %.3f s wall, %.3f s CPU\n",
                releaseCost.wall, releaseCost.cpu);
    std::printf("goals: wall and CPU at most 1.25 x the bare walk on 2 cores; wall at most 1.0 x fd on 2 cores and"
                " 0.9 x fd on 8, CPU at most 1.2 x fd on 2 cores\n\n");
}

// The heap the library costs per record: the records and the snapshot of
// them, which it returns with the scan's result.
std::pair<LibrarySnapshot, ScanResult> printHeapPerRecord(const QStringList &roots)
{
    const qint64 before = liveHeap();
    ScanResult result = scanRoots(roots);
    LibrarySnapshot snapshot = LibrarySnapshot::fromItems(result.items);
    const qint64 after = liveHeap();
    std::printf("library heap (records + snapshot): %.0f bytes per record  (goal: at most 400)\n",
                double(after - before) / double(std::max<qsizetype>(1, result.items.size())));
    return {std::move(snapshot), std::move(result)};
}

// Ten rescans replacing `snapshot` as the store does (the scan's `result`
// that made it is let go after the first); returns the last library, after
// printing the resident data against the live heap.
LibrarySnapshot printResidencyAfterRescans(const QStringList &roots, LibrarySnapshot snapshot, ScanResult result)
{
    for (int round = 0; round < 10; ++round) {
        LibrarySnapshot next =
            QtConcurrent::run([&] { return LibrarySnapshot::fromRescan(scanRoots(roots).items, snapshot); }).result();
        QtConcurrent::run([old = std::exchange(snapshot, std::move(next))]() mutable {
            old = LibrarySnapshot();
            returnFreedMemory();
        }).waitForFinished();
        if (round == 0)
            result = ScanResult();
    }
    const qint64 resident = residentData();
    const qint64 heap = liveHeap();
    std::printf("RSS after 10 rescans / live heap = %.2f  (resident data %.1f MB, live heap %.1f MB,"
                " free in the allocator %.1f MB; goal: at most 1.5)\n",
                double(resident) / double(std::max<qint64>(1, heap)), double(resident) / 1e6, double(heap) / 1e6,
                double(mallinfo2().fordblks) / 1e6);
    return snapshot;
}

// What a rescan's snapshot costs in the background, with and without
// sharing the unchanged records of `snapshot`, each from a scan of its own,
// in turns: its build (with the sharing, freeing the fresh copies included),
// and the build with the release of the library it replaces (with the
// sharing, the old records stay, so only the old lists are freed).
void printRescanSnapshotCost(const QStringList &roots, const LibrarySnapshot &snapshot, int runs)
{
    std::vector<Cost> freshBuilds, sharedBuilds, freshTotals, sharedTotals;
    for (int run = 0; run < runs; ++run) {
        for (const bool share : {false, true}) {
            QList<FileItem> items = scanRoots(roots).items;
            LibrarySnapshot built;
            const Cost build = measure(RUSAGE_SELF, [&] {
                built = share ? LibrarySnapshot::fromRescan(std::exchange(items, {}), snapshot)
                              : LibrarySnapshot::fromItems(std::exchange(items, {}));
            });
            // Without the sharing, the replaced library's records go with
            // it; the fresh ones, as many, stand in for them here.
            const Cost release = measure(RUSAGE_SELF, [&] { built = LibrarySnapshot(); });
            (share ? sharedBuilds : freshBuilds).push_back(build);
            (share ? sharedTotals : freshTotals).push_back({build.wall + release.wall, build.cpu + release.cpu});
        }
    }
    const auto milliseconds = [](const std::vector<Cost> &costs) { return median(costs).wall * 1e3; };
    std::printf("rescan snapshot, sharing unchanged records / from fresh records: build %.1f / %.1f ms (%+.1f ms),"
                " build + release of the old one %.1f / %.1f ms (%+.1f ms)\n",
                milliseconds(sharedBuilds), milliseconds(freshBuilds),
                milliseconds(sharedBuilds) - milliseconds(freshBuilds), milliseconds(sharedTotals),
                milliseconds(freshTotals), milliseconds(sharedTotals) - milliseconds(freshTotals));
}

} // namespace

int main(int argc, char **argv)
{
    // As the store sets it up.
    keepFreedMemoryReturnable();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int fileCount = args.size() > 1 ? args[1].toInt() : 200'000;
    const QString home = syntheticHomePath(args, fileCount);
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;

    const QStringList roots = ensureSyntheticHome(home, fileCount);
    compareWalks(home, roots, runs);
    auto [first, result] = printHeapPerRecord(roots);
    const LibrarySnapshot snapshot = printResidencyAfterRescans(roots, std::move(first), std::move(result));
    printRescanSnapshotCost(roots, snapshot, runs);
    return 0;
}
