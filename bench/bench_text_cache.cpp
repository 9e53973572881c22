// Text cache benchmark, over the texts of the search benchmarks' corpus
// (20,000 texts, handed to the text index as its reader would read them; no
// files are read):
//  - building the cache: bytes the process wrote (its write() calls, from
//    /proc/self/io) against the cache file's final size (goal < 3x), the
//    writes made and the longest main-thread stall;
//  - after reading: the first and second text search over the index (goal
//    < 100 ms) and the resident memory against the text size, counted as
//    the texts' characters (UTF-16 code units) at two bytes each;
//  - moving every file through TextIndex::move in one go, as a sort does:
//    the time of the calls, the cache writes that follow (goal: one), the
//    longest main-thread stall after the calls (goal < 50 ms), bytes written
//    and memory;
//  - a start over the cache written, in a process of its own: how long until
//    its texts are in, the longest main-thread stall meanwhile (goal
//    < 50 ms), the memory they take (goal <= 1.5x the text size, counted as
//    above) and the first text search after it, once the search keys were
//    made ahead as the program makes them.
//
//   bench_text_cache [texts, default 20000]
#include "EventLoopMeter.h"
#include "ProcessFigures.h"
#include "SearchCorpus.h"

#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/SearchFilter.h"
#include "Vantrello/search/SearchKeys.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/search/TextIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QMutex>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

qint64 bytesWritten()
{
    return procValue(QStringLiteral("/proc/self/io"), "wchar");
}

qint64 residentKb()
{
    return statusKilobytes("VmRSS");
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

namespace {

FileItem textDocument(const QString &path, qint64 size)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = QFileInfo(path).fileName();
    fields.ext = QStringLiteral("txt");
    fields.category = FileCategory::documents;
    fields.size = size;
    fields.modified = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    fields.created = fields.modified;
    return FileItem(std::move(fields));
}

// The first text search over `index` and the next one.
void searchTwice(const TextIndex &index, const QList<FileItem> &items)
{
    for (const char *which : {"first", "second"}) {
        QElapsedTimer clock;
        clock.start();
        const qsizetype found =
            SearchFilter::apply(SearchFilter::parse(QStringLiteral("\"quarterly revenue forecast\""),
                                                    QDateTime::currentDateTimeUtc()),
                                items, index.texts(), index.labels())
                .size();
        std::printf("%s text search: %.1f ms, %lld found (goal < 100 ms)\n", which,
                    double(clock.nsecsElapsed()) / 1e6, qlonglong(found));
    }
}

// A start over the cache at `cachePath`: how long until its texts are in,
// the longest main-thread stall meanwhile, what they cost in memory, and the
// first search over them.
int startOver(const QString &cachePath)
{
    QTemporaryDir folder;
    Defaults defaults(folder.path() + QStringLiteral("/defaults.json"));
    malloc_trim(0);
    const qint64 before = residentKb();
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    TextIndex index(defaults, cachePath, ReaderPool::shared());
    const qint64 createdMs = clock.elapsed();
    runUntil([&] { return !index.isLoading(); });
    const qint64 loadedMs = clock.elapsed();
    const qint64 gap = meter.longest();
    qint64 characters = 0;
    for (const IndexedText &text : index.texts())
        characters += text.size();
    settle(500);
    malloc_trim(0);
    const qint64 after = residentKb();
    const double textMb = double(characters) * 2 / 1e6;
    std::printf("\nstart over the cache: index made in %lld ms, %lld texts in after %lld ms, longest main-thread gap "
                "%lld ms (goal < 50)\n",
                (long long)createdMs, qlonglong(index.texts().size()), (long long)loadedMs, (long long)gap);
    std::printf("  resident memory %.0f MB before, %.0f MB with the texts in: %+.0f MB for %.1f M characters = %.0f MB "
                "at 2 bytes each: %.2fx (goal <= 1.5x); the whole process %.2fx\n",
                before / 1e3, after / 1e3, (after - before) / 1e3, characters / 1e6, textMb,
                (after - before) / 1e3 / textMb, after / 1e3 / textMb);
    QList<FileItem> items;
    for (auto it = index.texts().cbegin(); it != index.texts().cend(); ++it)
        items.append(textDocument(it.key(), it->size()));
    // What the program makes ahead once the texts are in (with the smart
    // collections, off the main thread).
    clock.restart();
    prepareSearchKeys(items, index.texts(), index.labels());
    std::printf("  search keys made ahead: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
    searchTwice(index, items);
    return 0;
}

// Every text read into the index and the cache written: the bytes written
// against the final file, the writes made and the longest stall.
void measureBuilding(TextIndex &index, const QList<FileItem> &items, const QString &cachePath, StallMeter &meter,
                     const int &writes)
{
    const qint64 writtenBefore = bytesWritten();
    QElapsedTimer clock;
    clock.start();
    index.update(items);
    runUntil([&] { return !index.isChoosingWork() && !index.isRunning(); });
    const qint64 buildGap = meter.longest();
    // The last write (the bench waits for it; the program would not).
    index.writeCache(QDeadlineTimer(60'000));
    const qint64 buildMs = clock.elapsed();
    settle(200);
    const qint64 built = bytesWritten() - writtenBefore;
    const qint64 finalSize = QFileInfo(cachePath).size();
    std::printf("\nbuilding the cache: %lld ms, %d writes, longest main-thread gap while reading %lld ms\n",
                (long long)buildMs, writes, (long long)buildGap);
    std::printf("  bytes written %.1f MB, final file %.1f MB: %.2fx (goal < 3x); the same cache as one object: "
                "%.1f MB\n",
                built / 1e6, finalSize / 1e6, double(built) / double(finalSize),
                encodeTextCache(index.cache()).size() / 1e6);
}

// The first text search after reading, and what the texts cost.
void measureAfterReading(const TextIndex &index, const QList<FileItem> &items, qint64 characters)
{
    std::printf("\nafter reading:\n");
    searchTwice(index, items);
    settle(2000);
    // Memory freed while reading is given back, as it is to later use.
    malloc_trim(0);
    const double textMb = double(characters) * 2 / 1e6;
    std::printf("resident memory after reading %.0f MB (200,000 records besides); text %.1f M characters = %.0f MB at "
                "2 bytes each: %.2fx\n",
                residentKb() / 1e3, characters / 1e6, textMb, residentKb() / 1e3 / textMb);
}

// Every file moved, in one go, as a sort does.
void measureMoves(TextIndex &index, const QList<FileItem> &items, StallMeter &meter, int &writes)
{
    writes = 0;
    const qint64 rssBefore = residentKb();
    const qint64 movedBefore = bytesWritten();
    QElapsedTimer clock;
    clock.start();
    for (const FileItem &item : items)
        index.move(item.path(), item.path() + QStringLiteral(".sorted"));
    const qint64 callsMs = clock.elapsed();
    meter.reset();
    runUntil([&] { return writes >= 1; });
    const qint64 firstWriteMs = clock.elapsed();
    // Long enough for any further write the moves would bring.
    settle(7000);
    std::printf("\n%lld moves: calls %lld ms, first write after %lld ms, %d writes (goal 1), longest main-thread gap "
                "after the calls %lld ms (goal < 50)\n",
                qlonglong(items.size()), (long long)callsMs, (long long)firstWriteMs, writes,
                (long long)meter.longest());
    std::printf("  bytes written %.1f MB; resident memory %+lld KB\n", (bytesWritten() - movedBefore) / 1e6,
                (long long)(residentKb() - rssBefore));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--start")
        return startOver(QString::fromLocal8Bit(argv[2]));
    const int textCount = argc > 1 ? std::max(1, atoi(argv[1])) : 20'000;
    QTemporaryDir folder;

    SearchCorpus corpus = generateSearchCorpus(200'000, textCount);
    qint64 characters = 0;
    for (const QString &text : std::as_const(corpus.texts))
        characters += text.size();
    // Every text as a text document of the library, so that the index reads
    // them all.
    QList<FileItem> items;
    for (auto it = corpus.texts.cbegin(); it != corpus.texts.cend(); ++it)
        items.append(textDocument(it.key(), it->size()));
    std::printf("corpus: %lld texts, load average %.1f\n", qlonglong(items.size()), loadAverage());

    Defaults defaults(folder.path() + QStringLiteral("/defaults.json"));
    const QString cachePath = folder.path() + QStringLiteral("/text-cache.json");
    TextIndex index(defaults, cachePath, ReaderPool::shared());
    // Each text is handed over as the reader would read it, and the corpus
    // lets it go: what stays resident after reading is the index's own.
    QMutex corpusLock;
    index.setReader([&](const FileItem &item, bool, const CancellationToken &) {
        QMutexLocker locker(&corpusLock);
        return TextCacheEntry{item.modified(), corpus.texts.take(item.path()), std::nullopt};
    });
    int writes = 0;
    QObject::connect(&index, &TextIndex::cacheWritten, [&] { ++writes; });

    StallMeter meter;
    measureBuilding(index, items, cachePath, meter, writes);
    measureAfterReading(index, items, characters);
    measureMoves(index, items, meter, writes);
    // What the machine's load alone costs the event loop, for comparison.
    meter.reset();
    settle(5000);
    std::printf("longest main-thread gap while idle for 5 s (the machine's own noise): %lld ms\n",
                (long long)meter.longest());
    std::printf("load average after: %.1f\n", loadAverage());

    // A start over the cache written, in a process of its own that never
    // held the texts as the reader handed them over.
    index.shutDown(QDeadlineTimer(60'000));
    std::fflush(stdout);
    return QProcess::execute(app.applicationFilePath(), {QStringLiteral("--start"), cachePath});
}
