// File-operations benchmark, with the program's own store, text index and
// hooks live in a temporary home (HOME and the data folders point into it):
//   - Sort Now of 20,000 downloads against 10 rules, then its undo: the time
//     until the moves are done, until the read texts have followed them and
//     everything written and rescanned has settled, the longest time the
//     main thread went without serving its event loop, and the growth of
//     the peak resident memory;
//   - a batch rename of 3,000 files, the same figures;
//   - 1,000 renames to one name (numbered " 2" to " 1000");
//   - planning 20,000 downloads against the rules, and the name suggestion
//     without a model over 1,000 texts.
//
//   bench_fileops
#include "EventLoopMeter.h"
#include "SyntheticHome.h"

#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/store/ProgramServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <optional>

namespace {

constexpr int kDownloads = 20'000;
constexpr int kTexts = 2'000; // downloads whose text the index reads
constexpr int kBatch = 3'000;
constexpr int kOneName = 1'000;

// The resident memory (VmRSS) or its peak (VmHWM), in MB.
double memoryMB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Starts a new peak: the kernel's peak resident size is set to the current.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

bool settled(LibraryStore &store)
{
    return QThreadPool::globalInstance()->activeThreadCount() == 0 && !store.isScanning()
        && !store.textIndex().isRunning();
}

// Runs one operation and prints its figures: `start` begins it and calls
// its argument when it is done.
void measure(const char *what, LibraryStore &store, const std::function<void(std::function<void()>)> &start,
             double goalSeconds)
{
    StallMeter stalls;
    resetPeak();
    const double rssBefore = memoryMB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    start([&] { done = true; });
    runUntil([&] { return done; });
    std::printf("%s: done %.0f ms (goal < %.1f s); longest main-thread gap %lld ms (goal < 50); peak RSS growth "
                "%.1f MB (goal < 100)\n",
                what, double(clock.nsecsElapsed()) / 1e6, goalSeconds, qlonglong(stalls.longest()),
                memoryMB("VmHWM:") - rssBefore);
    // Then the read texts follow in slices, the index writes its cache and
    // the store rescans in the background; given two minutes at most.
    settle(50);
    QElapsedTimer limit;
    limit.start();
    runUntil([&] { return settled(store) || limit.elapsed() > 120'000; });
    std::printf("  settled (texts moved, cache written, rescan)%s after %.0f ms; longest gap %lld ms; peak RSS "
                "growth %.1f MB\n",
                settled(store) ? "" : " NOT", double(clock.nsecsElapsed()) / 1e6 - 50, qlonglong(stalls.longest()),
                memoryMB("VmHWM:") - rssBefore);
}

SortRule makeRule(const QString &name, const QString &extensions, const QString &destination)
{
    SortRule rule;
    rule.id = QUuid::createUuid();
    rule.name = name;
    rule.extensions = extensions;
    rule.destination = destination;
    return rule;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    useDataFoldersIn(home.path() + QStringLiteral("/.data"));
    QCoreApplication app(argc, argv);
    const QString downloads = home.path() + QStringLiteral("/Downloads");
    const QString documents = home.path() + QStringLiteral("/Documents");
    QDir().mkpath(downloads);
    QDir().mkpath(documents + QStringLiteral("/Batch"));
    QDir().mkpath(documents + QStringLiteral("/One"));

    static const char *const extensions[] = {"pdf", "png", "dmg", "mp4", "mp3", "xlsx", "txt", "zip", "docx", "csv"};
    int texts = 0;
    for (int i = 0; i < kDownloads; ++i) {
        const QString ext = QString::fromLatin1(extensions[i % 10]);
        QByteArray bytes = "x";
        if (ext == QLatin1String("txt") && texts < kTexts) {
            ++texts;
            bytes = QStringLiteral("Statement %1\nAmount due for services rendered\n").arg(i).toUtf8();
        }
        writeFile(downloads + QStringLiteral("/Download %1%2.%3").arg(i).arg(i % 13 == 0 ? " invoice" : "").arg(ext),
                  bytes);
    }
    for (int i = 0; i < kBatch; ++i)
        writeFile(documents + QStringLiteral("/Batch/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), "j");
    for (int i = 0; i < kOneName; ++i)
        writeFile(documents + QStringLiteral("/One/note %1.txt").arg(i), "n");

    // The program's store, text index and hooks.
    LibraryStore &store = LibraryStore::shared();
    QElapsedTimer clock;
    clock.start();
    store.refresh();
    settle(50);
    runUntil([&] { return settled(store) && store.lastScan().has_value(); });
    std::printf("library: %lld records, %lld texts read, in %.1f s\n", qlonglong(store.snapshot().items().size()),
                qlonglong(store.textIndex().texts().size()), double(clock.elapsed()) / 1000.0);

    AutoSorter &sorter = AutoSorter::shared();
    QList<SortRule> rules = SortRule::templates();
    rules.append(makeRule(QStringLiteral("Texts"), QStringLiteral("txt"), QStringLiteral("~/Documents/Texts")));
    rules.append(makeRule(QStringLiteral("Zips"), QStringLiteral("zip"), QStringLiteral("~/Documents/Zips")));
    sorter.setRules(rules);

    clock.restart();
    const QList<AutoSorter::PlannedMove> planned = sorter.plan(store.snapshot().items());
    std::printf("plan %lld records against 10 rules (on a worker thread in the program): %.1f ms, %lld moves\n",
                qlonglong(store.snapshot().items().size()), double(clock.nsecsElapsed()) / 1e6,
                qlonglong(planned.size()));

    // The text index's share: its move of every file, as the hooks make it.
    QList<RenameRecord> records;
    measure("Sort Now", store,
            [&](std::function<void()> done) {
                sorter.perform(planned, [&, done](const AutoSorter::Outcome &outcome) {
                    std::printf("  moved %d, failed %d\n", outcome.moved, outcome.failed);
                    records = sorter.lastMoves();
                    done();
                });
            },
            3);
    {
        // What the index's moves alone cost: a sample of the sort's moves
        // taken back and forth again, on the main thread as the hooks do.
        const QList<RenameRecord> sample = records.mid(0, 500);
        QElapsedTimer index;
        index.start();
        for (const RenameRecord &record : sample)
            store.textIndex().move(record.to, record.from);
        for (const RenameRecord &record : sample)
            store.textIndex().move(record.from, record.to);
        const double perMove = double(index.nsecsElapsed()) / 1e6 / double(2 * std::max<qsizetype>(1, sample.size()));
        std::printf("  the text index's share: %.3f ms per move on the main thread, %.0f ms for the %lld moves\n",
                    perMove, perMove * double(records.size()), qlonglong(records.size()));
        settle(50);
        runUntil([&] { return settled(store); });
    }
    measure("Undo Last Sort", store,
            [&](std::function<void()> done) {
                sorter.undoLastSort([done](const UndoResult &undone) {
                    std::printf("  moved back %d\n", undone.back);
                    done();
                });
            },
            3);

    Renamer &renamer = Renamer::shared();
    Renamer::Renames batch;
    for (int i = 0; i < kBatch; ++i) {
        const QString path = documents + QStringLiteral("/Batch/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        if (const std::optional<FileItem> item = store.item(path))
            batch.append({*item, QStringLiteral("Holiday %1").arg(i)});
    }
    measure("batch rename of 3,000 files", store,
            [&](std::function<void()> done) {
                renamer.applyRenames(batch, [done](const Renamer::Outcome &outcome) {
                    std::printf("  renamed %d, failed %d\n", outcome.renamed, outcome.failed);
                    done();
                });
            },
            2);

    Renamer::Renames oneName;
    for (int i = 0; i < kOneName; ++i) {
        if (const std::optional<FileItem> item = store.item(documents + QStringLiteral("/One/note %1.txt").arg(i)))
            oneName.append({*item, QStringLiteral("Meeting notes")});
    }
    measure("1,000 renames to one name", store,
            [&](std::function<void()> done) {
                renamer.applyRenames(oneName, [done](const Renamer::Outcome &outcome) {
                    std::printf("  renamed %d, failed %d\n", outcome.renamed, outcome.failed);
                    done();
                });
            },
            0.5);

    QStringList samples;
    for (int i = 0; i < 1000; ++i) {
        QString text;
        for (int line = 0; line < 40; ++line)
            text += QStringLiteral("Line %1 of statement %2: amount due €%3 for services\n").arg(line).arg(i).arg(line * 7);
        samples.append(text);
    }
    clock.restart();
    int named = 0;
    for (const QString &text : std::as_const(samples))
        named += suggestName(text, {QStringLiteral("document")}, {}).has_value();
    std::printf("suggestName without a model, 1,000 texts: %.1f ms (%d named; goal < 200 ms)\n",
                double(clock.nsecsElapsed()) / 1e6, named);
    return 0;
}
