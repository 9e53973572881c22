// Duplicate finder benchmark: the exact-copy finder against `jdupes -r` on
// the same generated tree (made once and kept between runs), with a check
// that both find the same groups and the peak memory of each, on the cores
// this process may use (pin it with `taskset -c 0,1` for two); the
// duplicate-folder finder on the same tree, with the bytes each mode reads;
// the look-alike finder's throughput on generated photos; then the
// duplicates page (offscreen) running each kind of scan over the tree, twice
// and then while the library's text is being read, with the longest time its
// main thread went without serving its event loop, and how much of it the
// main thread was working, in each stretch of a run: picking the mode, the
// search with its results arriving, the page settling, the Trash question and
// the upkeep after a move, and a library update.
//
//   bench_dupes [--exact-only | --page-only] [--gaps-over MS] [--tree FOLDER [--largest BYTES]]
//               [file count, default 200000] [photo count, default 2000]
//
// --exact-only stops after the exact-copy finder's figures; --page-only
// measures only the page. --gaps-over prints every main-thread gap of the
// page longer than MS, with its times on the monotonic clock. --tree puts the
// generated tree in FOLDER instead of /tmp/vantrello-bench-dupes-v2-COUNT;
// --largest makes no new random file of that tree longer than BYTES (many
// files on a small disk).
#include "DupesTree.h"
#include "EventLoopMeter.h"
#include "TimedApplication.h"
#include "GeneratedTree.h"
#include "SyntheticHome.h"

#include "Vantrello/app/cleanup/DuplicatesView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/cleanup/DuplicateFolderFinder.h"
#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/cleanup/ExactCopyFinder.h"
#include "Vantrello/cleanup/LookAlikeFinder.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/MemoryTrim.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

using GroupSet = QSet<QStringList>;

double bestSeconds(int runs, const std::function<void()> &work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

// User plus system CPU seconds of this process or of its waited-for children.
double cpuSeconds(int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

GroupSet groupsOf(const QList<DuplicateGroup> &groups)
{
    GroupSet set;
    for (const DuplicateGroup &group : groups) {
        QStringList paths;
        for (const FileItem &item : group.items)
            paths.append(item.path());
        paths.sort();
        set.insert(paths);
    }
    return set;
}

// jdupes prints each group's files one a line, groups separated by a blank line.
GroupSet parseJdupes(const QByteArray &output)
{
    GroupSet set;
    QStringList current;
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty()) {
            if (current.size() > 1) {
                current.sort();
                set.insert(current);
            }
            current.clear();
        } else {
            current.append(QFile::decodeName(line));
        }
    }
    if (current.size() > 1) {
        current.sort();
        set.insert(current);
    }
    return set;
}

// Bytes this process has read through read calls so far (/proc/self/io).
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// The bytes read and the seconds taken by one run of `work`.
std::pair<qint64, double> measured(const std::function<void()> &work)
{
    const qint64 before = bytesReadSoFar();
    QElapsedTimer timer;
    timer.start();
    work();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return {bytesReadSoFar() - before, seconds};
}

// The longest main-thread gap of a stretch and the most processor time the
// main thread used in one gap ("busy").
// A stretch's longest gap, the most processor time the main thread spent
// in one gap, and in one event (the window's own work in one step).
struct Gap
{
    qint64 gap = 0;
    qint64 busy = 0;
    qint64 eventCpu = 0;
};

// The stretches of a page run, each measured by the stall meter from its
// beginning; the worst gap and busy time over all of them.
class Stretches
{
public:
    // Gaps over `reportOver` ms are printed as they happen (0: none), with
    // their times on the monotonic clock, so that a profile taken with
    // `perf record -k CLOCK_MONOTONIC` can be cut to what the main thread did
    // in the gap.
    explicit Stretches(qint64 reportOver)
    {
        if (reportOver > 0) {
            m_meter.reportGapsOver(reportOver, [this](qint64 gap, qint64 busy) {
                timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                const double end = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
                std::printf("    gap %lld ms (main thread busy %lld ms) in \"%s\": %.6f .. %.6f\n", (long long)gap,
                            (long long)busy, m_name.c_str(), end - double(gap) / 1e3, end);
            });
        }
    }

    void begin(std::string name)
    {
        m_name = std::move(name);
        m_meter.reset();
        TimedApplication::instance()->reset();
    }

    // The gap of the stretch begun last, counted in the worst.
    Gap end()
    {
        const Gap gap{m_meter.longest(), m_meter.longestBusy(), TimedApplication::instance()->longestCpu().cpuMs};
        m_worst = std::max(m_worst, gap.gap);
        m_worstBusy = std::max(m_worstBusy, gap.busy);
        m_worstEventCpu = std::max(m_worstEventCpu, gap.eventCpu);
        return gap;
    }

    qint64 worst() const { return m_worst; }
    qint64 worstBusy() const { return m_worstBusy; }
    qint64 worstEventCpu() const { return m_worstEventCpu; }

private:
    StallMeter m_meter;
    std::string m_name;
    qint64 m_worst = 0;
    qint64 m_worstBusy = 0;
    qint64 m_worstEventCpu = 0;
};

// Mebibytes of a field of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when
// unknown.
double statusMiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return double(line.mid(field.size()).trimmed().split(' ').value(0).toLongLong()) / 1024;
    }
    return -1;
}

// This process's resident memory once what it freed is handed back.
double residentMiB()
{
    returnFreedMemory();
    return statusMiB("VmRSS:");
}

// The memory of one run of `work`: what the process held before (freed
// memory handed back first), and its peak during the run.
std::pair<double, double> peakMemoryOf(const std::function<void()> &work)
{
    const double before = residentMiB();
    // Writing 5 resets the peak to what is resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return {before, -1};
    clear.close();
    work();
    return {before, statusMiB("VmHWM:")};
}

// The peak resident memory of `jdupes -r -q tree` in MiB, as GNU time reads
// it from the child's resource use (a child of this process would start its
// count from this process's size); its output goes to `output`.
double jdupesPeakMiB(const QString &tree, QByteArray &output)
{
    QProcess jdupes;
    jdupes.start(QStringLiteral("/usr/bin/time"),
                 {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("jdupes"), QStringLiteral("-r"),
                  QStringLiteral("-q"), tree});
    jdupes.waitForFinished(-1);
    output = jdupes.readAllStandardOutput();
    const QList<QByteArray> lines = jdupes.readAllStandardError().trimmed().split('\n');
    bool ok = false;
    const double kib = lines.last().toDouble(&ok);
    return ok ? kib / 1024 : -1;
}

// The duplicates page as shown, with the buttons the runs click.
struct ShownPage
{
    LibraryStore &store;
    DuplicatesView &page;
    DuplicateModel &model;
    QPushButton *scan = nullptr;
    QPushButton *moveSelected = nullptr;
};

// The services of a store whose library is `items` and the photos under
// `photos`, with the settings in `defaults` and its data in `data`.
LibraryStore::Services pageServices(const QList<FileItem> &items, const QStringList &roots, const QString &photos,
                                    Defaults &defaults, const QTemporaryDir &data)
{
    defaults.setValue(QStringLiteral("roots"), QJsonArray::fromStringList(roots + QStringList{photos}));
    defaults.setValue(QStringLiteral("ocrEnabled"), false);
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = data.filePath(QStringLiteral("text-cache.json"));
    services.readers = &ReaderPool::shared();
    const QList<FileItem> photoItems = scanRoots({photos}).items;
    services.scan = [items, photoItems](const QStringList &) { return ScanResult{items + photoItems, {}}; };
    services.buildCards = [](const QList<FileItem> &, const QDateTime &) { return QList<CleanupCard>(); };
    return services;
}

QPushButton *buttonNamed(const DuplicatesView &page, const QString &text)
{
    QPushButton *found = nullptr;
    for (QPushButton *button : page.findChildren<QPushButton *>()) {
        if (button->text() == text)
            found = button;
    }
    return found;
}

// "Move Selected to Trash" asks first; the question is cancelled, so nothing
// moves. Then what the store makes of the model after one marked member went
// to the Trash (the member stays on disk; the groups are told it went).
void trashQuestionAndUpkeep(ShownPage &shown, DuplicateModel::Mode mode)
{
    shown.moveSelected->click();
    settle(300);
    if (QMessageBox *question = shown.page.confirmation())
        question->reject();
    settle(200);
    DuplicateModel &model = shown.model;
    const bool folders = mode == DuplicateModel::Mode::folders;
    const QSet<QString> &marks = folders ? model.markedFolders() : model.marked();
    if (!marks.isEmpty()) {
        const QSet<QString> gone{*marks.cbegin()};
        QTimer::singleShot(0, &model, [&model, gone, folders] {
            if (folders)
                model.removeTrashedFolders(gone);
            else
                model.removeTrashedFiles(gone);
        });
    }
    settle(300);
}

// One run of `mode`, measured in its five stretches, and its line of figures.
void runMode(ShownPage &shown, Stretches &stretches, const std::string &label, DuplicateModel::Mode mode)
{
    // The mode picked leaves the last result (of another mode) behind.
    stretches.begin(label + ", picking the mode");
    shown.model.setMode(mode);
    settle(300);
    const Gap pickGap = stretches.end();
    stretches.begin(label + ", search");
    shown.scan->click();
    const qint64 elapsed = runUntil([&] { return !shown.model.running(); });
    const Gap searchGap = stretches.end();
    stretches.begin(label + ", settling");
    settle(500); // the page shows the result
    const Gap settleGap = stretches.end();
    stretches.begin(label + ", the Trash question");
    trashQuestionAndUpkeep(shown, mode);
    const Gap trashGap = stretches.end();
    stretches.begin(label + ", library update");
    shown.store.refresh();
    runUntil([&] { return !shown.store.isScanning(); });
    settle(300);
    const Gap updateGap = stretches.end();
    const qsizetype groups = mode == DuplicateModel::Mode::folders ? shown.model.folderGroups().size()
                                                                   : shown.model.groups().size();
    const auto figure = [](Gap gap) {
        return QStringLiteral("%1 ms (busy %2, one event %3)").arg(gap.gap, 3).arg(gap.busy, 2).arg(gap.eventCpu, 2);
    };
    std::printf("page, %-36s %6lld ms, %6lld groups; longest main-thread gap: picking %s, search %s, "
                "settling %s, Trash question and upkeep %s, library update %s\n",
                label.c_str(), (long long)elapsed, (long long)groups, qPrintable(figure(pickGap)),
                qPrintable(figure(searchGap)), qPrintable(figure(settleGap)), qPrintable(figure(trashGap)),
                qPrintable(figure(updateGap)));
}

void runEveryMode(ShownPage &shown, Stretches &stretches, const char *when)
{
    for (DuplicateModel::Mode mode : allDuplicateModes())
        runMode(shown, stretches, duplicateModeString(mode).toLower().toStdString() + when, mode);
}

// The duplicates page as the program shows it, over a library of `items`
// below `roots`; each scan is started with the page's own Scan button. Every
// mode runs twice (the first run after launch and a second), without and
// then with the library's text being read; each run is measured in five
// stretches: picking the mode (which lets the last result go), the search
// with its results arriving, the page settling on the groups, "Move Selected
// to Trash" asking (cancelled) and the model's upkeep after one member went
// to the Trash, and a library update (a rescan) with the groups shown. Each
// stretch gives its longest gap and the most processor time the main thread
// used in one gap ("busy"): on a loaded machine a gap is longer than the work
// in it. Gaps over `reportOver` ms are printed as they happen (0: none).
void pageGaps(const QList<FileItem> &items, const QStringList &roots, const QString &photos, const QTemporaryDir &data,
              qint64 reportOver)
{
    Defaults defaults(data.filePath(QStringLiteral("defaults.json")));
    LibraryStore store(pageServices(items, roots, photos, defaults, data));
    AppState app(defaults);
    store.refresh();
    runUntil([&] { return !store.snapshot().items().isEmpty() && !store.isScanning(); });

    DuplicatesView page(store, app);
    page.resize(1100, 800);
    page.show();
    settle(500);
    ShownPage shown{store, page, store.dupes(), page.findChild<QPushButton *>(QStringLiteral("scanButton")),
                    buttonNamed(page, QStringLiteral("Move Selected to Trash"))};
    Stretches stretches(reportOver);
    runEveryMode(shown, stretches, ", first run");
    runEveryMode(shown, stretches, ", second run");
    // Text reading starts over the library (the photos are read by text
    // recognition) and keeps the pool busy while the scans run.
    store.textIndex().setEnabled(true);
    settle(200);
    runEveryMode(shown, stretches, ", text being read");
    store.textIndex().setEnabled(false);
    std::printf("longest main-thread gap in any stretch: %lld ms (goal: under 50); the most the main thread worked "
                "in one gap: %lld ms, in one event: %lld ms\n",
                (long long)stretches.worst(), (long long)stretches.worstBusy(), (long long)stretches.worstEventCpu());
}

// What the command line asks for.
struct Options
{
    bool exactOnly = false;
    bool pageOnly = false;
    qint64 reportOver = 0;
    QString tree;
    qint64 largest = 0;
    int fileCount = 200'000;
    int photoCount = 2'000;
};

Options parseOptions(QStringList args)
{
    Options options;
    options.exactOnly = args.removeAll(QStringLiteral("--exact-only")) > 0;
    options.pageOnly = args.removeAll(QStringLiteral("--page-only")) > 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--gaps-over")); at > 0 && at + 1 < args.size()) {
        options.reportOver = args.at(at + 1).toLongLong();
        args.remove(at, 2);
    }
    if (const qsizetype at = args.indexOf(QStringLiteral("--tree")); at > 0 && at + 1 < args.size()) {
        options.tree = args.at(at + 1);
        args.remove(at, 2);
        if (const qsizetype at = args.indexOf(QStringLiteral("--largest")); at > 0 && at + 1 < args.size()) {
            options.largest = args.at(at + 1).toLongLong();
            args.remove(at, 2);
        }
    }
    if (args.size() > 1)
        options.fileCount = args[1].toInt();
    if (args.size() > 2)
        options.photoCount = args[2].toInt();
    if (options.tree.isEmpty())
        options.tree = QStringLiteral("/tmp/vantrello-bench-dupes-v2-%1").arg(options.fileCount);
    return options;
}

// Where the finder's time goes, from the moments of its progress reports:
// the first comes after the length check and 25 first-pass files, the last
// but one ends the first pass, the final 1.0 the pass over whole files.
void printStages(const QList<FileItem> &items)
{
    QElapsedTimer stageTimer;
    std::vector<std::pair<double, double>> reports;
    stageTimer.start();
    findExactCopies(items, [&](double f) { reports.emplace_back(double(stageTimer.nsecsElapsed()) / 1e9, f); });
    const double total = double(stageTimer.nsecsElapsed()) / 1e9;
    if (reports.size() > 2) {
        std::printf("stages: first report %.3f s, first pass done %.3f s, whole files done %.3f s (total %.3f s)\n",
                    reports.front().first, reports[reports.size() - 2].first, reports.back().first, total);
    }
}

// The exact-copy finder against `jdupes -r` over `tree`: best of five runs
// each (after one untimed run of each, so both read from the page cache, in
// which their peak memory is measured), their processor time, and whether
// they found the same groups. `recordsMiB` is what the library's records
// given to the finder take.
bool compareWithJdupes(const QList<FileItem> &items, const QString &tree, double scanSeconds, double recordsMiB)
{
    const int cores = QThread::idealThreadCount(); // the cores this process may run on
    const double goal = cores <= 2 ? 0.3 : 0.25;
    QList<DuplicateGroup> ours;
    QByteArray jdupesOutput;
    const auto runOurs = [&] { ours = findExactCopies(items, {}); };
    const auto runJdupes = [&] {
        QProcess jdupes;
        jdupes.start(QStringLiteral("jdupes"), {QStringLiteral("-r"), QStringLiteral("-q"), tree});
        jdupes.waitForFinished(-1);
        jdupesOutput = jdupes.readAllStandardOutput();
    };
    const auto [heldMiB, oursPeakMiB] = peakMemoryOf(runOurs);
    const double jdupesMiB = jdupesPeakMiB(tree, jdupesOutput);
    const double jdupesCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double jdupesSeconds = bestSeconds(5, runJdupes);
    const double jdupesCpu = (cpuSeconds(RUSAGE_CHILDREN) - jdupesCpuBefore) / 5;
    const double oursCpuBefore = cpuSeconds(RUSAGE_SELF);
    const double oursSeconds = bestSeconds(5, runOurs);
    const double oursCpu = (cpuSeconds(RUSAGE_SELF) - oursCpuBefore) / 5;
    printStages(items);

    const GroupSet expected = parseJdupes(jdupesOutput);
    const GroupSet found = groupsOf(ours);
    const bool same = expected == found;
    std::printf("exact copies: %lld groups (jdupes %lld) - %s\n", qlonglong(found.size()),
                qlonglong(expected.size()), same ? "same groups" : "GROUPS DIFFER");
    std::printf("findExactCopies %.3f s, jdupes -r %.3f s: %.2f of jdupes's time on %d cores (goal: at most %.2f)\n",
                oursSeconds, jdupesSeconds, oursSeconds / jdupesSeconds, cores, goal);
    std::printf("CPU time per run: findExactCopies %.2f s, jdupes %.2f s\n", oursCpu, jdupesCpu);
    std::printf("with the scan: %.3f s, %.2f of jdupes's time\n", oursSeconds + scanSeconds,
                (oursSeconds + scanSeconds) / jdupesSeconds);
    // The finder's own memory is its peak less what the process held before
    // it: the library's records it is given (input, like the program's
    // library), the toolkit and the benchmark.
    std::printf("peak memory: findExactCopies %.0f MiB of its own (the process %.0f MiB at the peak, %.0f MiB before, "
                "%.0f MiB of it the library's records), jdupes %.0f MiB\n",
                oursPeakMiB - heldMiB, oursPeakMiB, heldMiB, recordsMiB, jdupesMiB);

    const auto [exactBytes, exactSeconds] = measured(runOurs);
    std::printf("exact copies:      %.3f s, %.1f MB read\n", exactSeconds, double(exactBytes) / 1e6);
    return same;
}

// The duplicate-folder finder over `tree`, and over the tree seen twice.
void folderFigures(const QList<FileItem> &items, const QString &tree)
{
    QList<FolderGroup> folderGroups;
    const auto [folderBytes, folderSeconds] = measured([&] { folderGroups = findDuplicateFolders(items, {tree}); });
    std::printf("duplicate folders: %.3f s, %.1f MB read, %lld groups\n", folderSeconds, double(folderBytes) / 1e6,
                qlonglong(folderGroups.size()));
    // The worst case for the folder finder: every folder looks like a copy,
    // because a second root links to the tree. A folder and its second
    // sighting are one folder, so the right answer is the groups above.
    const QString mirror = tree + QStringLiteral("-mirror");
    QFile::remove(mirror);
    QFile::link(tree, mirror);
    const QList<FileItem> twice = scanRoots({tree, mirror}).items;
    const auto [twiceBytes, twiceSeconds] =
        measured([&] { folderGroups = findDuplicateFolders(twice, {tree, mirror}); });
    std::printf("duplicate folders, the tree seen twice through a linked root (%lld records): %lld groups in %.3f s, "
                "%.1f MB read\n",
                qlonglong(twice.size()), qlonglong(folderGroups.size()), twiceSeconds, double(twiceBytes) / 1e6);
}

void lookAlikeFigures(const QString &photos)
{
    const QList<FileItem> photoItems = scanRoots({photos}).items;
    QList<DuplicateGroup> alike;
    const double lookSeconds = bestSeconds(1, [&] { alike = findLookAlikes(photoItems, 0.45f, {}); });
    std::printf("look-alike photos: %lld photos in %.2f s = %.0f images/s; %lld groups\n",
                qlonglong(photoItems.size()), lookSeconds, double(photoItems.size()) / lookSeconds,
                qlonglong(alike.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings and data go to a temporary folder, never the user's.
    QTemporaryDir data;
    useDataFoldersIn(data.path());
    TimedApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Options options = parseOptions(app.arguments());
    std::printf("cores: %d\n", QThread::idealThreadCount());

    const QString &tree = options.tree;
    if (!ensureGeneratedTree(tree, tree + QStringLiteral(".done"), [&] { return generateDupesTree(tree, options.fileCount, 1, options.largest); })) {
        std::fprintf(stderr, "cannot generate %s\n", qPrintable(tree));
        return 1;
    }
    const double withoutRecords = residentMiB();
    QElapsedTimer scanTimer;
    scanTimer.start();
    const QList<FileItem> items = scanRoots({tree}).items;
    const double scanSeconds = double(scanTimer.nsecsElapsed()) / 1e9;
    const double recordsMiB = residentMiB() - withoutRecords;
    std::printf("tree: %lld files (scan %.2f s)\n", qlonglong(items.size()), scanSeconds);
    const QString photos = QStringLiteral("/tmp/vantrello-bench-dupes-photos-%1").arg(options.photoCount);
    bool same = true;
    if (!options.pageOnly) {
        same = compareWithJdupes(items, tree, scanSeconds, recordsMiB);
        if (options.exactOnly)
            return same ? 0 : 2;
        folderFigures(items, tree);
    }
    if (!ensureGeneratedTree(photos, photos + QStringLiteral(".done"), [&] { return generateBenchPhotos(photos, options.photoCount); })) {
        std::fprintf(stderr, "cannot generate %s\n", qPrintable(photos));
        return 1;
    }
    if (!options.pageOnly)
        lookAlikeFigures(photos);
    pageGaps(items, {tree}, photos, data, options.reportOver);
    return same ? 0 : 2;
}
