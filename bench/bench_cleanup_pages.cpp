// Clean-up pages benchmark, offscreen: the duplicates page receiving 20,000
// groups at the end of a search (until its first paint), then scrolled step
// by step through them; and the storage page's load over 200,000 records
// and a 400-day history, counted on the calling thread (one core), then one
// period change of the real page, with the main thread's share of it.
//
//   bench_cleanup_pages [group count, default 20000] [record count, default 200000]
#include "Vantrello/app/cleanup/DuplicatesView.h"
#include "Vantrello/app/cleanup/LazyRowList.h"
#include "Vantrello/app/cleanup/SegmentedPicker.h"
#include "Vantrello/app/cleanup/StorageView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/cleanup/StorageLoad.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Runs the event loop until the signal comes (at most a minute).
template <typename Object, typename Signal>
void waitForSignal(Object *object, Signal signal)
{
    // The connection exists only from here on, so a signal sent before the call is missed and the
    // wait lasts the full minute. Nothing tells the caller which of the two ended it. The loop is
    // also the timer's context object, so a timer still pending when the loop is destroyed does
    // nothing.
    QEventLoop loop;
    QObject::connect(object, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Taken from nanoseconds, as elapsed() would round a step of 0.4 ms down to 0.
double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The three dates are all `added`, and the type is the same whatever the path says; only path,
// size and date vary between records.
FileItem record(const QString &path, qint64 size, const QDateTime &added)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = path.section(QLatin1Char('/'), -1);
    fields.ext = QStringLiteral("jpg");
    fields.category = FileCategory::images;
    fields.size = size;
    fields.created = added;
    fields.modified = added;
    fields.added = added;
    return FileItem(std::move(fields));
}

QList<DuplicateGroup> makeGroups(const QString &home, int count)
{
    // A fixed seed gives the same copy counts and sizes in each run, so timings can be compared;
    // the group ids still differ.
    std::mt19937 random(5);
    QList<DuplicateGroup> groups;
    groups.reserve(count);
    const QDateTime date(QDate(2026, 1, 1), QTime(0, 0));
    for (int index = 0; index < count; ++index) {
        DuplicateGroup group;
        group.id = QUuid::createUuid();
        // The remainder is 0 to 2, so a group has 2 to 4 copies. They share the one size drawn
        // below, between 1,000 and 5,000,999 bytes.
        const int copies = 2 + int(random() % 3);
        const qint64 size = 1000 + qint64(random() % 5'000'000);
        for (int copy = 0; copy < copies; ++copy) {
            // The folder tells the copies of a group apart and the photo number tells the groups
            // apart: group 7 has set0/photo 7.jpg, set1/photo 7.jpg and so on.
            group.items.append(
                record(QStringLiteral("%1/Pictures/set%2/photo %3.jpg").arg(home).arg(copy).arg(index), size, date));
        }
        group.keep = group.items.first().path();
        groups.append(group);
    }
    return groups;
}

QList<FileItem> makeLibrary(const QStringList &roots, int count)
{
    std::mt19937 random(9);
    const QDateTime now = QDateTime::currentDateTime();
    QList<FileItem> items;
    items.reserve(count);
    for (int index = 0; index < count; ++index) {
        const QString &root = roots[index % roots.size()];
        // With four roots, index 301 lands in the second root as folder1/sub/file 301.jpg. The
        // dates spread over the last 200 days, so some records fall outside even the longest
        // period measured, 90 days.
        items.append(record(QStringLiteral("%1/folder%2/sub/file %3.jpg").arg(root).arg(index % 300).arg(index),
                            qint64(random() % 20'000'000), now.addSecs(-qint64(random() % (200 * 86'400)))));
    }
    return items;
}

// Duplicates: the search's result arrives and the page shows it; then the
// list scrolled step by step, and a jump to its end.
void measureDuplicatesPage(DuplicatesView &duplicates, LibraryStore &store, const QList<DuplicateGroup> &groups)
{
    // Shown and settled while still empty, so that opening the window is not counted in the time
    // below.
    duplicates.resize(1100, 800);
    duplicates.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    store.dupes().applyFileResult(groups);
    // repaint() paints before it returns, where update() would only queue it, so the first paint
    // falls inside the measured time.
    duplicates.repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::printf("duplicates: %d groups shown (result applied, rows made, first paint): %.1f ms\n",
                int(groups.size()), ms(timer));

    QScrollBar *bar = duplicates.groupList()->verticalScrollBar();
    const int steps = 200;
    double worst = 0;
    double total = 0;
    for (int step = 1; step <= steps; ++step) {
        timer.restart();
        // 200 steps of 60 px cover at most 12,000 px. A shorter list reaches its end early, and
        // the steps left over repaint the same place.
        bar->setValue(std::min(bar->maximum(), step * 60));
        duplicates.groupList()->viewport()->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const double took = ms(timer);
        worst = std::max(worst, took);
        total += took;
    }
    std::printf("duplicates scroll step (60 px, repaint): mean %.2f ms, worst %.2f ms (%d steps)\n", total / steps,
                worst, steps);
    timer.restart();
    bar->setValue(bar->maximum());
    duplicates.groupList()->viewport()->repaint();
    std::printf("duplicates jump to the last group: %.2f ms\n", ms(timer));
    duplicates.hide();
}

// Storage: a 400-day history (small samples) beside the library, loaded
// for each period on one thread; then the page's change of period.
void measureStoragePage(LibraryStore &store, AppState &app, const QList<FileItem> &library, const QStringList &roots)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QList<FileItem> sampleItems = library.mid(0, 2000);
    // Samples go in oldest first, one a day from 400 days ago to yesterday, all relative to the
    // same `now` that the loads below are given.
    for (int day = 400; day >= 1; --day)
        recordSample(sampleItems, roots, now.addDays(-day));
    QElapsedTimer timer;
    for (int days : {7, 30, 90}) {
        timer.restart();
        const StorageFigures figures = loadStorageFigures(library, roots, days, now);
        std::printf("storage load, %d days, one thread (%d records, %lld history points): %.1f ms\n", days,
                    int(library.size()), qlonglong(figures.history.size()), ms(timer));
    }

    StorageView storage(store, app);
    storage.resize(1000, 1300);
    storage.show();
    // The page's first load has to end before the click, or its signal could be taken for that of
    // the period change.
    waitForSignal(&storage, &StorageView::loaded);
    QPushButton *sevenDays = storage.findChild<SegmentedPicker *>()->segment(0);
    timer.restart();
    sevenDays->click();
    // click() runs directly connected slots before it returns, so this is the part that holds up
    // the main thread. The timer runs on, and the total printed below includes it.
    const double mainThread = ms(timer);
    waitForSignal(&storage, &StorageView::loaded);
    std::printf("storage period change: %.1f ms until shown, of which %.2f ms on the main thread before the load\n",
                ms(timer), mainThread);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is made, which picks its platform then. A value
    // already in the environment wins, so the pages can be watched on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Text that is not a number converts to 0 and so becomes 1, not the default.
    const int groupCount = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20'000;
    const int recordCount = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 200'000;

    // Declared before the store and the pages, so it is destroyed, and its folder deleted, after
    // them.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    const QStringList roots = {home.filePath(QStringLiteral("Documents")), home.filePath(QStringLiteral("Downloads")),
                               home.filePath(QStringLiteral("Pictures")), home.filePath(QStringLiteral("Desktop"))};
    const QList<FileItem> library = makeLibrary(roots, recordCount);
    Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    defaults.setValue(QStringLiteral("roots"), QJsonArray::fromStringList(roots));
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = home.filePath(QStringLiteral("text-cache.json"));
    services.readers = &ReaderPool::shared();
    // The scan hands back the generated records whatever roots it is asked for, so none of these
    // files need exist on disk. The captured list shares its data with `library` rather than
    // copying the records.
    services.scan = [library](const QStringList &) { return ScanResult{library, {}}; };
    // No cards are built, which keeps that work out of the timings.
    services.buildCards = [](const QList<FileItem> &, const QDateTime &) { return QList<CleanupCard>(); };
    LibraryStore store(std::move(services));
    AppState app(defaults);
    // The store should hold its library before a page is built on it, so the scan's end is awaited
    // here.
    store.refresh();
    waitForSignal(&store, &LibraryStore::scanFinished);

    const QList<DuplicateGroup> groups = makeGroups(home.path(), groupCount);
    DuplicatesView duplicates(store, app);
    measureDuplicatesPage(duplicates, store, groups);
    measureStoragePage(store, app, library, roots);
    return 0;
}
