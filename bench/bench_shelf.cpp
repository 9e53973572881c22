// The shelf panel's view with many files, offscreen: "Add to Shelf" of 1,000
// files on a shown shelf (until the list has painted all of them laid out),
// and a drop of 1,000 files with the longest stall of the event loop
// meanwhile; then, on a shown shelf of many files, one add, a burst of
// single adds (each as one "shelf" link would make it, as an event of the
// loop) and a drop of 1,000 files: for each, the longest stall of the event
// loop and the longest turn of the window's own work, a write of the
// settings that followed included. The files need not exist (the shelf only
// lists them). Prints the figures.
//
//   bench_shelf [file count, at least 10, default 1000] [shelf size of the flood, default 60000]

#include "EventLoopMeter.h"
#include "QuietStore.h"
#include "Vantrello/app/desktop/ShelfItemsView.h"
#include "Vantrello/app/desktop/ShelfView.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

// Whether the list has painted since this began watching while it held
// `count` rows, all laid out (they scroll: `count` fills more than the
// panel).
class ShownRows : public QObject
{
public:
    ShownRows(ShelfView &view, int count)
        : m_list(view.findChild<ShelfItemsView *>())
        , m_count(count)
    {
        m_list->viewport()->installEventFilter(this);
    }
    bool shown() const { return m_shown; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_list->model()->rowCount() == m_count
            && m_list->verticalScrollBar()->maximum() > 0)
            m_shown = true;
        return false;
    }

private:
    ShelfItemsView *m_list;
    int m_count;
    bool m_shown = false;
};

// `count` paths of files under `batch` in `home` (they need not exist).
QStringList pathsIn(const QString &home, const QString &batch, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(home + QStringLiteral("/%1/file %2.pdf").arg(batch).arg(i));
    return list;
}

// Files dropped on `view`'s drop area: `count` paths under `batch`.
class Drop
{
public:
    Drop(ShelfView &view, const QString &home, const QString &batch, int count)
        : m_area(view.findChild<ShelfDropArea *>())
    {
        QList<QUrl> urls;
        for (const QString &path : pathsIn(home, batch, count))
            urls.append(QUrl::fromLocalFile(path));
        m_data.setUrls(urls);
    }

    // Drags the files over the area and drops them there.
    void deliver()
    {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_area, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_area, &drop);
    }

    ShelfDropArea *area() const { return m_area; }

private:
    ShelfDropArea *m_area;
    QMimeData m_data;
};

// "Add to Shelf" of `count` files on a shown shelf: the time until the list
// has painted them all, laid out.
void measureAdd(Defaults &defaults, LibraryStore &store, const QString &home, int count)
{
    ShelfStore shelf(defaults);
    ShelfView view(shelf, store, {});
    view.show();
    settle(100);
    ShownRows rows(view, count);
    QElapsedTimer timer;
    timer.start();
    shelf.add(pathsIn(home, QStringLiteral("added"), count));
    runUntil([&] { return rows.shown(); });
    std::printf("add %d files to a shown shelf: %.1f ms until the rows are shown\n", count,
                double(timer.nsecsElapsed()) / 1e6);
}

// A drop of `count` files on an empty shown shelf: the time until they are
// shown and the longest stall of the event loop meanwhile.
void measureDrop(Defaults &defaults, LibraryStore &store, const QString &home, int count)
{
    ShelfStore shelf(defaults);
    shelf.setUrls({});
    ShelfView view(shelf, store, {});
    view.show();
    settle(100);
    Drop drop(view, home, QStringLiteral("dropped"), count);
    ShownRows rows(view, count);
    StallMeter stalls;
    QElapsedTimer timer;
    timer.start();
    // The drop arrives as an event of the loop, as a user's would.
    QTimer::singleShot(0, drop.area(), [&drop] { drop.deliver(); });
    stalls.reset();
    runUntil([&] { return rows.shown(); });
    const double took = double(timer.nsecsElapsed()) / 1e6;
    settle(100);
    std::printf("drop %d files: %.1f ms until the rows are shown; longest stall %lld ms\n", count, took,
                qlonglong(stalls.longest()));
}

// Stores a shelf of `floodSize` parked files, as an earlier run leaves it.
void storeFullShelf(Defaults &defaults, const QString &home, int floodSize)
{
    ShelfStore shelf(defaults);
    QStringList parked;
    parked.reserve(floodSize);
    for (int i = 0; i < floodSize; ++i)
        parked.append(home + QStringLiteral("/parked/file %1.pdf").arg(i));
    shelf.setUrls(parked);
    shelf.persist();
}

// The longest stall of the event loop, and the most processor time the
// window's thread spent in one turn, while `step` runs as an event of the
// loop and until `done` holds, then 1.5 s more (a write that followed the
// step included).
void measureStep(const char *name, const std::function<void()> &step, const std::function<bool()> &done)
{
    StallMeter stalls;
    QElapsedTimer timer;
    timer.start();
    QTimer::singleShot(0, step);
    stalls.reset();
    runUntil(done);
    const double took = double(timer.nsecsElapsed()) / 1e6;
    settle(1500);
    std::printf("  %s: %.1f ms until done; longest stall %lld ms, longest own turn %lld ms\n", name, took,
                qlonglong(stalls.longest()), qlonglong(stalls.longestBusy()));
}

// On a shown shelf that already holds `floodSize` files: one add of one
// file; then a burst of 200 links of one file each, one per turn of the
// event loop; then a drop of `count` files. Each step's longest stall and
// longest own turn of the window's thread, and the time per add of the
// burst.
void measureFullShelf(Defaults &defaults, LibraryStore &store, const QString &home, int floodSize, int count)
{
    storeFullShelf(defaults, home, floodSize);
    ShelfStore shelf(defaults);
    const QStringList parked = defaults.stringListValue(QStringLiteral("shelfItems"));
    shelf.setUrls(parked);
    ShelfView view(shelf, store, {});
    view.show();
    settle(300);
    std::printf("on a shown shelf of %d files:\n", floodSize);

    const QString single = home + QStringLiteral("/linked/single.pdf");
    measureStep("one add", [&] { shelf.add({single}); }, [&] { return shelf.urls().size() == floodSize + 1; });

    constexpr int kLinks = 200;
    int added = 0;
    qint64 slowest = 0;
    QTimer links;
    links.setInterval(0);
    QObject::connect(&links, &QTimer::timeout, [&] {
        QElapsedTimer each;
        each.start();
        shelf.add({home + QStringLiteral("/linked/file %1.pdf").arg(added)});
        slowest = std::max(slowest, each.nsecsElapsed());
        if (++added == kLinks)
            links.stop();
    });
    QElapsedTimer burst;
    measureStep(
        "a burst of 200 single adds",
        [&] {
            burst.start();
            links.start();
        },
        [&] { return added == kLinks; });
    std::printf("    %.2f ms each on average until the last, slowest add %.1f ms\n",
                double(burst.nsecsElapsed()) / 1e6 / kLinks, double(slowest) / 1e6);

    Drop drop(view, home, QStringLiteral("dropped on many"), count);
    const qsizetype before = shelf.urls().size();
    measureStep(
        "a drop of files",
        [&drop] { drop.deliver(); },
        [&] { return shelf.urls().size() == before + count; });
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    const int floodSize = argc > 2 ? std::max(10, QString::fromLocal8Bit(argv[2]).toInt()) : 60'000;

    QTemporaryDir home;
    QuietStore quiet(home.path());
    measureAdd(quiet.defaults, quiet.store, home.path(), count);
    measureDrop(quiet.defaults, quiet.store, home.path(), count);
    measureFullShelf(quiet.defaults, quiet.store, home.path(), floodSize, count);
    return 0;
}
