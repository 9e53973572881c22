// Main-thread stalls of the folder watcher: over a synthetic home of N files
// (generated once; shared with bench_scan and bench_store) reports, for each
// phase, how long it took and the longest time the main thread went without
// serving its event loop:
//   - the watcher alone: created over the roots until its walk is over, and
//     a lost batch of kernel events (a queue overflow) until the walk that
//     follows is over;
//   - the library store as the program runs it: start-up (watcher and first
//     refresh), saving the roots (a new watcher and a rescan), and an
//     overflow (a new walk and the rescan it asks for);
//   - one folder of N entries (a Downloads folder of N small notes, made
//     once and kept in /tmp/vantrello-bench-folder-<N>): the store's start-up
//     with text reading on, and the folder changing (a writer thread adds
//     and removes 20,000 files in it while the event loop runs), first for
//     the store alone, then for the whole application with its window
//     (offscreen), as a D-Bus call or a click would wait for it.
// An overflow is made by creating more files than the kernel queues while
// the main thread is busy with the bench itself; that time is not counted.
//
//   bench_stalls [file count, default 200000] [folder, default /tmp/vantrello-bench-<N>] [parts, default home,folder,window]
#include "EventLoopMeter.h"
#include "SyntheticHome.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/library/FolderWatcher.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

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

// Longest main-thread gap per phase, and the longest of all.
struct Report
{
    StallMeter meter;
    qint64 worst = 0;

    void operator()(const char *phase, qint64 elapsed)
    {
        worst = std::max(worst, meter.longest());
        std::printf("%-48s %7lld ms   longest main-thread gap %4lld ms\n", phase, (long long)elapsed,
                    (long long)meter.longest());
        std::fflush(stdout);
        meter.reset();
    }
};

void writeNote(const QByteArray &path, const QByteArray &text)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (::write(fd, text.constData(), size_t(text.size())) < 0) {
        // A short note is as good for the bench.
    }
    ::close(fd);
}

// A home whose Downloads folder holds `count` small notes directly, made
// once and kept (a marker tells a finished one). Returns the folder.
QString ensureBigFolder(const QString &home, int count)
{
    const QString downloads = home + QStringLiteral("/Downloads");
    const QString marker = home + QStringLiteral("/.generated");
    if (!QFile::exists(marker)) {
        std::printf("making %d notes in %s ...\n", count, qPrintable(downloads));
        std::fflush(stdout);
        QDir(home).removeRecursively();
        QDir().mkpath(downloads);
        const QByteArray folder = QFile::encodeName(downloads);
        for (int i = 0; i < count; ++i)
            writeNote(folder + "/note-" + QByteArray::number(i) + ".txt",
                      "Note " + QByteArray::number(i) + ": invoices, travel, budget.\n");
        QFile(marker).open(QIODevice::WriteOnly);
    }
    return downloads;
}

// A writer on a thread of its own that adds `count` notes to the folder at
// about 5,000 a second and then removes them at the same pace, as a
// download manager or an unzip would, while the event loop runs.
class FolderChurn
{
public:
    FolderChurn(const QString &folder, int count)
        : m_thread([this, folder = QFile::encodeName(folder), count] {
            const auto pace = [](int i) {
                if (i % 50 == 49)
                    std::this_thread::sleep_for(10ms);
            };
            for (int i = 0; i < count; ++i, pace(i))
                writeNote(folder + "/churn-" + QByteArray::number(i) + ".txt", "churn\n");
            for (int i = 0; i < count; ++i, pace(i))
                ::unlink((folder + "/churn-" + QByteArray::number(i) + ".txt").constData());
            m_done = true;
        })
    {
    }
    ~FolderChurn() { m_thread.join(); }
    bool done() const { return m_done; }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

constexpr int kChurnFiles = 20'000;

// Runs the event loop while the folder changes, then until the store has
// scanned after the last change and is quiet again.
qint64 churnUntilQuiet(const QString &folder, LibraryStore &store, const int &scans, std::chrono::milliseconds quiet)
{
    QElapsedTimer clock;
    clock.start();
    {
        FolderChurn churn(folder, kChurnFiles);
        runUntil([&] { return churn.done(); });
    }
    // The watcher's latency and the refresh delay, then the scan they start.
    const int scansBefore = scans;
    settle(int(quiet.count()));
    runUntil([&] { return scans > scansBefore && !store.isScanning(); });
    settle(2000);
    return clock.elapsed();
}

// A stand-in for reading each note, so that the bench measures what the
// main thread does with the results rather than the machine's disks.
TextCacheEntry readStandIn(const FileItem &item, bool, const CancellationToken &)
{
    return TextCacheEntry{item.modified(), QStringLiteral("Note ") + item.name(), std::nullopt};
}

void runHomeParts(const QString &home, const QStringList &roots, const QString &data, Report &report)
{
    removeChurn(home);
    {
        int calls = 0;
        report.meter.reset();
        auto watcher = std::make_unique<FolderWatcher>(roots, [&] { ++calls; }, 300ms);
        report("watcher: created, walk of all roots", runUntil([&] { return !watcher->isWalking(); }));
        std::printf("  %d folders watched, %s\n", watcher->watchedFolderCount(),
                    watcher->coversEverything() ? "all of them" : "watches ran out");

        makeChurn(home);
        report.meter.reset();
        report("watcher: overflow, walk again", runUntil([&] { return calls > 0 && !watcher->isWalking(); }));
        report.meter.reset();
        watcher.reset();
        report("watcher: destroyed", 0);
        removeChurn(home);
    }

    Defaults defaults(data + "/home-config/defaults.json");
    defaults.setValue("roots", QJsonArray::fromStringList(roots));
    defaults.setValue("ocrEnabled", false);
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = data + "/home-text-cache.json";
    // Shorter waits than the program's, so that the phases follow each other
    // quickly; the work done is the same.
    services.watcherLatency = 300ms;
    services.refreshDelay = 200ms;
    LibraryStore store(std::move(services));
    int scans = 0;
    QObject::connect(&store, &LibraryStore::scanFinished, [&] { ++scans; });

    // As the program starts: the watcher, then the first refresh; then the
    // follow-up jobs (cards, collections) while the walk may still run.
    report.meter.reset();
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
    report.meter.reset();
    elapsed = runUntil([&] { return scans == 3; });
    settle(2000);
    report("store: overflow (walk + rescan)", elapsed + 2000);

    removeChurn(home);
    settle(1500);
    report.meter.reset();
}

void runFolderParts(const QString &folder, const QString &data, Report &report)
{
    Defaults defaults(data + "/folder-config/defaults.json");
    defaults.setValue("roots", QJsonArray{folder});
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = data + "/folder-text-cache.json";
    services.watcherLatency = 300ms;
    services.refreshDelay = 200ms;
    LibraryStore store(std::move(services));
    store.textIndex().setReader(readStandIn);
    int scans = 0;
    int writes = 0;
    QObject::connect(&store, &LibraryStore::scanFinished, [&] { ++scans; });
    QObject::connect(&store.textIndex(), &TextIndex::cacheWritten, [&] { ++writes; });

    report.meter.reset();
    store.startWatching();
    store.refresh();
    qint64 elapsed = runUntil([&] { return scans == 1 && !store.textIndex().isChoosingWork() && !store.textIndex().isRunning(); });
    settle(2000);
    report("folder: store start-up (scan + reading)", elapsed + 2000);
    std::printf("  %lld records, %lld texts, %d cache writes\n", (long long)store.snapshot().items().size(),
                (long long)store.textIndex().texts().size(), writes);

    const int scansBefore = scans;
    report("folder: changing (store)", churnUntilQuiet(folder, store, scans, 1000ms));
    std::printf("  %d scans for %d files added and removed\n", scans - scansBefore, kChurnFiles);
}

// The whole program over the folder's home, as it starts, with its window.
void runWindowParts(const QString &folder, Report &report)
{
    {
        Defaults &defaults = Defaults::shared();
        defaults.setValue("roots", QJsonArray{folder});
        defaults.setValue("onboarded", true);
        defaults.setValue("ocrEnabled", true);
    }
    LibraryStore &store = LibraryStore::shared();
    int scans = 0;
    QObject::connect(&store, &LibraryStore::scanFinished, [&] { ++scans; });
    Application application(store, AppState::shared());

    // The window's own first showing (fonts, icons, layout), whatever the
    // library holds, then what the folder costs: the scan, the reading.
    report.meter.reset();
    QElapsedTimer clock;
    clock.start();
    application.start();
    settle(200);
    const bool scannedMeanwhile = scans > 0;
    report("window: created and shown", clock.elapsed());
    const qint64 elapsed = runUntil(
        [&] { return scans == 1 && !store.textIndex().isChoosingWork() && !store.textIndex().isRunning(); });
    settle(2000);
    report("window: first scan + reading", elapsed + 2000);
    if (scannedMeanwhile)
        std::printf("  (the scan was over before the window was: the figures overlap)\n");
    std::printf("  %lld records, %lld texts\n", (long long)store.snapshot().items().size(),
                (long long)store.textIndex().texts().size());

    const int scansBefore = scans;
    // The program's own waits: the watcher's 3 s, then the refresh's 2 s.
    report("window: changing", churnUntilQuiet(folder, store, scans, 6000ms));
    std::printf("  %d scans for %d files added and removed\n", scans - scansBefore, kChurnFiles);
}

} // namespace

int main(int argc, char **argv)
{
    // The settings and data go to a temporary folder, never the user's.
    QTemporaryDir data;
    useDataFoldersIn(data.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const int fileCount = arguments.size() > 1 ? arguments[1].toInt() : 200'000;
    const QStringList parts = (arguments.size() > 3 ? arguments[3] : QStringLiteral("home,folder,window"))
                                  .split(QLatin1Char(','));
    // The program's window looks for its folders in this home.
    const QString folderHome = QStringLiteral("/tmp/vantrello-bench-folder-%1").arg(fileCount);
    qputenv("HOME", QFile::encodeName(folderHome));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));
    Report report;

    if (parts.contains(QStringLiteral("home"))) {
        const QString home = syntheticHomePath(arguments, fileCount);
        runHomeParts(home, ensureSyntheticHome(home, fileCount), data.path(), report);
    }
    if (parts.contains(QStringLiteral("folder")) || parts.contains(QStringLiteral("window"))) {
        const QString folder = ensureBigFolder(folderHome, fileCount);
        if (parts.contains(QStringLiteral("folder")))
            runFolderParts(folder, data.path(), report);
        if (parts.contains(QStringLiteral("window")))
            runWindowParts(folder, report);
    }

    std::printf("longest main-thread gap overall: %lld ms  (goal: at most 50)\n", (long long)report.worst);
    std::fflush(stdout);
    if (parts.contains(QStringLiteral("window"))) {
        // The program's own end: reading stopped, its cache written.
        return endRun(LibraryStore::shared(), 0);
    }
    return 0;
}
