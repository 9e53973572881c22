// Scan benchmark: generates a synthetic home of N files (once; kept between
// runs), then compares scanRoots with `find -printf` over the same tree and
// reports the memory the library costs per record.
//
//   bench_scan [file count, default 200000] [folder, default /tmp/vantrello-bench-<N>]
#include "SyntheticHome.h"

#include "Vantrello/library/FolderScan.h"
#include "Vantrello/library/LibrarySnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

namespace {

double medianSeconds(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

qint64 heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int fileCount = args.size() > 1 ? args[1].toInt() : 200'000;
    const QString home = syntheticHomePath(args, fileCount);

    const QStringList roots = ensureSyntheticHome(home, fileCount);

    // Warm the caches with one run of each.
    auto runFind = [&] {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start("find", {home, "-printf", "%s %T@ %A@ %B@\\n"});
        find.waitForFinished(-1);
    };
    runFind();
    qsizetype records = scanRoots(roots).items.size();

    const double findSeconds = medianSeconds(5, runFind);
    const double scanSeconds = medianSeconds(5, [&] { records = scanRoots(roots).items.size(); });

    const qint64 before = heapInUse();
    ScanResult result = scanRoots(roots);
    LibrarySnapshot snapshot = LibrarySnapshot::fromItems(result.items);
    const qint64 after = heapInUse();
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);

    std::printf("tree: %s, %lld records from %lld roots\n", qPrintable(home), (long long)records,
                (long long)roots.size());
    std::printf("scanRoots: %.3f s  (%.0f files/s)\n", scanSeconds, double(records) / scanSeconds);
    std::printf("find -printf: %.3f s  (%.0f files/s)\n", findSeconds, double(records) / findSeconds);
    std::printf("scanRoots / find time: %.2f  (goal: at most 0.50)\n", scanSeconds / findSeconds);
    std::printf("library memory (records + snapshot): %.0f bytes per record  (goal: at most 600)\n",
                double(after - before) / double(std::max<qsizetype>(1, result.items.size())));
    std::printf("peak RSS: %.1f MB (%.0f bytes per record)\n", double(usage.ru_maxrss) / 1024.0,
                double(usage.ru_maxrss) * 1024.0 / double(std::max<qsizetype>(1, result.items.size())));
    return 0;
}
