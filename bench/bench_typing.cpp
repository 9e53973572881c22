// Typing latency, offscreen: a store over a generated library of in-memory
// records (200,000 by default) with 20,000 indexed texts; queries are typed
// letter by letter (the first letter replacing the previous query, as after
// select-all) into the quick-search panel's field and, through
// AppState::setQuery, into the main window's search results page. Measured:
// from the last keystroke to the results shown (the search's wait included,
// list repainted), p50 / p95 / worst over the queries, for a fast typist
// (keystrokes closer than the waits, so few searches start) and a slow one
// (every keystroke starts a search that runs to its end beside the newer).
// Before that, the first text search as a new user types it at once: right
// after the first scan was installed (the search keys of its records still
// being made) and right after the texts of the text cache came in (those of
// the texts being made): the time to the first results shown and, when
// those were found over older texts, to the results over the texts of now;
// with the window's own processor time in all, the longest gap of its event
// loop and its longest events (their own processor time; the rest of an
// event's time it waited). The typing runs report the same gap and events.
//
// Then a paste: 100 KB of prose at once into the main window's search
// (through AppState::setQuery, as its field does), into the main window's
// toolbar field and into the quick-search panel's field (both with the paste
// key, Ctrl+V, from the clipboard); the fields keep what their length limit
// lets in. Measured: the longest gap between the turns of the main thread's
// event loop from the paste until the results are shown (goal: under
// 50 ms), and how long the results took.
//
//   bench_typing [records] [texts] [queries]
#include "EventLoopMeter.h"
#include "SearchCorpus.h"
#include "TimedApplication.h"
#include "WindowBench.h"

#include "Vantrello/app/search/QuickSearchView.h"
#include "Vantrello/app/search/SearchResultsView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/search/TextCacheFile.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>
#include <vector>

namespace {

// The search benchmark's mix, then more of what people type.
const QStringList kQueries = searchQueryMix() + QStringList{
    QStringLiteral("invoice"),
    QStringLiteral("screenshots from today"),
    QStringLiteral("zip files in downloads"),
    QStringLiteral("music from yesterday"),
    QStringLiteral("code from this week"),
    QStringLiteral("meeting notes"),
    QStringLiteral("vacation photos"),
    QStringLiteral("resume"),
    QStringLiteral("contract 2023"),
    QStringLiteral("passport"),
    QStringLiteral("dmg in downloads"),
    QStringLiteral("apps"),
    QStringLiteral("old archives"),
    QStringLiteral("images bigger than 10 mb"),
    QStringLiteral("documents from yesterday"),
    QStringLiteral("swift files"),
    QStringLiteral("json"),
    QStringLiteral("presentations"),
    QStringLiteral("spreadsheets from march"),
    QStringLiteral("receipt"),
    QStringLiteral("tax return"),
    QStringLiteral("abc"),
};

// A paragraph of the kind people paste, with words the parser acts on.
QString pastedText(int bytes)
{
    const QString paragraph = QStringLiteral(
        "Minutes of the March meeting: the invoice from acme.com over 5 MB is in downloads, "
        "the 2023 report and the tax papers from last week still need a look, old installers "
        "and screenshots can go. \"Budget review\" follows on Friday with the photos. ");
    QString text;
    while (text.size() < bytes)
        text += paragraph;
    text.truncate(bytes);
    return text;
}

// The longest time the main thread spent away from its event loop, sampled
// by a timer that fires as often as the loop lets it.
class GapMeter
{
public:
    GapMeter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Counts the gap still open at the moment of stopping.
    double stop()
    {
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        m_timer.stop();
        return double(m_longest) / 1e6;
    }
    double elapsed() const { return double(m_clock.nsecsElapsed()) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs `paste`, then the event loop until `done` was called (at most 60 s)
// and 200 ms more; prints the longest main-thread gap, the time to the
// results and how much of the text the field (when there is one) kept.
void measurePaste(const char *what, qsizetype bytes, const QLineEdit *field, const std::function<void()> &paste,
                  bool &done)
{
    GapMeter meter;
    done = false;
    meter.start();
    paste();
    // The paste call itself: the field laying out the pasted line, and
    // whatever the views do at once.
    const double pasteCall = meter.elapsed();
    const double gapBefore = meter.stop();
    meter.start();
    QEventLoop loop;
    QTimer poll;
    double shownAt = -1;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done && shownAt < 0)
            shownAt = meter.elapsed();
        if ((shownAt >= 0 && meter.elapsed() > shownAt + 200) || meter.elapsed() > 60'000)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    const double gap = std::max(meter.stop(), gapBefore);
    std::printf("%-20s paste of %lld KB: longest main-thread gap %6.1f ms (the paste call itself %.1f ms); ", what,
                qlonglong(bytes / 1000), gap, pasteCall);
    if (shownAt < 0)
        std::printf("no results within 60 s");
    else
        std::printf("results after %.0f ms", pasteCall + shownAt);
    if (field)
        std::printf("; the field kept %lld characters", qlonglong(field->text().size()));
    std::printf("\n");
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
}

// One keystroke into a line edit, as the keyboard delivers it.
void typeInto(QWidget *field, QChar letter)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(field, &release);
}

// The paste key (Ctrl+V), as the keyboard delivers it.
void pasteInto(QWidget *field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(field, &release);
}

double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(fraction * double(samples.size())))];
}

// The latencies, then the longest gap of the main thread's event loop and
// its longest events since `meter` and the application's event times were
// reset.
void report(const char *what, int gap, const std::vector<double> &samples, const StallMeter &meter)
{
    if (samples.empty())
        return;
    std::printf("%-20s keystrokes %3d ms apart: p50 %6.1f ms, p95 %6.1f ms, worst %6.1f ms (%zu queries)\n", what,
                gap, percentile(samples, 0.5), percentile(samples, 0.95),
                *std::max_element(samples.begin(), samples.end()), samples.size());
    std::printf("    longest main-thread gap %lld ms; %s\n", qlonglong(meter.longest()),
                describeLongestEvents().constData());
}

// Types each query with `gap` ms between keystrokes through `type` (which
// gets the whole text so far) and measures from the last keystroke until
// `shown` has been called for it.
class TypingRun
{
public:
    std::function<void(const QString &)> type;
    std::vector<double> samples;

    // To be called by the view's "results in place" signal.
    void shown(QWidget *painted)
    {
        if (!m_armed)
            return;
        painted->repaint();
        samples.push_back(double(m_timer.nsecsElapsed()) / 1e6);
        m_armed = false;
        if (m_wait)
            m_wait->quit();
    }

    void typeAll(const QStringList &queries, int gap)
    {
        for (const QString &query : queries) {
            for (qsizetype i = 1; i < query.size(); ++i) {
                type(query.left(i));
                settle(gap);
            }
            QEventLoop wait;
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
            m_wait = &wait;
            m_armed = true;
            m_timer.start();
            type(query);
            if (m_armed) {
                limit.start(30'000);
                wait.exec();
            }
            m_wait = nullptr;
            if (m_armed) {
                std::printf("  no results within 30 s for \"%s\"\n", qPrintable(query));
                m_armed = false;
            }
            // Searches started by earlier keystrokes run to their end; let
            // them finish before the next query.
            QThreadPool::globalInstance()->waitForDone();
            QApplication::processEvents();
        }
    }

private:
    bool m_armed = false;
    QElapsedTimer m_timer;
    QEventLoop *m_wait = nullptr;
};

// The index takes its texts from its cache file, as after a restart.
bool writeTextCache(const SearchCorpus &corpus, const QString &cachePath)
{
    TextCache cache;
    for (auto it = corpus.texts.cbegin(); it != corpus.texts.cend(); ++it)
        cache.insert(it.key(), {QDateTime::currentDateTimeUtc(), it.value(), std::nullopt});
    for (auto it = corpus.labels.cbegin(); it != corpus.labels.cend(); ++it)
        cache[it.key()].labels = it.value();
    QFile cacheFile(cachePath);
    return cacheFile.open(QIODevice::WriteOnly) && cacheFile.write(encodeTextCache(cache)) >= 0;
}

// The pause after which the results page searches what was typed.
constexpr int kResultsPageWait = 120;

qint64 mainThreadMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The first results of `query` on a new results page, from setting the
// query; and, when they were found over older texts (the search keys of
// newer texts being made), the results over the texts of now, which the
// page shows right after them.
void measureFirstSearch(const char *when, LibraryStore &store, AppState &app, const QString &query)
{
    DetailRouter router(store, app);
    router.resize(1000, 700);
    router.show();
    StallMeter meter;
    TimedApplication::instance()->reset();
    const qint64 cpuBefore = mainThreadMicroseconds();
    QElapsedTimer clock;
    clock.start();
    app.setQuery(query);
    auto *page = qobject_cast<SearchResultsView *>(router.currentPage());
    double first = -1;
    double settled = -1;
    qsizetype firstFound = 0;
    // Whether the search began over older texts: the keys of the texts of
    // now were still being made when the page's wait was over.
    bool quick = false;
    QTimer::singleShot(kResultsPageWait, page, [&] { quick = !store.searchSources().current; });
    QObject::connect(page, &SearchResultsView::searchFinished, page, [&] {
        page->repaint();
        const double at = double(clock.nsecsElapsed()) / 1e6;
        if (first < 0) {
            first = at;
            firstFound = page->results().size();
        } else if (settled < 0) {
            settled = at;
        }
    });
    runUntil([&] { return (first >= 0 && (!quick || settled >= 0)) || clock.elapsed() > 60'000; });
    const double ownCpu = double(mainThreadMicroseconds() - cpuBefore) / 1000;
    std::printf("first search %-34s results after %7.1f ms (%.1f ms after the page's wait)", when, first,
                first - double(kResultsPageWait));
    if (quick)
        std::printf(" over older texts (%lld found), over the texts of now after %7.1f ms", qlonglong(firstFound),
                    settled);
    std::printf("; %lld found\n    the window's own work %.1f ms in all; longest main-thread gap %lld ms; %s\n",
                qlonglong(page->results().size()), ownCpu, qlonglong(meter.longest()),
                describeLongestEvents().constData());
    app.setQuery(QString());
}

// The store's first scan, with a first search as soon as it is installed
// and another as soon as the text cache's texts are in; then the smart
// collections classified after them.
void loadLibrary(LibraryStore &store, AppState &app)
{
    const QString query = QStringLiteral("\"quarterly revenue forecast\"");
    {
        QEventLoop loop;
        QObject::connect(&store, &LibraryStore::scanFinished, &loop, &QEventLoop::quit);
        store.refresh();
        loop.exec();
    }
    measureFirstSearch("right after the first scan:", store, app, query);
    if (store.textIndex().texts().isEmpty()) {
        QEventLoop loop;
        QObject::connect(&store.textIndex(), &TextIndex::textsChanged, &loop, &QEventLoop::quit);
        loop.exec();
        measureFirstSearch("right after the texts came in:", store, app, query);
    } else {
        std::printf("first search right after the texts came in: the texts were in before\n");
    }
    settle(200);
    waitForBackgroundWork(QDeadlineTimer(120'000));
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
}

void typeIntoQuickSearch(LibraryStore &store, AppState &app, const QStringList &queries)
{
    for (int gap : {40, 150}) {
        QuickSearchView panel(store, app, [] {});
        panel.setOpeners({[](const QString &) {}, [](const QString &) {}, [](const QString &) {}});
        panel.show();
        TypingRun run;
        run.type = [&panel](const QString &text) {
            if (text.size() == 1)
                panel.field()->selectAll();
            typeInto(panel.field(), text.back());
        };
        QObject::connect(&panel, &QuickSearchView::resultsChanged, &panel,
                         [&run, &panel] { run.shown(panel.list()->viewport()); });
        StallMeter meter;
        TimedApplication::instance()->reset();
        run.typeAll(queries, gap);
        report("quick-search panel", gap, run.samples, meter);
    }
}

// Typed through AppState::setQuery, as the main window's field does.
void typeIntoResultsPage(LibraryStore &store, AppState &app, const QStringList &queries)
{
    for (int gap : {40, 150}) {
        DetailRouter router(store, app);
        router.resize(1000, 700);
        router.show();
        TypingRun run;
        QPointer<SearchResultsView> connected;
        run.type = [&](const QString &text) {
            app.setQuery(text);
            auto *page = qobject_cast<SearchResultsView *>(router.currentPage());
            if (page && page != connected) {
                connected = page;
                QObject::connect(page, &SearchResultsView::searchFinished, page, [&run, page] { run.shown(page); });
            }
        };
        StallMeter meter;
        TimedApplication::instance()->reset();
        run.typeAll(queries, gap);
        report("search results page", gap, run.samples, meter);
        app.setQuery(QString());
    }
}

// Tells `done` once the results page that now shows has repainted the
// results of its search.
void whenSearchShown(QWidget *currentPage, bool &done)
{
    auto *page = qobject_cast<SearchResultsView *>(currentPage);
    QObject::connect(page, &SearchResultsView::searchFinished, page, [&done, page] {
        page->repaint();
        done = true;
    });
}

void pasteIntoResultsPage(LibraryStore &store, AppState &app, const QString &pasted)
{
    DetailRouter router(store, app);
    router.resize(1000, 700);
    router.show();
    QApplication::processEvents();
    bool done = false;
    measurePaste("search results page", pasted.size(), nullptr, [&] {
        app.setQuery(pasted);
        whenSearchShown(router.currentPage(), done);
    }, done);
    app.setQuery(QString());
}

void pasteIntoToolbarField(LibraryStore &store, AppState &app, const QString &pasted)
{
    MainWindow window(store, app);
    window.show();
    QApplication::processEvents();
    QLineEdit *field = window.searchField();
    field->setFocus();
    bool done = false;
    measurePaste("toolbar field", pasted.size(), field, [&] {
        pasteInto(field);
        whenSearchShown(window.router()->currentPage(), done);
    }, done);
    app.setQuery(QString());
}

void pasteIntoQuickSearch(LibraryStore &store, AppState &app, const QString &pasted)
{
    QuickSearchView panel(store, app, [] {});
    panel.show();
    QApplication::processEvents();
    bool done = false;
    QObject::connect(&panel, &QuickSearchView::resultsChanged, &panel, [&done, &panel] {
        panel.repaint();
        done = true;
    });
    measurePaste("quick-search panel", pasted.size(), panel.field(), [&] { pasteInto(panel.field()); }, done);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Thumbnails and settings stay inside the temporary folder.
    prepareWindowBench(home.path());
    TimedApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int records = args.size() > 1 ? args[1].toInt() : 200'000;
    const int textCount = args.size() > 2 ? args[2].toInt() : 20'000;
    const int queryCount = std::clamp(args.size() > 3 ? args[3].toInt() : 30, 1, int(kQueries.size()));
    const QStringList queries = kQueries.mid(0, queryCount);

    QElapsedTimer timer;
    timer.start();
    const SearchCorpus corpus = generateSearchCorpus(records, textCount);
    const QString cachePath = home.filePath(QStringLiteral("text-cache.json"));
    if (!writeTextCache(corpus, cachePath))
        return 1;
    Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    defaults.setValue(QStringLiteral("ocrEnabled"), false);
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = cachePath;
    services.readers = &ReaderPool::shared();
    services.collectionsDelay = std::chrono::milliseconds(0);
    services.scan = [items = corpus.items](const QStringList &) { return ScanResult{items, {}}; };
    services.buildCards = [](const QList<FileItem> &, const QDateTime &) { return QList<CleanupCard>(); };
    LibraryStore store(std::move(services));
    AppState app(defaults);
    loadLibrary(store, app);
    std::printf("library: %lld records, %lld texts, %lld labelled images; ready in %lld ms\n",
                qlonglong(store.snapshot().items().size()), qlonglong(corpus.texts.size()),
                qlonglong(corpus.labels.size()), qlonglong(timer.elapsed()));

    typeIntoQuickSearch(store, app, queries);
    typeIntoResultsPage(store, app, queries);
    const QString pasted = pastedText(100'000);
    QApplication::clipboard()->setText(pasted);
    pasteIntoResultsPage(store, app, pasted);
    pasteIntoToolbarField(store, app, pasted);
    pasteIntoQuickSearch(store, app, pasted);
    return 0;
}
