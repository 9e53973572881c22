// File collection view benchmark, offscreen: builds a library of in-memory
// records, shows a page of half of them in the grid (model reset, sort and
// first paint), replaces it with a list one file longer (as a rescan does),
// scrolls the grid step by step, shows the same page as a
// table, and checks that thumbnails are made off the main thread. Prints the
// figures.
//
//   bench_views [record count, default 200000; 1000000 for a library of a million]
#include "EventLoopMeter.h"
#include "QuietStore.h"
#include "TimedApplication.h"
#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const char *const kExtensions[] = {"jpg", "png", "pdf", "txt", "mp4", "zip", "swift", "docx"};
const FileCategory kCategories[] = {FileCategory::images, FileCategory::images,    FileCategory::documents,
                                    FileCategory::documents, FileCategory::videos, FileCategory::archives,
                                    FileCategory::code,      FileCategory::documents};

QList<FileItem> generate(const QString &home, int count)
{
    std::mt19937 random(11);
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    QList<FileItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int type = int(random() % 8);
        FileItem::Fields fields;
        fields.name = QStringLiteral("File %1.%2").arg(i).arg(QLatin1String(kExtensions[type]));
        fields.path = home + QStringLiteral("/Documents/folder%1/").arg(i % 400) + fields.name;
        fields.ext = QLatin1String(kExtensions[type]);
        fields.category = kCategories[type];
        fields.size = qint64(random() % 50'000'000);
        fields.created = base.addSecs(qint64(random() % 40'000'000));
        fields.modified = fields.created.addSecs(qint64(random() % 1'000'000));
        if (i % 7 == 0)
            fields.tags = {QStringLiteral("Red"), QStringLiteral("Work")};
        if (i % 11 == 0)
            fields.sourceName = QStringLiteral("github.com");
        fields.typeDescription = QStringLiteral("Document");
        items.append(FileItem(std::move(fields)));
    }
    return items;
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void paintNow(QWidget *widget)
{
    widget->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A scroll step as the user makes it: the scroll moves the painted pixels
// and only the uncovered strip is painted.
void scrollStep(QScrollBar *bar, int value)
{
    bar->setValue(value);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication application(argc, argv);
    const int count = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 200'000;

    QTemporaryDir home;
    QuietStore quiet(home.path());
    Defaults &defaults = quiet.defaults;
    LibraryStore &store = quiet.store;
    AppState app(defaults);
    app.setSort(SortKey::modified);

    const QList<FileItem> library = generate(home.path(), count);
    const QList<FileItem> page = library.mid(0, count / 2);
    std::printf("library: %d records; page: %lld files\n", count, qlonglong(page.size()));

    FileCollectionView view(store, app);
    view.resize(1200, 800);
    view.setOpener([](const QString &) {});

    QElapsedTimer timer;
    timer.start();
    const QList<FileItem> sorted = sortItems(page, app.sort());
    std::printf("of which sorting alone: %.1f ms\n", ms(timer));
    timer.restart();
    // Showing the page: the view comes on screen, sorts (a long list on a
    // worker), publishes and paints; the main thread's own work in each step
    // is the most processor time one event took.
    TimedApplication::instance()->reset();
    view.setItems(page);
    view.show();
    const double called = ms(timer);
    runUntil([&] { return view.sorted().size() == page.size(); });
    paintNow(view.gridView()->viewport());
    std::printf("grid page shown (sort + model reset + first paint): %.1f ms, of which setItems and show %.1f ms\n  "
                "%s\n",
                ms(timer), called, describeLongestEvents().constData());

    // The library changes under the page shown (a rescan): one record more.
    QList<FileItem> changed = page;
    changed.append(library.at(count / 2));
    timer.restart();
    view.setItems(changed);
    const double given = ms(timer);
    runUntil([&] { return view.sorted().size() == changed.size(); });
    std::printf("page replaced by a list one file longer: %.1f ms, of which setItems %.1f ms\n  %s\n", ms(timer),
                given, describeLongestEvents().constData());

    QScrollBar *bar = view.gridView()->verticalScrollBar();
    const int steps = 60;
    double worst = 0;
    double total = 0;
    for (int i = 1; i <= steps; ++i) {
        timer.restart();
        scrollStep(bar, std::min(bar->maximum(), i * 40));
        const double step = ms(timer);
        worst = std::max(worst, step);
        total += step;
    }
    std::printf("grid scroll step (40 px): mean %.2f ms, worst %.2f ms (%d steps)\n", total / steps, worst, steps);
    timer.restart();
    paintNow(view.gridView()->viewport());
    std::printf("grid full repaint (1200 x 800): %.2f ms\n", ms(timer));

    timer.restart();
    app.setViewMode(ViewMode::list);
    paintNow(view.tableView()->viewport());
    std::printf("switch to table (2,400 rows) + first paint: %.1f ms\n", ms(timer));
    QScrollBar *tableBar = view.tableView()->verticalScrollBar();
    worst = 0;
    for (int i = 1; i <= steps; ++i) {
        timer.restart();
        scrollStep(tableBar, std::min(tableBar->maximum(), i * 3));
        worst = std::max(worst, ms(timer));
    }
    std::printf("table scroll step (3 rows): worst %.2f ms\n", worst);

    // Thumbnails: asking never makes one on the main thread.
    timer.restart();
    int answeredAtOnce = 0;
    for (int i = 0; i < 200; ++i) {
        if (ThumbnailLoader::shared().image(page.at(i).path(), 140))
            ++answeredAtOnce;
    }
    std::printf("200 thumbnail requests answered on the main thread in %.2f ms (%d from memory, %d pending on "
                "workers)\n",
                ms(timer), answeredAtOnce, ThumbnailLoader::shared().pendingCount());
    return 0;
}
