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
// Beside each gap stands the longest single event of the phase and the one
// that took the most of the main thread's processor time (the window's own
// work in one step): a gap well above them was the thread waiting for a
// core, not the program's work. The
// window's phase also tells when start() returned and when the window first
// painted.
//
// The part "homewindow" (instead of "window") runs the whole application
// over the generated home, its first phase until the first scan is in: at a
// million files the reading of every text would take the run's time. Homes
// of more than 500,000 files are sparse and kept in
// /tmp/vantrello-bench-<N>-sparse, e.g. `bench_stalls 1000000 "" homewindow`
// (an empty folder argument takes the kept one). With "scanonly" among the
// parts the window's first phase ends with the first scan there too: beside
// a CPU hog the reading, below the window, would hardly move.
//
//   bench_stalls [file count, default 200000] [folder, default /tmp/vantrello-bench-<N>] [parts, default home,folder,window]
#include "EventLoopMeter.h"
#include "GeneratedTree.h"
#include "SyntheticHome.h"
#include "TimedApplication.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/library/FolderWatcher.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/ReaderPool.h"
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
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <time.h>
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

// Longest main-thread gap per phase, and the longest of all; the phase's
// longest single event beside it.
struct Report
{
    StallMeter meter;
    qint64 worst = 0;

    void operator()(const char *phase, qint64 elapsed)
    {
        worst = std::max(worst, meter.longest());
        // The busy figure is the main thread's own processor time in its
        // busiest interval: what a loaded machine cannot inflate.
        std::printf("%-48s %7lld ms   longest main-thread gap %4lld ms, busiest %lld ms of CPU\n  %s\n", phase,
                    (long long)elapsed, (long long)meter.longest(), (long long)meter.longestBusy(),
                    describeLongestEvents().constData());
        std::fflush(stdout);
        meter.reset();
    }
    void restart()
    {
        meter.reset();
        TimedApplication::instance()->reset();
    }
};

// Whether the note was written whole.
bool writeNote(const QByteArray &path, const QByteArray &text)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    return ::close(fd) == 0 && written;
}

// A home whose Downloads folder holds `count` small notes directly, made
// once and kept (see ensureGeneratedTree). Returns the folder; ends the
// process when there is none and it cannot be made.
QString ensureBigFolder(const QString &home, int count)
{
    const QString downloads = home + QStringLiteral("/Downloads");
    const bool made = ensureGeneratedTree(home, home + QStringLiteral("/.generated"), [&] {
        if (!QDir().mkpath(downloads))
            return false;
        const QByteArray folder = QFile::encodeName(downloads);
        for (int i = 0; i < count; ++i) {
            if (!writeNote(folder + "/note-" + QByteArray::number(i) + ".txt",
                           "Note " + QByteArray::number(i) + ": invoices, travel, budget.\n"))
                return false;
        }
        return true;
    });
    if (!made)
        std::exit(1);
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
        report.restart();
        auto watcher = std::make_unique<FolderWatcher>(roots, [&] { ++calls; }, 300ms);
        report("watcher: created, walk of all roots", runUntil([&] { return !watcher->isWalking(); }));
        std::printf("  %d folders watched, %s\n", watcher->watchedFolderCount(),
                    watcher->coversEverything() ? "all of them" : "watches ran out");

        makeChurn(home);
        report.restart();
        report("watcher: overflow, walk again", runUntil([&] { return calls > 0 && !watcher->isWalking(); }));
        report.restart();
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
    services.readers = &ReaderPool::shared();
    // Shorter waits than the program's, so that the phases follow each other
    // quickly; the work done is the same.
    services.watcherLatency = 300ms;
    services.refreshDelay = 200ms;
    LibraryStore store(std::move(services));
    int scans = 0;
    QObject::connect(&store, &LibraryStore::scanFinished, [&] { ++scans; });

    // As the program starts: the watcher, then the first refresh; then the
    // follow-up jobs (cards, collections) while the walk may still run.
    report.restart();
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
    report.restart();
    elapsed = runUntil([&] { return scans == 3; });
    settle(2000);
    report("store: overflow (walk + rescan)", elapsed + 2000);

    removeChurn(home);
    settle(1500);
    report.restart();
}

void runFolderParts(const QString &folder, const QString &data, Report &report)
{
    Defaults defaults(data + "/folder-config/defaults.json");
    defaults.setValue("roots", QJsonArray{folder});
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = data + "/folder-text-cache.json";
    services.readers = &ReaderPool::shared();
    services.watcherLatency = 300ms;
    services.refreshDelay = 200ms;
    LibraryStore store(std::move(services));
    store.textIndex().setReader(readStandIn);
    int scans = 0;
    int writes = 0;
    QObject::connect(&store, &LibraryStore::scanFinished, [&] { ++scans; });
    QObject::connect(&store.textIndex(), &TextIndex::cacheWritten, [&] { ++writes; });

    report.restart();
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

// The main thread's CPU time: unlike the clock, it leaves out the time the
// thread waited for a core on a loaded machine.
qint64 mainThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Whether a main window of the program has painted since this was made.
class FirstPaint : public QObject
{
public:
    FirstPaint() { qApp->installEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window()->inherits("MainWindow"))
            m_painted = true;
        return false;
    }

private:
    bool m_painted = false;
};

// The whole program over `roots`, as it starts, with its window; the changes
// are made in `churnFolder`. With `wholeReading` the first phase lasts until
// every text was read, else until the first scan is in (the reading goes on
// through the later phases: a million files take long to read).
void runWindowParts(const QStringList &roots, const QString &churnFolder, bool wholeReading, Report &report)
{
    {
        Defaults &defaults = Defaults::shared();
        defaults.setValue("roots", QJsonArray::fromStringList(roots));
        defaults.setValue("onboarded", true);
        defaults.setValue("ocrEnabled", true);
    }
    LibraryStore &store = LibraryStore::shared();
    int scans = 0;
    QObject::connect(&store, &LibraryStore::scanFinished, [&] { ++scans; });
    Application application(store, AppState::shared());

    // The window's own first showing (fonts, icons, layout), whatever the
    // library holds, then what the folder costs: the scan, the reading. The
    // gap counts the blocking start() and the event loop until half a
    // second after the window's first paint.
    report.restart();
    QElapsedTimer clock;
    clock.start();
    FirstPaint firstPaint;
    const qint64 cpuBefore = mainThreadCpuMs();
    application.start();
    const qint64 started = clock.elapsed();
    const qint64 startCpu = mainThreadCpuMs() - cpuBefore;
    runUntil([&] { return firstPaint.painted(); });
    const qint64 painted = clock.elapsed();
    const qint64 paintedCpu = mainThreadCpuMs() - cpuBefore;
    settle(500);
    const bool scannedMeanwhile = scans > 0;
    report("window: created and shown (+0.5 s)", clock.elapsed());
    std::printf("  start() returned after %lld ms (%lld ms of the main thread's CPU time), first paint after %lld ms "
                "(%lld ms of CPU)\n",
                (long long)started, (long long)startCpu, (long long)painted, (long long)paintedCpu);
    std::fflush(stdout);
    const qint64 elapsed = runUntil([&] {
        return scans == 1
            && (!wholeReading || (!store.textIndex().isChoosingWork() && !store.textIndex().isRunning()));
    });
    settle(2000);
    report(wholeReading ? "window: first scan + reading" : "window: first scan (+2 s of reading)", elapsed + 2000);
    if (scannedMeanwhile)
        std::printf("  (the scan was over before the window was: the figures overlap)\n");
    std::printf("  %lld records, %lld texts\n", (long long)store.snapshot().items().size(),
                (long long)store.textIndex().texts().size());

    const int scansBefore = scans;
    // The program's own waits: the watcher's 3 s, then the refresh's 2 s.
    report("window: changing", churnUntilQuiet(churnFolder, store, scans, 6000ms));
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
    // Homes of a million files and more are sparse: a block each would cost
    // gigabytes of disk.
    const bool big = fileCount > 500'000;
    const QString home = arguments.size() > 2 && !arguments[2].isEmpty() ? arguments[2]
                                              : QStringLiteral("/tmp/vantrello-bench-%1%2")
                                                    .arg(fileCount)
                                                    .arg(big ? QStringLiteral("-sparse") : QString());
    const auto ensureHome = [&] { return ensureSyntheticHome(home, fileCount, big ? FileHeads::Sparse : FileHeads::Written); };
    // The program's window looks for its folders in this home.
    const bool homeWindow = parts.contains(QStringLiteral("homewindow"));
    const QString folderHome = QStringLiteral("/tmp/vantrello-bench-folder-%1").arg(fileCount);
    qputenv("HOME", QFile::encodeName(homeWindow ? home : folderHome));

    TimedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));
    Report report;

    if (parts.contains(QStringLiteral("home")))
        runHomeParts(home, ensureHome(), data.path(), report);
    if (parts.contains(QStringLiteral("folder")) || parts.contains(QStringLiteral("window"))) {
        const QString folder = ensureBigFolder(folderHome, fileCount);
        if (parts.contains(QStringLiteral("folder")))
            runFolderParts(folder, data.path(), report);
        if (parts.contains(QStringLiteral("window")))
            runWindowParts({folder}, folder, !parts.contains(QStringLiteral("scanonly")), report);
    } else if (homeWindow) {
        runWindowParts(ensureHome(), home + QStringLiteral("/Downloads"), false, report);
    }

    std::printf("longest main-thread gap overall: %lld ms  (goal: at most 50)\n", (long long)report.worst);
    std::fflush(stdout);
    if (parts.contains(QStringLiteral("window")) || homeWindow) {
        // The program's own end: reading stopped, its cache written.
        return endRun(LibraryStore::shared(), 0);
    }
    return 0;
}
