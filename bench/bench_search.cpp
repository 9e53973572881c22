// Latency of a search (parse + apply) over a generated library of 200,000
// records with 20,000 indexed texts and 10,000 labelled images, held in
// memory (no files). Prints p50 and p95 per query and over all queries, and
// the first and second search after the texts were read (each folded as it
// is read, on the pool's threads) and the search keys made ahead (as the
// program does after a scan and after texts were read), both timed apart,
// and the keys made ahead after a rescan that changed 100 files;
// then the same for everyday queries of every kind (dates over the whole
// library, kinds with sizes and dates together, sources, folders, words),
// with the slowest single search of each and of all.
//
// Usage: bench_search [--dump FILE] [records] [texts] [runs per query] [only queries containing this]
// The goals are for one core: run it as `taskset -c 0 bench_search`.
// With --dump it times nothing: it writes what each query finds (the paths
// in order) to FILE, over a library and queries dated from a fixed moment,
// so that two builds can be compared by their files.

#include "LatencyTable.h"
#include "SearchCorpus.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/search/RecordSignatures.h"
#include "Vantrello/search/SearchKeys.h"
#include "Vantrello/search/SearchFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace {

struct Arguments
{
    QString dumpFile;
    int records = 200'000;
    int textCount = 20'000;
    int runs = 40;
    QString only;
};

Arguments readArguments(QStringList args)
{
    Arguments read;
    if (const qsizetype at = args.indexOf(QStringLiteral("--dump")); at > 0 && at + 1 < args.size()) {
        read.dumpFile = args[at + 1];
        args.remove(at, 2);
    }
    read.records = args.size() > 1 ? args[1].toInt() : 200'000;
    read.textCount = args.size() > 2 ? args[2].toInt() : 20'000;
    read.runs = args.size() > 3 ? args[3].toInt() : 40;
    read.only = args.size() > 4 ? args[4] : QString();
    return read;
}

// Everyday queries of every kind: dates over the whole library, kinds with
// sizes and dates together, sources, folders, words.
QStringList everydayQueries(const QString &only)
{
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
    QStringList queries;
    for (const char *query : everyday) {
        if (QString::fromUtf8(query).contains(only))
            queries.append(QString::fromUtf8(query));
    }
    return queries;
}

// What each query finds, the paths in order; 1 when the file cannot be
// written.
template <typename Found>
int writeDump(QTextStream &out, const QString &dumpFile, const QStringList &queries, const Found &found)
{
    QFile file(dumpFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out << "cannot write " << dumpFile << "\n";
        return 1;
    }
    QTextStream dump(&file);
    for (const QString &query : queries) {
        const QList<FileItem> items = found(query);
        dump << query << ": " << items.size() << " found\n";
        for (const FileItem &item : items)
            dump << item.path() << "\n";
    }
    out << "results written to " << dumpFile << "\n";
    return 0;
}

// What the program makes ahead after a scan and after texts were read (with
// the smart collections, off the main thread), then the first and second
// text search.
template <typename Search>
void timeTextSearchAfterReading(QTextStream &out, const SearchCorpus &library, const IndexedTexts &texts,
                                const Search &search)
{
    QElapsedTimer timer;
    timer.start();
    prepareSearchKeys(library.items, texts, library.labels);
    out << "search keys made ahead: " << timer.nsecsElapsed() / 1e6 << " ms\n";
    for (const char *which : {"first", "second"}) {
        timer.restart();
        const qsizetype hits = search(QStringLiteral("\"quarterly revenue forecast\""));
        out << which << " text search after reading: " << timer.nsecsElapsed() / 1e6 << " ms, " << hits
            << " found (goal < 100 ms)\n";
    }
    out << "\n";
}

// The search keys made ahead after a rescan, as the program makes them:
// the records that did not change are the same records as before
// (LibrarySnapshot::fromRescan). Once with `changed` files changed in place
// (every path where it was), once with as many more gone and as many new.
void timeKeysAfterRescans(QTextStream &out, const SearchCorpus &library, const IndexedTexts &texts, int changed)
{
    const auto changedCopy = [](const FileItem &item) {
        FileItem::Fields fields;
        fields.path = item.path();
        fields.name = item.name();
        fields.ext = item.ext();
        fields.category = item.category();
        fields.size = item.size() + 1;
        fields.created = item.created();
        fields.modified = item.modified().addSecs(60);
        fields.tags = item.tags();
        return FileItem(std::move(fields));
    };
    const qsizetype step = library.items.size() / changed;
    QList<FileItem> inPlace = library.items;
    QList<FileItem> moved = library.items;
    for (int i = 0; i < changed; ++i)
        inPlace[i * step] = changedCopy(inPlace[i * step]);
    for (int i = changed - 1; i >= 0; --i) {
        moved[i * step] = changedCopy(moved[i * step]);
        moved.removeAt(i * step + 1);
        FileItem::Fields fields;
        fields.path = library.items[i * step].path() + QStringLiteral(".new");
        fields.name = library.items[i * step].name() + QStringLiteral(".new");
        moved.insert(i * step, FileItem(std::move(fields)));
    }
    for (const auto &[list, what] : {std::pair{&inPlace, "changed in place"}, std::pair{&moved, "changed, as many gone and new"}}) {
        prepareSearchKeys(library.items, texts, library.labels);
        QElapsedTimer timer;
        timer.start();
        prepareSearchKeys(*list, texts, library.labels);
        out << "search keys made ahead after a rescan with " << changed << " files " << what << ": "
            << timer.nsecsElapsed() / 1e6 << " ms\n";
    }
    // The searches timed next find the keys of the library made.
    prepareSearchKeys(library.items, texts, library.labels);
    out << "\n";
}

// What the search keeps per record of the library besides the records.
void printSearchKeysPerRecord(QTextStream &out, const QList<FileItem> &items)
{
    const RecordSignatures::Footprint keys = RecordSignatures::of(items)->footprint();
    const double perRecord = double(items.size());
    out << "search keys per record: signatures " << keys.signatures / perRecord << " B, paths "
        << keys.paths / perRecord << " B, folders " << keys.folders / perRecord << " B, source names and extensions "
        << keys.names / perRecord << " B, tags " << keys.tags / perRecord << " B\n\n";
}

// The everyday queries' table, then the slowest single search of each and
// of all, warm-up runs included.
template <typename Search>
void timeEverydayQueries(QTextStream &out, const QStringList &queries, int runs, const Search &search)
{
    double slowest = 0;
    QString slowestQuery;
    QHash<QString, double> slowestOf;
    const auto timed = [&](const QString &query) {
        QElapsedTimer clock;
        clock.start();
        const qsizetype count = search(query);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        slowestOf[query] = std::max(slowestOf.value(query), ms);
        if (ms > slowest) {
            slowest = ms;
            slowestQuery = query;
        }
        return count;
    };
    out << "\n";
    printLatencyTable(out, queries, runs, timed,
                      {QStringLiteral("everyday query"), 40, QStringLiteral("found"), QStringLiteral("everyday queries"),
                       QStringLiteral("searches")});
    out << "slowest search of each, warm-up runs included (ms):\n";
    for (const QString &query : queries)
        out << "  " << query.leftJustified(40) << QString::number(slowestOf.value(query), 'f', 2).rightJustified(8)
            << "\n";
    out << "slowest search, warm-up runs included: " << QString::number(slowest, 'f', 2) << " ms (" << slowestQuery
        << ")\ngoals on one core: p95 under 10 ms, slowest under 25 ms; " << QThreadPool::globalInstance()->maxThreadCount()
        << " pool threads\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Arguments args = readArguments(app.arguments());
    QTextStream out(stdout);

    QElapsedTimer timer;
    timer.start();
    // Any fixed moment serves a comparison; one in the middle of a week and
    // of a month keeps every relative date of the queries busy.
    const QDateTime now = args.dumpFile.isEmpty() ? QDateTime::currentDateTimeUtc()
                                                  : QDateTime(QDate(2026, 6, 17), QTime(15, 30), Qt::UTC);
    const SearchCorpus library = generateSearchCorpus(args.records, args.textCount, now);
    qint64 textChars = 0;
    for (const QString &text : library.texts)
        textChars += text.size();
    out << "library: " << library.items.size() << " records, " << library.texts.size() << " texts ("
        << textChars / 1'000'000.0 << " M characters), " << library.labels.size() << " labelled images; generated in "
        << timer.elapsed() << " ms\n";

    timer.restart();
    const IndexedTexts texts = indexedTexts(library.texts);
    out << "texts read (folded on " << backgroundPool().maxThreadCount() << " threads) in "
        << timer.elapsed() << " ms\n";
    const auto found = [&](const QString &query) {
        const QList<SearchFilter> filters =
            SearchFilter::parse(query, args.dumpFile.isEmpty() ? QDateTime::currentDateTimeUtc() : now);
        return SearchFilter::apply(filters, library.items, texts, library.labels);
    };
    const auto search = [&found](const QString &query) { return found(query).size(); };
    QStringList queries;
    for (const QString &query : searchQueryMix()) {
        if (query.contains(args.only))
            queries.append(query);
    }
    const QStringList everyday = everydayQueries(args.only);
    if (!args.dumpFile.isEmpty())
        return writeDump(out, args.dumpFile, queries + everyday, found);

    timeTextSearchAfterReading(out, library, texts, search);
    timeKeysAfterRescans(out, library, texts, 100);
    printSearchKeysPerRecord(out, library.items);
    if (!queries.isEmpty())
        printLatencyTable(out, queries, args.runs, search,
                          {QStringLiteral("query"), 40, QStringLiteral("found"), QStringLiteral("queries"),
                           QStringLiteral("searches")});
    if (!everyday.isEmpty())
        timeEverydayQueries(out, everyday, args.runs, search);
    return 0;
}
