// Typing latency, offscreen: a store over a generated library of in-memory
// records (200,000 by default) with 20,000 indexed texts; queries are typed
// letter by letter (the first letter replacing the previous query, as after
// select-all) into the quick-search panel's field and, through
// AppState::setQuery, into the main window's search results page. Measured:
// from the last keystroke to the results shown (the search's wait included,
// list repainted), p50 / p95 / worst over the queries, for a fast typist
// (keystrokes closer than the waits, so few searches start) and a slow one
// (every keystroke starts a search that runs to its end beside the newer).
// The first run's worst figure holds the process's first text search, which
// folds every indexed text once.
//
//   bench_typing [records] [texts] [queries]
#include "SearchCorpus.h"

#include "Vantrello/app/AppState.h"
#include "Vantrello/app/DetailRouter.h"
#include "Vantrello/app/QuickSearchView.h"
#include "Vantrello/app/SearchResultsView.h"
#include "Vantrello/library/LibraryStore.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/TextCacheFile.h"

#include <QApplication>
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

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// One keystroke into a line edit, as the keyboard delivers it.
void typeInto(QWidget *field, QChar letter)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(field, &release);
}

double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(fraction * double(samples.size())))];
}

void report(const char *what, int gap, const std::vector<double> &samples)
{
    if (samples.empty())
        return;
    std::printf("%-20s keystrokes %3d ms apart: p50 %6.1f ms, p95 %6.1f ms, worst %6.1f ms (%zu queries)\n", what,
                gap, percentile(samples, 0.5), percentile(samples, 0.95),
                *std::max_element(samples.begin(), samples.end()), samples.size());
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
                runEventsFor(gap);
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

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Thumbnails and settings stay inside the temporary folder.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int records = args.size() > 1 ? args[1].toInt() : 200'000;
    const int textCount = args.size() > 2 ? args[2].toInt() : 20'000;
    const int queryCount = std::clamp(args.size() > 3 ? args[3].toInt() : 30, 1, int(kQueries.size()));
    const QStringList queries = kQueries.mid(0, queryCount);

    QElapsedTimer timer;
    timer.start();
    const SearchCorpus corpus = generateSearchCorpus(records, textCount);
    // The index takes its texts from its cache file, as after a restart.
    TextCache cache;
    for (auto it = corpus.texts.cbegin(); it != corpus.texts.cend(); ++it)
        cache.insert(it.key(), {QDateTime::currentDateTimeUtc(), it.value(), std::nullopt});
    for (auto it = corpus.labels.cbegin(); it != corpus.labels.cend(); ++it)
        cache[it.key()].labels = it.value();
    const QString cachePath = home.filePath(QStringLiteral("text-cache.json"));
    QFile cacheFile(cachePath);
    if (!cacheFile.open(QIODevice::WriteOnly) || cacheFile.write(encodeTextCache(cache)) < 0)
        return 1;
    cacheFile.close();

    Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    defaults.setValue(QStringLiteral("ocrEnabled"), false);
    LibraryStore::Services services;
    services.defaults = &defaults;
    services.textCachePath = cachePath;
    services.collectionsDelay = std::chrono::milliseconds(0);
    services.scan = [items = corpus.items](const QStringList &) { return ScanResult{items, {}}; };
    services.buildCards = [](const QList<FileItem> &, const QDateTime &) { return QList<CleanupCard>(); };
    LibraryStore store(std::move(services));
    AppState app(defaults);
    {
        QEventLoop loop;
        QObject::connect(&store, &LibraryStore::scanFinished, &loop, &QEventLoop::quit);
        store.refresh();
        loop.exec();
    }
    // The smart collections are classified after a scan; let that pass.
    runEventsFor(200);
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    std::printf("library: %lld records, %lld texts, %lld labelled images; ready in %lld ms\n",
                qlonglong(store.snapshot().items().size()), qlonglong(corpus.texts.size()),
                qlonglong(corpus.labels.size()), qlonglong(timer.elapsed()));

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
        run.typeAll(queries, gap);
        report("quick-search panel", gap, run.samples);
    }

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
        run.typeAll(queries, gap);
        report("search results page", gap, run.samples);
        app.setQuery(QString());
    }
    return 0;
}
