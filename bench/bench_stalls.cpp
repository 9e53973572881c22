// Main-thread stalls of the folder watcher: over a synthetic home of N files
// (generated once; shared with bench_scan and bench_store) reports, for each
// phase, how long it took and the longest time the main thread went without
// serving its event loop:
//   - the watcher alone: created over the roots until its walk is over, and
//     a lost batch of kernel events (a queue overflow) until the walk that
//     follows is over;
//   - the library store as the program runs it: start-up (watcher and first
//     refresh), saving the roots (a new watcher and a rescan), and an
//     overflow (a new walk and the rescan it asks for).
// An overflow is made by creating more files than the kernel queues while
// the main thread is busy with the bench itself; that time is not counted.
//
//   bench_stalls [file count, default 200000] [folder, default /tmp/vantrello-bench-<N>]
#include "EventLoopMeter.h"
#include "SyntheticHome.h"

#include "Vantrello/library/FolderWatcher.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/store/LibraryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

// More entries than the kernel's queue holds (16,384 events by default),
// made while the event loop does not run, so the queue overflows.
const QString kChurn = QStringLiteral("/Downloads/bench-stalls-churn");

void makeChurn(const QString &home)
{
    QDir().mkpath(home + kChurn);
    for (int i = 0; i < 20'000; ++i) {
        QFile file(home + kChurn + QStringLiteral("/f%1.txt").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
}

void removeChurn(const QString &home)
{
    QDir(home + kChurn).removeRecursively();
}

} // namespace

int main(int argc, char **argv)
{
    // The settings and data go to a temporary folder, never the user's.
    QTemporaryDir data;
    useDataFoldersIn(data.path());

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int fileCount = args.size() > 1 ? args[1].toInt() : 200'000;
    const QString home = syntheticHomePath(args, fileCount);
    const QStringList roots = ensureSyntheticHome(home, fileCount);
    removeChurn(home);

    StallMeter meter;
    qint64 worst = 0;
    const auto report = [&](const char *phase, qint64 elapsed) {
        worst = std::max(worst, meter.longest());
        std::printf("%-42s %7lld ms   longest main-thread gap %4lld ms\n", phase, (long long)elapsed,
                    (long long)meter.longest());
        meter.reset();
    };

    {
        int calls = 0;
        meter.reset();
        auto watcher = std::make_unique<FolderWatcher>(roots, [&] { ++calls; }, 300ms);
        report("watcher: created, walk of all roots", runUntil([&] { return !watcher->isWalking(); }));
        std::printf("  %d folders watched, %s\n", watcher->watchedFolderCount(),
                    watcher->coversEverything() ? "all of them" : "watches ran out");

        makeChurn(home);
        meter.reset();
        report("watcher: overflow, walk again", runUntil([&] { return calls > 0 && !watcher->isWalking(); }));
        meter.reset();
        watcher.reset();
        report("watcher: destroyed", 0);
        removeChurn(home);
    }

    Defaults defaults(data.path() + "/config/defaults.json");
    defaults.setValue("roots", QJsonArray::fromStringList(roots));
    defaults.setValue("ocrEnabled", false);
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = data.path() + "/text-cache.json";
    // Shorter waits than the program's, so that the phases follow each other
    // quickly; the work done is the same.
    services.watcherLatency = 300ms;
    services.refreshDelay = 200ms;
    LibraryStore store(std::move(services));
    int scans = 0;
    QObject::connect(&store, &LibraryStore::scanFinished, [&] { ++scans; });

    // As the program starts: the watcher, then the first refresh; then the
    // follow-up jobs (cards, collections) while the walk may still run.
    meter.reset();
    store.startWatching();
    store.refresh();
    qint64 elapsed = runUntil([&] { return scans == 1; });
    settle(2000);
    report("store: start-up (watch + refresh + follow-ups)", elapsed + 2000);
    std::printf("  %lld records\n", (long long)store.snapshot().items().size());

    store.saveRoots();
    elapsed = runUntil([&] { return scans == 2; });
    settle(2000);
    report("store: roots saved (new watcher + rescan)", elapsed + 2000);

    makeChurn(home);
    meter.reset();
    elapsed = runUntil([&] { return scans == 3; });
    settle(2000);
    report("store: overflow (walk + rescan)", elapsed + 2000);

    removeChurn(home);
    settle(1500);
    meter.reset();

    std::printf("longest main-thread gap overall: %lld ms  (goal: at most 50)\n", (long long)worst);
    return 0;
}
