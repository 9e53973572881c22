// Store benchmark: drives a real LibraryStore with its event loop over a
// synthetic home of N files (generated once; shared with bench_scan) and
// reports the longest time the main thread went without serving its event
// loop in each phase: a refresh (scan in the background, install on the main
// thread), the follow-up jobs (clean-up cards, smart collections), a second
// refresh over an unchanged tree (a full library replaced), a move to the
// Trash and a tag change (a snapshot rebuilt without a scan); then, after ten
// more refreshes, the resident memory against the live heap.
//
//   bench_store [file count, default 200000] [folder, default /tmp/vantrello-bench-<N>]
#include "EventLoopMeter.h"
#include "ProcessFigures.h"
#include "SyntheticHome.h"

#include "Vantrello/cleanup/StorageHistory.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/store/LibraryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

// What the allocator holds in use, in every arena.
qint64 liveHeap()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The resident memory of one kind ("RssAnon": the program's own data;
// "RssFile": mapped libraries and files), from /proc/self/status.
qint64 residentBytes(const QByteArray &kind)
{
    return statusKilobytes(kind) * 1024;
}

// Counts what the store tells: new clean-up cards, finished scans, new
// snapshots.
struct StoreCounts
{
    explicit StoreCounts(LibraryStore &store)
    {
        QObject::connect(&store, &LibraryStore::cleanupCardsChanged, [this] { ++cards; });
        QObject::connect(&store, &LibraryStore::scanFinished, [this] { ++scans; });
        QObject::connect(&store, &LibraryStore::snapshotChanged, [this] { ++snapshots; });
    }
    int cards = 0;
    int scans = 0;
    int snapshots = 0;
};

// Each phase with the longest main-thread gap in it, and the longest of all.
class PhaseReport
{
public:
    void operator()(const char *phase, qint64 elapsed)
    {
        m_worst = std::max(m_worst, m_meter.longest());
        std::printf("%-34s %7lld ms   longest main-thread gap %4lld ms\n", phase, (long long)elapsed,
                    (long long)m_meter.longest());
        m_meter.reset();
    }
    void reset() { m_meter.reset(); }
    qint64 worst() const { return m_worst; }

private:
    StallMeter m_meter;
    qint64 m_worst = 0;
};

// The two refreshes, the move to the Trash and the tag change, each with its
// follow-ups: the cards of the last snapshot, then quiet long enough for the
// collections' wait and classification to be over.
void measurePhases(LibraryStore &store, const StoreCounts &counts, const QString &trashMe, const QString &tagMe,
                   PhaseReport &report)
{
    const auto followUps = [&](int cardsBefore) {
        const qint64 elapsed = runUntil([&] { return counts.cards > cardsBefore; });
        settle(1500);
        return elapsed;
    };

    report.reset();
    store.refresh();
    report("first refresh (scan + install)", runUntil([&] { return counts.scans == 1; }));
    std::printf("  %lld records, %lld bytes\n", (long long)store.snapshot().items().size(),
                (long long)store.snapshot().totalSize());
    report("cards + collections", followUps(0));

    store.refresh();
    report("second refresh (unchanged tree)", runUntil([&] { return counts.scans == 2; }));
    report("cards + collections", followUps(1));

    int before = counts.snapshots;
    store.moveToTrash({trashMe});
    report("move to the Trash (rebuild)", runUntil([&] { return counts.snapshots > before; }));
    report("cards + collections", followUps(2));

    before = counts.snapshots;
    store.toggleTag("Red", {tagMe});
    report("tag change (rebuild)", runUntil([&] { return counts.snapshots > before; }));
    report("cards + collections", followUps(3));

    QFile::remove(tagMe);
    std::printf("longest main-thread gap overall: %lld ms  (goal: at most 50)\n", (long long)report.worst());
}

// Ten more refreshes, each replacing the whole library, then quiet until
// the follow-up jobs and the background releases are over: the memory the
// process keeps resident against what it really holds.
void measureMemoryAfterRefreshes(LibraryStore &store, const StoreCounts &counts)
{
    for (int round = 0; round < 10; ++round) {
        const int scansBefore = counts.scans;
        store.refresh();
        runUntil([&] { return counts.scans > scansBefore; });
    }
    settle(5000);
    // The libraries' mapped pages do not grow with the library: the goal is
    // for the program's own resident data.
    const qint64 resident = residentBytes("RssAnon");
    const qint64 heap = liveHeap();
    std::printf("after 10 more refreshes: resident data %.1f MB (libraries and files %.1f MB more), live heap %.1f MB,"
                " ratio %.2f  (goal: at most 1.5)\n",
                double(resident) / 1e6, double(residentBytes("RssFile")) / 1e6, double(heap) / 1e6,
                double(resident) / double(std::max<qint64>(1, heap)));
}

} // namespace

int main(int argc, char **argv)
{
    // The Trash and the settings go to a temporary data folder, never the
    // user's.
    QTemporaryDir data;
    useDataFoldersIn(data.path());

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int fileCount = args.size() > 1 ? args[1].toInt() : 200'000;
    const QString home = syntheticHomePath(args, fileCount);

    const QStringList roots = ensureSyntheticHome(home, fileCount);
    // Two files of this run only: one goes to the Trash, one gets a tag and
    // is removed at the end, so the tree is as before.
    const QString trashMe = home + "/Documents/bench-store-trash.txt";
    const QString tagMe = home + "/Documents/bench-store-tag.txt";
    for (const QString &path : {trashMe, tagMe}) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("bench");
    }

    Defaults defaults(data.path() + "/config/defaults.json");
    defaults.setValue("roots", QJsonArray::fromStringList(roots));
    defaults.setValue("ocrEnabled", false);
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = data.path() + "/text-cache.json";
    services.readers = &ReaderPool::shared();
    const QString history = data.path() + "/storage-history.json";
    services.recordSample = [history](const QList<FileItem> &items, const QStringList &roots, const QDateTime &date) {
        recordSample(items, roots, date, history);
    };
    LibraryStore store(std::move(services));
    const StoreCounts counts(store);
    // Its meter runs on to the end, as the program's timers do.
    PhaseReport report;
    measurePhases(store, counts, trashMe, tagMe, report);
    measureMemoryAfterRefreshes(store, counts);
    return 0;
}
