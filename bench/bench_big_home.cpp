// Big-home benchmark: scans generated homes of 1,000,000 and 5,000,000
// files into a library as the store's first scan does (the walk, the
// snapshot, the count per root) and prints, for each size, the wall and CPU
// time, the records per second, the peak resident memory and the heap each
// record costs, then how each figure grows from the small home to the big.
// fd describing every file of the same roots (a stat each, as the scan must)
// runs in turn with the scan: the walk's time against fd's reads alike on a
// busy machine and a quiet one.
//
//   bench_big_home [folder prefix, default /tmp/vantrello-big-home] [runs, default 3]
//
// The homes are <prefix>-1m and <prefix>-5m, generated once (sparse files:
// 1.5 GB of disk for the big one, 0.3 GB for the small, mostly folders) and
// kept. Every run is a child process of its own, so that its peak memory is
// that scan's alone; the sizes take turns, after one warm-up run each, so
// that the machine's other load falls on both alike. Pin it to name the
// cores, e.g. `taskset -c 0-7 bench_big_home` for eight.
#include "ProcessFigures.h"
#include "SyntheticHome.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/library/LibrarySnapshot.h"
#include "Vantrello/library/RootCounts.h"
#include "Vantrello/platform/MemoryTrim.h"
#include "Vantrello/platform/UsableCores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

namespace {

const char kScanOption[] = "--scan-one";

// What one run measured, as the child prints it on one line.
struct RunFigures
{
    double records = 0;
    double wall = 0;         // seconds, scan and snapshot
    double scanWall = 0;     // seconds, the walk alone
    double cpu = 0;          // seconds, user + system
    double peakBytes = 0;    // resident memory at its highest (VmHWM)
    double heapBytes = 0;    // live heap the kept library holds
    double minorFaults = 0;  // pages the process touched for the first time
    double fdWall = 0;       // seconds fd took over the same roots, in the same turn
};

double cpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double minorFaults()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

double liveHeap()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The child's part: one scan of the home into a library, as the store's
// first scan builds it, with its figures printed on one line.
int scanOnce(const QString &home)
{
    keepFreedMemoryReturnable();
    const QStringList roots = syntheticHomeRoots(home);
    const double heapBefore = liveHeap();
    const double faultsBefore = minorFaults();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    ScanResult result = scanRoots(roots);
    const double scanWall = double(timer.nsecsElapsed()) / 1e9;
    const LibrarySnapshot snapshot = LibrarySnapshot::fromRescan(std::move(result.items), LibrarySnapshot());
    countItemsPerRoot(snapshot.items(), roots);
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("%lld %.4f %.4f %.4f %.0f %.0f %.0f\n", (long long)snapshot.items().size(), wall, scanWall, cpu,
                double(statusKilobytes("VmHWM")) * 1024, liveHeap() - heapBefore, minorFaults() - faultsBefore);
    return 0;
}

// Runs one scan of `home` in a child process of this program.
RunFigures runChild(const QString &home)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kScanOption), home});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() != 7) {
        std::fprintf(stderr, "the scan of %s failed\n", qPrintable(home));
        std::exit(1);
    }
    RunFigures figures;
    double *const values[] = {&figures.records,   &figures.wall,      &figures.scanWall,   &figures.cpu,
                              &figures.peakBytes, &figures.heapBytes, &figures.minorFaults};
    for (int i = 0; i < 7; ++i)
        *values[i] = fields[i].toDouble();
    return figures;
}

// The seconds fd takes to describe every file under the home's roots, or 0
// when fd is not installed (Debian's package names it fdfind).
double runFd(const QString &home)
{
    static const QString fd = QStandardPaths::findExecutable(QStringLiteral("fdfind")).isEmpty()
                                  ? QStandardPaths::findExecutable(QStringLiteral("fd"))
                                  : QStandardPaths::findExecutable(QStringLiteral("fdfind"));
    if (fd.isEmpty())
        return 0;
    QProcess peer;
    peer.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    peer.start(fd, QStringList{QStringLiteral("--no-ignore"), QStringLiteral("--size"), QStringLiteral("-100000g"),
                               QStringLiteral(".")}
                       + syntheticHomeRoots(home));
    peer.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

// The median of each figure over the runs.
RunFigures median(const std::vector<RunFigures> &runs)
{
    const auto middle = [&](double RunFigures::*field) {
        std::vector<double> values;
        for (const RunFigures &run : runs)
            values.push_back(run.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {middle(&RunFigures::records),   middle(&RunFigures::wall),      middle(&RunFigures::scanWall),
            middle(&RunFigures::cpu),       middle(&RunFigures::peakBytes), middle(&RunFigures::heapBytes),
            middle(&RunFigures::minorFaults), middle(&RunFigures::fdWall)};
}

struct Size
{
    int fileCount;
    const char *suffix;
};

const Size kSizes[] = {{1'000'000, "1m"}, {5'000'000, "5m"}};

void printTable(const RunFigures (&figures)[2])
{
    std::printf("%-9s %10s %8s %8s %8s %12s %9s %9s %9s %8s %9s\n", "home", "records", "wall s", "walk s",
                "cpu s", "records/s", "peak MB", "heap B/r", "faults/r", "fd s", "walk / fd");
    const auto row = [](const char *name, const RunFigures &run) {
        std::printf("%-9s %10.0f %8.2f %8.2f %8.2f %12.0f %9.0f %9.0f %9.2f %8.2f %9.2f\n", name, run.records,
                    run.wall, run.scanWall, run.cpu, run.records / run.wall, run.peakBytes / 1e6,
                    run.heapBytes / run.records, run.minorFaults / run.records, run.fdWall,
                    run.scanWall / run.fdWall);
    };
    row(kSizes[0].suffix, figures[0]);
    row(kSizes[1].suffix, figures[1]);
    const auto growth = [&](double RunFigures::*field) { return figures[1].*field / figures[0].*field; };
    const auto perRecord = [&](double RunFigures::*field) {
        return (figures[1].*field / figures[1].records) / (figures[0].*field / figures[0].records);
    };
    std::printf("%-9s %10.2f %8.2f %8.2f %8.2f %12.2f %9.2f %9.2f %9.2f %8.2f %9.2f\n", "5m / 1m",
                growth(&RunFigures::records), growth(&RunFigures::wall), growth(&RunFigures::scanWall),
                growth(&RunFigures::cpu), (figures[1].records / figures[1].wall) / (figures[0].records / figures[0].wall),
                growth(&RunFigures::peakBytes), perRecord(&RunFigures::heapBytes), perRecord(&RunFigures::minorFaults),
                growth(&RunFigures::fdWall),
                (figures[1].scanWall / figures[1].fdWall) / (figures[0].scanWall / figures[0].fdWall));
    std::printf("goals: the 5m scan under 10 s on 8 cores, its peak under 3000 MB\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String(kScanOption))
        return scanOnce(args[2]);

    const QString prefix = args.size() > 1 ? args[1] : QStringLiteral("/tmp/vantrello-big-home");
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;
    QString homes[2];
    for (int i = 0; i < 2; ++i) {
        homes[i] = prefix + u'-' + QLatin1String(kSizes[i].suffix);
        QElapsedTimer timer;
        timer.start();
        ensureSyntheticHome(homes[i], kSizes[i].fileCount, FileHeads::Sparse);
        if (timer.elapsed() > 1000)
            std::printf("made %s in %.0f s\n", qPrintable(homes[i]), double(timer.elapsed()) / 1e3);
    }

    // Warm the caches with one run of each, then take turns.
    for (const QString &home : homes) {
        runFd(home);
        runChild(home);
    }
    std::vector<RunFigures> taken[2];
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            const double fdWall = runFd(homes[i]);
            taken[i].push_back(runChild(homes[i]));
            taken[i].back().fdWall = fdWall;
        }
    }
    const RunFigures figures[2] = {median(taken[0]), median(taken[1])};

    double load[3] = {};
    getloadavg(load, 3);
    std::printf("homes: %s, %s; %d cores usable, load %.1f; median of %d runs, each a process of its own\n",
                qPrintable(homes[0]), qPrintable(homes[1]), usableCoreCount(), load[0], runs);
    printTable(figures);
    return 0;
}
