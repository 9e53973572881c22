// Latency of a search (parse + apply) over a generated library of 200,000
// records with 20,000 indexed texts and 10,000 labelled images, held in
// memory (no files). Prints p50 and p95 per query and over all queries, and
// the first search after the texts arrive (which folds every text once);
// then the same for everyday queries of every kind (dates over the whole
// library, kinds with sizes and dates together, sources, folders, words),
// with the slowest single search.
//
// Usage: bench_search [records] [texts] [runs per query] [only queries containing this]
// The goals are for one core: run it as `taskset -c 0 bench_search`.

#include "LatencyTable.h"
#include "SearchCorpus.h"
#include "Vantrello/search/SearchFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThreadPool>

#include <algorithm>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int records = args.size() > 1 ? args[1].toInt() : 200'000;
    const int textCount = args.size() > 2 ? args[2].toInt() : 20'000;
    const int runs = args.size() > 3 ? args[3].toInt() : 40;
    const QString only = args.size() > 4 ? args[4] : QString();
    QTextStream out(stdout);

    QElapsedTimer timer;
    timer.start();
    const SearchCorpus library = generateSearchCorpus(records, textCount);
    qint64 textChars = 0;
    for (const QString &text : library.texts)
        textChars += text.size();
    out << "library: " << library.items.size() << " records, " << library.texts.size() << " texts ("
        << textChars / 1'000'000.0 << " M characters), " << library.labels.size() << " labelled images; generated in "
        << timer.elapsed() << " ms\n";

    const auto search = [&library](const QString &query) {
        const QList<SearchFilter> filters = SearchFilter::parse(query, QDateTime::currentDateTimeUtc());
        return SearchFilter::apply(filters, library.items, library.texts, library.labels).size();
    };
    timer.restart();
    const qsizetype coldHits = search(QStringLiteral("\"quarterly revenue forecast\""));
    out << "first text search (folds every text): " << timer.nsecsElapsed() / 1e6 << " ms, " << coldHits
        << " found\n\n";

    QStringList queries;
    for (const QString &query : searchQueryMix()) {
        if (query.contains(only))
            queries.append(query);
    }
    printLatencyTable(out, queries, runs, search,
                      {QStringLiteral("query"), 40, QStringLiteral("found"), QStringLiteral("queries"),
                       QStringLiteral("searches")});

    static const char *const everyday[] = {
        "this week", "today", "yesterday", "last week", "this month", "last month", "this year",
        "recent", "past 3 days", "older than 2 years", "images this week", "videos over 100 mb",
        "pdfs from last week over 5 MB", "images from 2024 over 2 mb", "documents this month under 1 mb",
        "music from last year", "large videos older than 1 year", "small images from this week",
        "screenshots this week", "screenshots in downloads this month", "apps", "archives over 1 gb",
        "code from this week", "pdf docx xlsx from this year", "jpg png under 500 kb last month",
        "from gmail", "invoices from gmail", "in downloads", "pdfs in documents", "downloads from last week",
        "budget", "cats", "report 2024", "\"quarterly revenue forecast\"", "work", "zip", "movies", "photos",
    };
    QStringList everydayQueries;
    for (const char *query : everyday) {
        if (QString::fromUtf8(query).contains(only))
            everydayQueries.append(QString::fromUtf8(query));
    }
    double slowest = 0;
    QString slowestQuery;
    const auto timed = [&](const QString &query) {
        QElapsedTimer clock;
        clock.start();
        const qsizetype found = search(query);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (ms > slowest) {
            slowest = ms;
            slowestQuery = query;
        }
        return found;
    };
    out << "\n";
    printLatencyTable(out, everydayQueries, runs, timed,
                      {QStringLiteral("everyday query"), 40, QStringLiteral("found"), QStringLiteral("everyday queries"),
                       QStringLiteral("searches")});
    out << "slowest search, warm-up runs included: " << QString::number(slowest, 'f', 2) << " ms (" << slowestQuery
        << ")\ngoals on one core: p95 under 10 ms, slowest under 25 ms; " << QThreadPool::globalInstance()->maxThreadCount()
        << " pool threads\n";
    return 0;
}
