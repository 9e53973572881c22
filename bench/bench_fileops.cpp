// File-operations benchmark, with the whole program (its store, text index,
// hooks, folder watcher and main window, offscreen unless QT_QPA_PLATFORM
// says otherwise) live in a temporary home (HOME and the data folders point
// into it):
//   - on the auto-sort page, Sort Now of 20,000 downloads against 10 rules,
//     its undo, then Sort Now and undo again: for each, the time until the
//     moves are done and the longest time the main thread went without
//     serving its event loop meanwhile, then the same gap while everything
//     settles (the read texts follow the files, the library takes in the
//     moves, the watcher's events lead to a rescan, the page plans again),
//     and the growth of the peak resident memory. Beside each gap: the
//     most processor time the main thread spent between two turns of its
//     loop (on a busy machine a gap can be mostly waiting for the processor
//     or the disk). The first of each is the first after launch: whatever
//     is built on first use is built then;
//   - a batch rename of 3,000 files, the same figures;
//   - 1,000 renames to one name (numbered " 2" to " 1000");
//   - planning 20,000 downloads against the rules, and the name suggestion
//     without a model over 1,000 texts.
//
//   bench_fileops [parts, default sort,rename,plan]
#include "EventLoopMeter.h"
#include "TimedApplication.h"
#include "ProcessFigures.h"
#include "SyntheticHome.h"

#include "Vantrello/app/fileops/AutoSortView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/fileops/SortRuleList.h"
#include "Vantrello/fileops/UndoRecordFile.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/store/ProgramServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

constexpr int kDownloads = 20'000;
constexpr int kTexts = 2'000; // downloads whose text the index reads
constexpr int kBatch = 3'000;
constexpr int kOneName = 1'000;
// The watcher's latency and the refresh delay, with room: no scan for this
// long after the last one means the changes have all been taken in.
constexpr qint64 kQuietMs = 6'500;

// The resident memory (VmRSS) or its peak (VmHWM), in MB.
double memoryMB(const QByteArray &key)
{
    return double(statusKilobytes(key)) / 1024.0;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Beside the stall meter's timer: the most processor time the main thread
// itself spent between two ticks. A gap far longer than this was the machine
// (other programs, the disk) keeping the thread waiting, not its own work.
class BusyMeter : public QObject
{
public:
    BusyMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = threadMs();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start(5);
    }
    void reset()
    {
        m_last = threadMs();
        m_longest = 0;
    }
    double longest() const { return m_longest; }

private:
    static double threadMs()
    {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
    }
    QTimer m_timer;
    double m_last = threadMs();
    double m_longest = 0;
};

bool settled(LibraryStore &store)
{
    return QThreadPool::globalInstance()->activeThreadCount() == 0 && !store.isScanning()
        && !store.textIndex().isRunning();
}

// Counts the store's finished scans and when the last one ended.
struct ScanClock
{
    explicit ScanClock(LibraryStore &store)
    {
        QObject::connect(&store, &LibraryStore::scanFinished, [this] {
            ++scans;
            sinceLast.start();
        });
        sinceLast.start();
    }
    int scans = 0;
    QElapsedTimer sinceLast;
};

// Runs one operation and prints its figures: `start` begins it and calls
// its argument when it is done; `quiet` tells, once the store has settled,
// whether what shows the operation has caught up too.
void measure(const char *what, LibraryStore &store, const ScanClock &scanClock,
             const std::function<void(std::function<void()>)> &start, double goalSeconds,
             const std::function<bool()> &quiet = [] { return true; })
{
    StallMeter stalls;
    BusyMeter busy;
    TimedApplication::instance()->reset();
    resetPeakMemory();
    const double rssBefore = memoryMB("VmRSS");
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    start([&] { done = true; });
    runUntil([&] { return done; });
    const double doneMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%s: done %.0f ms (goal < %.1f s); longest main-thread gap %lld ms (goal < 50; its own work at most "
                "%.0f ms); peak RSS growth %.1f MB (goal < 100)\n",
                what, doneMs, goalSeconds, qlonglong(stalls.longest()), busy.longest(),
                memoryMB("VmHWM") - rssBefore);
    std::printf("  %s\n", describeLongestEvents().constData());
    // Then the read texts follow in slices, the index writes its cache, the
    // store rescans, the watcher's events ask for another rescan after its
    // latency and the refresh delay; given two minutes at most.
    stalls.reset();
    busy.reset();
    const int scansBefore = scanClock.scans;
    QElapsedTimer limit;
    limit.start();
    const auto over = [&] {
        return scanClock.scans > scansBefore && scanClock.sinceLast.elapsed() > kQuietMs && settled(store)
            && quiet();
    };
    runUntil([&] { return over() || limit.elapsed() > 120'000; });
    std::printf("  settled (library, texts, watcher, rescans)%s %.0f ms later (%d scans); longest gap %lld ms (its "
                "own work at most %.0f ms); peak RSS growth %.1f MB\n",
                over() ? "" : " NOT", double(clock.nsecsElapsed()) / 1e6 - doneMs - double(kQuietMs),
                scanClock.scans - scansBefore, qlonglong(stalls.longest()), busy.longest(),
                memoryMB("VmHWM") - rssBefore);
    std::printf("  %s\n", describeLongestEvents().constData());
}

SortRule makeRule(const QString &name, const QString &extensions, const QString &destination)
{
    SortRule rule;
    rule.id = QUuid::createUuid();
    rule.name = name;
    rule.extensions = extensions;
    rule.destination = destination;
    return rule;
}

AutoSortView *autoSortPage()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *page = window->findChild<AutoSortView *>())
            return page;
    }
    return nullptr;
}

QString batchPhotoPath(const QString &documents, int i)
{
    return documents + QStringLiteral("/Batch/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
}

QString oneNameNotePath(const QString &documents, int i)
{
    return documents + QStringLiteral("/One/note %1.txt").arg(i);
}

// The files of the home: the downloads to sort (a few with text to read),
// the photos of the batch rename and the notes renamed to one name.
void writeHome(const QString &downloads, const QString &documents)
{
    QDir().mkpath(downloads);
    QDir().mkpath(documents + QStringLiteral("/Batch"));
    QDir().mkpath(documents + QStringLiteral("/One"));
    static const char *const extensions[] = {"pdf", "png", "dmg", "mp4", "mp3", "xlsx", "txt", "zip", "docx", "csv"};
    int texts = 0;
    for (int i = 0; i < kDownloads; ++i) {
        const QString ext = QString::fromLatin1(extensions[i % 10]);
        QByteArray bytes = "x";
        if (ext == QLatin1String("txt") && texts < kTexts) {
            ++texts;
            bytes = QStringLiteral("Statement %1\nAmount due for services rendered\n").arg(i).toUtf8();
        }
        writeFile(downloads + QStringLiteral("/Download %1%2.%3").arg(i).arg(i % 13 == 0 ? " invoice" : "").arg(ext),
                  bytes);
    }
    for (int i = 0; i < kBatch; ++i)
        writeFile(batchPhotoPath(documents, i), "j");
    for (int i = 0; i < kOneName; ++i)
        writeFile(oneNameNotePath(documents, i), "n");
}

// The rules are in the settings at launch, as a user's are.
void storeSortRules()
{
    QList<SortRule> rules = SortRule::templates();
    rules.append(makeRule(QStringLiteral("Texts"), QStringLiteral("txt"), QStringLiteral("~/Documents/Texts")));
    rules.append(makeRule(QStringLiteral("Zips"), QStringLiteral("zip"), QStringLiteral("~/Documents/Zips")));
    Defaults::shared().setValue(QStringLiteral("sortRules"), encodeSortRules(rules));
    Defaults::shared().setValue(QStringLiteral("onboarded"), true);
}

// The program as it starts, with its window, until its first scan is in
// and the texts it found are read.
void measureLaunch(Application &application, LibraryStore &store, const ScanClock &scanClock)
{
    QElapsedTimer clock;
    clock.start();
    StallMeter stalls;
    application.start();
    runUntil([&] { return scanClock.scans > 0 && settled(store) && !store.textIndex().isChoosingWork(); });
    std::printf("launch: %lld records, %lld texts read, in %.1f s; longest main-thread gap %lld ms\n",
                qlonglong(store.snapshot().items().size()), qlonglong(store.textIndex().texts().size()),
                double(clock.elapsed()) / 1000.0, qlonglong(stalls.longest()));
}

// The sidebar's choice of the auto-sort page, until it shows its plan.
AutoSortView &showAutoSortPage(AppState &state)
{
    StallMeter stalls;
    BusyMeter busy;
    QElapsedTimer clock;
    clock.start();
    state.setSidebar(SidebarItem::of(SidebarItem::Kind::autoSort));
    // Looked for once it is there: a search of the window's widgets after
    // every turn of the loop would weigh on what is measured.
    QPointer<AutoSortView> page;
    runUntil([&] {
        if (!page)
            page = autoSortPage();
        return page && page->isUpToDate() && !page->plan().isEmpty();
    });
    std::printf("auto-sort page shown with its plan of %lld moves: %.0f ms; longest main-thread gap %lld ms (its "
                "own work at most %.0f ms)\n",
                qlonglong(autoSortPage()->plan().size()), double(clock.nsecsElapsed()) / 1e6,
                qlonglong(stalls.longest()), busy.longest());
    return *autoSortPage();
}

// One of the page's own buttons, clicked; done once the sorter's operation
// has ended.
std::function<void(std::function<void()>)> clickOf(AutoSorter &sorter, QPushButton *button)
{
    return [&sorter, button](std::function<void()> done) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&sorter.operation(), &FileOperation::runningChanged, [&sorter, connection, done] {
            if (sorter.operation().isRunning())
                return;
            QObject::disconnect(*connection);
            done();
        });
        button->click();
    };
}

// What the sorter reads of its undo record at the next launch (on a worker).
void measureUndoRecordRead()
{
    QElapsedTimer read;
    read.start();
    const qsizetype records = loadUndoRecord(sortUndoRecordPath()).size();
    std::printf("  its undo record (%lld moves, %.1f MB) is read in %.0f ms\n", qlonglong(records),
                double(QFileInfo(sortUndoRecordPath()).size()) / 1e6, double(read.nsecsElapsed()) / 1e6);
}

// Sort Now and Undo Last Sort on the page, twice: the first of each is the
// first after launch.
void measureSortRounds(AutoSortView &page, AutoSorter &sorter, LibraryStore &store, const ScanClock &scanClock)
{
    const auto pageQuiet = [&] { return page.isUpToDate(); };
    for (const char *round : {"first", "second"}) {
        const qsizetype planned = page.plan().size();
        measure(qPrintable(QStringLiteral("Sort Now of %1 (%2)").arg(planned).arg(QLatin1String(round))), store,
                scanClock, clickOf(sorter, page.sortButton()), 3, pageQuiet);
        std::printf("  moved %lld; the page plans %lld now\n", qlonglong(sorter.lastMoves().size()),
                    qlonglong(page.plan().size()));
        measureUndoRecordRead();
        measure(qPrintable(QStringLiteral("Undo Last Sort (%1)").arg(QLatin1String(round))), store, scanClock,
                clickOf(sorter, page.undoButton()), 3, pageQuiet);
        std::printf("  %lld not moved back; the page plans %lld now\n", qlonglong(sorter.lastMoves().size()),
                    qlonglong(page.plan().size()));
    }
}

void measurePlan(AutoSorter &sorter, const LibraryStore &store)
{
    QElapsedTimer clock;
    clock.start();
    const QList<AutoSorter::PlannedMove> planned = sorter.plan(store.snapshot().items());
    std::printf("plan %lld records against 10 rules (on a worker thread in the program): %.1f ms, %lld moves\n",
                qlonglong(store.snapshot().items().size()), double(clock.nsecsElapsed()) / 1e6,
                qlonglong(planned.size()));
}

// The renamer's run over `renames`, as one operation to measure.
std::function<void(std::function<void()>)> applyingRenames(const Renamer::Renames &renames)
{
    return [&renames](std::function<void()> done) {
        Renamer::shared().applyRenames(renames, [done](const Renamer::Outcome &outcome) {
            std::printf("  renamed %d, failed %d\n", outcome.renamed, outcome.failed);
            done();
        });
    };
}

// A batch rename of the photos to new names each, then the notes renamed to
// one name (numbered " 2" to " 1000").
void measureRenames(LibraryStore &store, const ScanClock &scanClock, const QString &documents)
{
    Renamer::Renames batch;
    for (int i = 0; i < kBatch; ++i) {
        if (const std::optional<FileItem> item = store.item(batchPhotoPath(documents, i)))
            batch.append({*item, QStringLiteral("Holiday %1").arg(i)});
    }
    measure("batch rename of 3,000 files", store, scanClock, applyingRenames(batch), 2);

    Renamer::Renames oneName;
    for (int i = 0; i < kOneName; ++i) {
        if (const std::optional<FileItem> item = store.item(oneNameNotePath(documents, i)))
            oneName.append({*item, QStringLiteral("Meeting notes")});
    }
    measure("1,000 renames to one name", store, scanClock, applyingRenames(oneName), 0.5);
}

void measureSuggestName()
{
    QStringList samples;
    for (int i = 0; i < 1000; ++i) {
        QString text;
        for (int line = 0; line < 40; ++line)
            text += QStringLiteral("Line %1 of statement %2: amount due €%3 for services\n")
                        .arg(line)
                        .arg(i)
                        .arg(line * 7);
        samples.append(text);
    }
    QElapsedTimer clock;
    clock.start();
    int named = 0;
    for (const QString &text : std::as_const(samples))
        named += suggestName(text, {QStringLiteral("document")}, {}).has_value();
    std::printf("suggestName without a model, 1,000 texts: %.1f ms (%d named; goal < 200 ms)\n",
                double(clock.nsecsElapsed()) / 1e6, named);
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList parts =
        QString::fromLocal8Bit(argc > 1 ? argv[1] : "sort,rename,plan").split(QLatin1Char(','));
    QTemporaryDir home;
    useHomeFolder(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrello"));
    const QString documents = home.path() + QStringLiteral("/Documents");
    writeHome(home.path() + QStringLiteral("/Downloads"), documents);
    storeSortRules();

    LibraryStore &store = LibraryStore::shared();
    const ScanClock scanClock(store);
    AppState &state = AppState::shared();
    Application application(store, state);
    measureLaunch(application, store, scanClock);
    AutoSorter &sorter = AutoSorter::shared();
    AutoSortView &page = showAutoSortPage(state);
    if (parts.contains(QStringLiteral("sort")))
        measureSortRounds(page, sorter, store, scanClock);
    if (parts.contains(QStringLiteral("plan")))
        measurePlan(sorter, store);
    if (parts.contains(QStringLiteral("rename")))
        measureRenames(store, scanClock, documents);
    if (parts.contains(QStringLiteral("plan")))
        measureSuggestName();
    std::fflush(stdout);
    // The program's own end: reading stopped, its cache written.
    return endRun(store, 0);
}
