// Names made to collide: 16,000 download names chosen so that the fixed,
// unseeded path hash (Qt's qHash with seed 0) puts them all in one narrow
// run of slots of the tables that hold the records by path (the snapshot's
// index, the search's path and folder tables). Reports, for those names and
// for as many ordinary ones, how long the record index, the whole snapshot
// and the search's record tables take to build and to look every path up:
//   - under a fixed seed (what the unseeded hash did), and
//   - under the process's own random seed (what the tables use now).
//
//   bench_crafted_names [name count, default 16000]
#include "Vantrello/library/LibrarySnapshot.h"
#include "Vantrello/library/PathHash.h"
#include "Vantrello/library/RecordIndex.h"
#include "Vantrello/search/RecordSignatures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <bit>
#include <cstdio>

namespace {

constexpr size_t kRun = 256; // the run of slots the names are made to hit

FileItem record(const QString &path)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = path.mid(path.lastIndexOf(u'/') + 1);
    fields.ext = QStringLiteral("pdf");
    fields.category = FileCategory::documents;
    fields.size = 4096;
    fields.created = QDateTime::currentDateTimeUtc();
    fields.modified = fields.created;
    fields.isInDownloads = true;
    return FileItem(std::move(fields));
}

// Names whose unseeded hash falls in the first kRun slots of a table sized
// for `count` records, as someone preparing a download would pick them.
QList<FileItem> craftedRecords(int count)
{
    const size_t mask = std::bit_ceil(size_t(count) * 2 + 2) - 1;
    QList<FileItem> items;
    for (qint64 i = 0; items.size() < count; ++i) {
        const QString path = QStringLiteral("/home/me/Downloads/invoice-%1.pdf").arg(i);
        if ((qHash(path, 0) & mask) < kRun)
            items.append(record(path));
    }
    return items;
}

QList<FileItem> ordinaryRecords(int count)
{
    QList<FileItem> items;
    for (int i = 0; i < count; ++i)
        items.append(record(QStringLiteral("/home/me/Downloads/invoice-%1.pdf").arg(i)));
    return items;
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void measure(const char *names, const char *seed, const QList<FileItem> &items)
{
    // A copy of the list (its own data) for each table, so no table is
    // taken from a cache of an earlier run.
    QElapsedTimer timer;
    timer.start();
    const RecordIndex index(QList<FileItem>(items.cbegin(), items.cend()));
    const double built = ms(timer);
    timer.restart();
    qsizetype found = 0;
    for (const FileItem &item : items)
        found += index.contains(item.path()) ? 1 : 0;
    const double lookedUp = ms(timer);

    timer.restart();
    const LibrarySnapshot snapshot = LibrarySnapshot::fromItems(QList<FileItem>(items.cbegin(), items.cend()));
    const double snapshotMs = ms(timer);

    timer.restart();
    const std::shared_ptr<const RecordSignatures> signatures =
        RecordSignatures::of(QList<FileItem>(items.cbegin(), items.cend()));
    const double signaturesMs = ms(timer);
    timer.restart();
    for (const FileItem &item : items)
        found += signatures->firstPosition(item.path()) != RecordSignatures::noPosition ? 1 : 0;
    const double positionsMs = ms(timer);

    std::printf("%-9s %-13s index %8.1f ms  look-ups %8.1f ms  snapshot %8.1f ms  search tables %8.1f ms  "
                "look-ups %8.1f ms  (%lld found)\n",
                names, seed, built, lookedUp, snapshotMs, signaturesMs, positionsMs, qlonglong(found));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(100, QString::fromLocal8Bit(argv[1]).toInt()) : 16'000;
    QElapsedTimer timer;
    timer.start();
    const QList<FileItem> crafted = craftedRecords(count);
    std::printf("%d names crafted against the unseeded hash in %.0f ms\n", count, ms(timer));
    const QList<FileItem> ordinary = ordinaryRecords(count);

    // The fixed seed stands for the unseeded hash the tables used before:
    // the same function with the seed an attacker knows.
    QHashSeed::setDeterministicGlobalSeed();
    std::printf("seed now %zu\n", PathHash().seed());
    measure("ordinary", "fixed seed", ordinary);
    measure("crafted", "fixed seed", crafted);
    QHashSeed::resetRandomGlobalSeed();
    std::printf("seed now %zu\n", PathHash().seed());
    measure("ordinary", "process seed", ordinary);
    measure("crafted", "process seed", crafted);
    return 0;
}
