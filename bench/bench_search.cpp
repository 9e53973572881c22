// Latency of a search (parse + apply) over a generated library of 200,000
// records with 20,000 indexed texts and 10,000 labelled images, held in
// memory (no files). Prints p50 and p95 per query and over all queries, and
// the first search after the texts arrive (which folds every text once).
//
// Usage: bench_search [records] [texts] [runs per query] [only queries containing this]

#include "LatencyTable.h"
#include "SearchCorpus.h"
#include "Vantrello/search/SearchFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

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
    return 0;
}
