// Latency of a search (parse + apply) over a generated library of 200,000
// records with 20,000 indexed texts and 10,000 labelled images, held in
// memory (no files). Prints p50 and p95 per query and over all queries, and
// the first search after the texts arrive (which folds every text once).
//
// Usage: bench_search [records] [texts] [runs per query] [only queries containing this]

#include "SearchCorpus.h"
#include "Vantrello/search/SearchFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(fraction * double(samples.size())))];
}

} // namespace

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

    const QStringList &queries = searchQueryMix();
    std::vector<double> all;
    out << qSetFieldWidth(40) << Qt::left << "query" << qSetFieldWidth(10) << Qt::right << "found" << "p50 ms"
        << "p95 ms" << qSetFieldWidth(0) << "\n";
    for (const QString &query : queries) {
        if (!query.contains(only))
            continue;
        std::vector<double> samples;
        qsizetype found = 0;
        for (int run = 0; run < runs + 2; ++run) {
            timer.restart();
            found = search(query);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (run >= 2) // the first two runs warm caches
                samples.push_back(ms);
        }
        all.insert(all.end(), samples.begin(), samples.end());
        out << qSetFieldWidth(40) << Qt::left << query << qSetFieldWidth(10) << Qt::right << found
            << QString::number(percentile(samples, 0.5), 'f', 2) << QString::number(percentile(samples, 0.95), 'f', 2)
            << qSetFieldWidth(0) << "\n";
    }
    out << "\nall queries: p50 " << QString::number(percentile(all, 0.5), 'f', 2) << " ms, p95 "
        << QString::number(percentile(all, 0.95), 'f', 2) << " ms (" << all.size() << " searches)\n";
    return 0;
}
