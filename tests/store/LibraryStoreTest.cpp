/*
 * Exercises a library store that scans root folders into a snapshot and derives root counts,
 * problems, cleanup cards and collections from it. Most tests put files or stored roots into a
 * temporary home, build the store with makeStore, whose callback can swap single services or
 * delays, then refresh it and wait for its signals. Scans and card builds run in the background,
 * so a signal spy has to exist before the action it counts, and a check that nothing more happens
 * needs a settling time. Counting items per root is also tested alone, as a plain function on
 * handmade records.
 */
#include "StoreFixture.h"
#include "support/ItemNames.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/library/DefaultRoots.h"
#include "Vantrello/library/RootCounts.h"
#include "Vantrello/search/TextIndex.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QScopeGuard>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using StoreTest = StoreFixture;

// Fills in just the path and the name, which is the part after the last slash: "/h/Docs/a" gives
// "a". The remaining fields keep their defaults, so these records suit only checks that go by
// path.
FileItem record(const QString &path)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = path.section(u'/', -1);
    return FileItem(std::move(fields));
}

TEST_F(StoreTest, FirstRefreshInstallsTheScanAndStartsTheFollowUpJobs)
{
    m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    m_home.createFile(QStringLiteral("Documents/sub/b.pdf"), "b");
    m_home.createFile(QStringLiteral("Downloads/c.zip"), "c");
    m_home.createFile(QStringLiteral("Elsewhere/d.txt"), "d");
    LibraryStore &store = makeStore();
    // Making the store already settles its roots, but nothing is scanned until refresh() is
    // called.
    EXPECT_EQ(store.roots(), m_roots);
    EXPECT_TRUE(store.snapshot().items().isEmpty());
    EXPECT_FALSE(store.lastScan().has_value());

    // The spies are attached first because isScanning() is expected to be true as soon as
    // refresh() returns, so the first change can come from within that call. Two changes make one
    // full cycle: on, then off.
    QSignalSpy scanning(&store, &LibraryStore::isScanningChanged);
    QSignalSpy cards(&store, &LibraryStore::cleanupCardsChanged);
    store.refresh();
    EXPECT_TRUE(store.isScanning());
    ASSERT_TRUE(waitFor([&] { return scanning.count() == 2; }));

    EXPECT_FALSE(store.isScanning());
    EXPECT_TRUE(store.lastScan().has_value());
    EXPECT_EQ(snapshotNames(), (QStringList{"a.txt", "b.pdf", "c.zip"}));
    // Documents holds a.txt and, one level down, b.pdf, which makes 2; Downloads holds c.zip.
    // Elsewhere is not a root, so d.txt appears in neither the names nor the counts.
    const QHash<QString, int> counts{{m_roots[0], 2}, {m_roots[1], 1}};
    EXPECT_EQ(store.rootCounts(), counts);
    EXPECT_TRUE(store.problems().isEmpty());
    ASSERT_EQ(m_autoSorted.size(), 1);
    EXPECT_EQ(m_autoSorted.first().size(), 3);
    // The expected value is one entry that holds the whole root list, not one entry per root. The
    // lock is taken anew for each poll and dropped between polls, so the sampling side can add its
    // entry while the test waits.
    EXPECT_TRUE(waitFor([&] {
        QMutexLocker lock(&m_sampleMutex);
        return m_sampledRoots == QList<QStringList>{m_roots};
    }));
    // The cards of each installed snapshot arrive later, then the reminder
    // and the widget data are told.
    EXPECT_TRUE(waitFor([&] { return cards.count() == 1 && m_cardsChanged == 1; }));
    ASSERT_NE(store.item(m_home.filePath(QStringLiteral("Downloads/c.zip"))), std::nullopt);
    EXPECT_EQ(store.item(m_home.filePath(QStringLiteral("Elsewhere/d.txt"))), std::nullopt);
}

TEST_F(StoreTest, MissingRootIsReportedAndTheOthersStillScan)
{
    m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString gone = m_home.filePath(QStringLiteral("Gone"));
    // The roots have to be stored before the store is made, since it takes them from the defaults
    // at that point. The second folder is never created, which makes it the missing one.
    m_defaults->setValue(QStringLiteral("roots"), QJsonArray::fromStringList({m_roots[0], gone}));
    LibraryStore &store = makeStore();
    QSignalSpy problems(&store, &LibraryStore::problemsChanged);
    ASSERT_TRUE(refreshAndWait());

    EXPECT_EQ(snapshotNames(), QStringList{"a.txt"});
    ASSERT_TRUE(store.problems().contains(gone));
    EXPECT_EQ(store.problems().value(gone), FolderProblem::missing());
    ASSERT_TRUE(refreshAndWait());
    // Unchanged problems tell nobody the second time.
    EXPECT_EQ(problems.count(), 1);
}

// Requests made during a scan are remembered as a single flag's worth of work: one running scan
// plus two requests gives two scans, not three.
TEST_F(StoreTest, RefreshesAskedForDuringAScanRunExactlyOnceMore)
{
    m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    // Starts with no permits, so the first scan blocks in acquire() until the test releases it.
    QSemaphore gate;
    std::atomic<int> scans{0};
    LibraryStore &store = makeStore([&](LibraryStore::Services &services) {
        services.scan = [&](const QStringList &roots) {
            ScanResult result = scanRoots(roots);
            // The count rises only after the walk has ended, so a count of 1 tells the test that
            // the first result is fixed. A file made after that can reach the snapshot only
            // through a second scan. fetch_add returns the old value, so 0 marks the first scan.
            if (scans.fetch_add(1) == 0)
                gate.acquire();
            return result;
        };
    });
    QSignalSpy finished(&store, &LibraryStore::scanFinished);

    store.refresh();
    ASSERT_TRUE(waitFor([&] { return scans.load() == 1; }));
    m_home.createFile(QStringLiteral("Documents/late.txt"), "late");
    store.refresh();
    store.refresh();
    EXPECT_TRUE(store.isScanning());
    EXPECT_EQ(scans.load(), 1);
    gate.release();

    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    // The wait above ends at the second finish; a wrong third scan would show up only during this
    // extra time.
    settle();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(scans.load(), 2);
    EXPECT_FALSE(store.isScanning());
    // The extra cycle saw what changed while the first one ran.
    EXPECT_EQ(snapshotNames(), (QStringList{"a.txt", "late.txt"}));
}

TEST_F(StoreTest, ARescanKeepsTheRecordsOfUnchangedFilesAndShowsTheChangedOnes)
{
    // Unlike record(), this sets a size too, so that a file can change between scans while its
    // path stays the same.
    const auto sized = [](const QString &path, qint64 size) {
        FileItem::Fields fields;
        fields.path = path;
        fields.name = path.section(u'/', -1);
        fields.size = size;
        return FileItem(std::move(fields));
    };
    // Each scan makes its records anew, as the walk does.
    std::atomic<int> scans{0};
    LibraryStore &store = makeStore([&](LibraryStore::Services &services) {
        services.scan = [&](const QStringList &) {
            ScanResult result;
            if (scans.fetch_add(1) == 0)
                result.items = {sized("/r/a.txt", 1), sized("/r/b.txt", 2)};
            else
                result.items = {sized("/r/a.txt", 1), sized("/r/b.txt", 3), sized("/r/c.txt", 4)};
            return result;
        };
    });
    ASSERT_TRUE(refreshAndWait());
    // Holding the first snapshot keeps its records alive through the rescan. Without it their
    // memory could be reused, and comparing addresses would prove nothing.
    const LibrarySnapshot first = store.snapshot();
    ASSERT_TRUE(refreshAndWait());

    const QList<FileItem> &items = store.snapshot().items();
    ASSERT_EQ(pathsOf(items), (QStringList{"/r/a.txt", "/r/b.txt", "/r/c.txt"}));
    // One record, not an equal copy: its fields live in one place.
    EXPECT_EQ(&items[0].path(), &first.items()[0].path());
    EXPECT_NE(&items[1].path(), &first.items()[1].path());
    EXPECT_EQ(items[1].size(), 3);
    // 1 + 3 + 4: the total takes b.txt at its new size of 3, not the former 2.
    EXPECT_EQ(store.snapshot().totalSize(), 8);
}

TEST_F(StoreTest, WatcherPicksUpANewFileWithOneRefreshPerBurst)
{
    m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    LibraryStore &store = makeStore();
    store.startWatching();
    ASSERT_TRUE(refreshAndWait());
    // Made after the first refresh has ended, so that scan is not counted and the one finish
    // awaited below is the watcher's own.
    QSignalSpy finished(&store, &LibraryStore::scanFinished);

    for (int i = 0; i < 5; ++i)
        m_home.createFile(QStringLiteral("Downloads/new%1.txt").arg(i), "new");
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(snapshotNames(),
              (QStringList{"a.txt", "new0.txt", "new1.txt", "new2.txt", "new3.txt", "new4.txt"}));
    EXPECT_EQ(store.rootCounts().value(m_roots[1]), 5);
    // Leaves time for a second scan of the same burst to show itself, as the wait above stops at
    // the first.
    settle(600);
    EXPECT_EQ(finished.count(), 1);
}

// 5,000 files made and closed at once in a watched folder: 10,000 kernel
// events, one scan that finds them all.
TEST_F(StoreTest, ABurstOfTenThousandEventsIsOneScan)
{
    // The watcher's window is wide enough for the window's thread to read
    // all the events on one busy core.
    LibraryStore &store = makeStore([](LibraryStore::Services &services) { services.watcherLatency = 1s; });
    store.startWatching();
    ASSERT_TRUE(refreshAndWait());
    QSignalSpy finished(&store, &LibraryStore::scanFinished);

    // open() needs the path as bytes in the file system's encoding, so the folder is converted
    // once and the plain ASCII file names are appended to it.
    const QByteArray folder = QFile::encodeName(m_home.filePath(QStringLiteral("Downloads")));
    for (int i = 0; i < 5'000; ++i) {
        const int fd = ::open((folder + "/burst-" + QByteArray::number(i)).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(store.rootCounts().value(m_roots[1]), 5'000);
    // Longer than the 1 s watcher window, so events left over for a second batch would have time
    // to be delivered.
    settle(1500);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(StoreTest, ATextCacheTheFullDiskRefusedIsShownOnceAfterAnyUnseenError)
{
    LibraryStore &store = makeStore();
    const QString full = QStringLiteral("Vantrello couldn't save the text it read from your files: the disk is full.");
    QSignalSpy errors(&store, &LibraryStore::lastErrorChanged);
    // The test emits the index's signal itself, so no disk has to be full; what is checked is how
    // the store reacts.
    Q_EMIT store.textIndex().diskFull();
    EXPECT_EQ(store.lastError(), full);
    EXPECT_EQ(errors.count(), 1);

    // Setting an error replaces the text shown before, here the disk message. The next diskFull
    // signal finds an error nobody has cleared and adds its own text after a blank line, so the
    // Trash message is not lost.
    store.setLastError(QStringLiteral("Couldn't move 1 item to the Trash."));
    Q_EMIT store.textIndex().diskFull();
    EXPECT_EQ(store.lastError(), QStringLiteral("Couldn't move 1 item to the Trash.\n\n") + full);
}

TEST_F(StoreTest, ScheduledRefreshesFoldIntoOne)
{
    // Requests 30 ms apart, well within the delay even where a loaded
    // machine runs the event loop late.
    LibraryStore &store = makeStore([](LibraryStore::Services &services) { services.refreshDelay = 1s; });
    QSignalSpy finished(&store, &LibraryStore::scanFinished);
    // Five requests span about 150 ms against a delay of 1 s, so no scan may finish in between,
    // whether or not a request restarts the delay.
    for (int i = 0; i < 5; ++i) {
        store.scheduleRefresh();
        // qWait runs the event loop, so a refresh timer that came due would fire here. A plain
        // sleep would leave the check for zero below without meaning.
        QTest::qWait(30);
    }
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    settle();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(StoreTest, UnusableStoredRootsFallBackToTheDefaults)
{
    m_home.mkdir(QStringLiteral("Pictures"));
    // One wrong entry spoils the whole list: in "mixed" the valid first root is not kept, and the
    // store uses the defaults alone.
    const struct
    {
        const char *name;
        QJsonValue stored;
    } cases[] = {
        {"absent", QJsonValue(QJsonValue::Undefined)},
        {"empty array", QJsonArray()},
        {"not strings", QJsonArray{1, 2}},
        {"mixed", QJsonArray{m_roots[0], 3}},
        {"a string", QJsonValue(m_roots[0])},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_defaults->setValue(QStringLiteral("roots"), c.stored);
        // Each case needs a new store, made after its value is stored, because the stored roots
        // are read when the store is made.
        LibraryStore &store = makeStore();
        EXPECT_EQ(store.roots(), defaultRoots());
        EXPECT_FALSE(store.roots().isEmpty());
        // Not written back until the roots are saved.
        const std::optional<QJsonValue> stored = m_defaults->value(QStringLiteral("roots"));
        // A key that is absent may read back as no value at all; turning that into Undefined lets
        // the "absent" case be compared like the others.
        EXPECT_EQ(stored.value_or(QJsonValue(QJsonValue::Undefined)), c.stored);
    }
}

TEST_F(StoreTest, SettingRootsStoresThemAndRefreshesButTellsOnlyOnChange)
{
    m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    m_home.createFile(QStringLiteral("Downloads/b.txt"), "b");
    LibraryStore &store = makeStore();
    QSignalSpy rootsChanged(&store, &LibraryStore::rootsChanged);
    QSignalSpy finished(&store, &LibraryStore::scanFinished);

    // These are the roots the store already has, so no change is announced, yet they are still
    // written to the defaults and a scan still runs.
    store.setRoots(m_roots);
    EXPECT_EQ(rootsChanged.count(), 0);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(m_defaults->stringListValue(QStringLiteral("roots")), m_roots);

    store.setRoots({m_roots[1]});
    // Checked without running the event loop: the change is announced before setRoots() returns,
    // while the scan it starts finishes later.
    EXPECT_EQ(rootsChanged.count(), 1);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    EXPECT_EQ(m_defaults->stringListValue(QStringLiteral("roots")), QStringList{m_roots[1]});
    EXPECT_EQ(snapshotNames(), QStringList{"b.txt"});
    // The dropped root leaves the counts altogether and does not stay behind with a 0.
    EXPECT_EQ(store.rootCounts(), (QHash<QString, int>{{m_roots[1], 1}}));
}

// Roots are tried in the order given and the first match takes the record, so the counts never add
// up to more than the number of records. A root that gets none has no entry in the result.
TEST(RootCountsTest, EachRecordCountsUnderTheFirstRootThatHoldsIt)
{
    const QList<FileItem> items{record("/h/Docs/a"),      record("/h/Docs/Projects/b"), record("/h/Documents/c"),
                                record("/h/Docs/Projects/d"), record("/elsewhere/e"),   record("/h/Docs")};
    // With "/h/Docs" first, it takes a, b and d, which makes 3, and the nested root gets no entry.
    // With "/h/Docs/Projects" first, that one takes b and d, leaving 1. The record "/h/Docs" is
    // not counted under the root of the same path, only under "/". A match must end at a path
    // separator, so "/h/Doc" holds nothing, and the keys of the result are the cleaned paths.
    const struct
    {
        const char *name;
        QStringList roots;
        QHash<QString, int> counts;
    } cases[] = {
        {"nested after its parent", {"/h/Docs", "/h/Docs/Projects"}, {{"/h/Docs", 3}}},
        {"nested before its parent", {"/h/Docs/Projects", "/h/Docs"}, {{"/h/Docs/Projects", 2}, {"/h/Docs", 1}}},
        {"a name that begins another", {"/h/Doc", "/h/Documents"}, {{"/h/Documents", 1}}},
        {"unclean spelling", {"/h/Docs/./Projects/", "/h//Documents"}, {{"/h/Docs/Projects", 2}, {"/h/Documents", 1}}},
        {"the same root twice", {"/h/Documents", "/h/Documents"}, {{"/h/Documents", 1}}},
        {"the file system root", {"/"}, {{"/", 6}}},
        {"no roots", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countItemsPerRoot(items, c.roots), c.counts);
    }
}

TEST_F(StoreTest, CardsOfAnOlderSnapshotNeverReplaceThoseOfANewerOne)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    m_home.createFile(QStringLiteral("Documents/b.txt"), "b");
    // The held job and the newer one run side by side, also on one core,
    // where the pool has a single thread.
    QThreadPool &pool = backgroundPool();
    // The pool outlives this test, so its limit is put back by a guard, which also runs when a
    // failed ASSERT returns early.
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(std::max(2, threads));
    const auto restore = qScopeGuard([&] { pool.setMaxThreadCount(threads); });
    // Shared with the jobs, which may start after a failed check ended the
    // test.
    struct Held
    {
        QSemaphore gate;
        std::atomic<int> builds{0};
    };
    const auto held = std::make_shared<Held>();
    // A failed check must not leave the held job waiting for ever.
    const auto open = qScopeGuard([&] { held->gate.release(); });
    LibraryStore &store = makeStore([held](LibraryStore::Services &services) {
        services.buildCards = [held](const QList<FileItem> &items, const QDateTime &) {
            // Counted before the job can block, so the held build is included; the check at the
            // end subtracts it again.
            ++held->builds;
            // The older snapshot's job (two files) is held back until the
            // newer one is done, whichever of them a thread takes first.
            if (items.size() == 2)
                held->gate.acquire();
            return QList<CleanupCard>{CleanupCard{"empty", "Empty", "", "doc", Qt::gray, items}};
        };
    });
    QSignalSpy cards(&store, &LibraryStore::cleanupCardsChanged);
    // Returns although the card job is still held: a scan finishes without waiting for its cards.
    ASSERT_TRUE(refreshAndWait());
    // Takes one of the two files out of the snapshot, so the next build gets a single item and
    // passes the gate.
    store.moveToTrash({a});
    // The newer snapshot's cards (a rescan the move set off may bring more
    // of the same) show while the first job is still held.
    ASSERT_TRUE(waitFor([&] { return cards.count() >= 1; }));
    ASSERT_EQ(store.cleanupCards().size(), 1);
    EXPECT_EQ(store.cleanupCards().first().items.size(), 1);

    held->gate.release();
    // An idle pool means that the held job has returned as well. Its result may still be queued
    // for this thread, so the posted events are delivered next; without that, the checks below
    // could pass before the late cards arrive.
    ASSERT_TRUE(waitFor([&] { return backgroundPool().activeThreadCount() == 0; }));
    QCoreApplication::sendPostedEvents(); // what the finished builds handed back
    // Every build but the held one was handed on; the held one never was.
    EXPECT_EQ(cards.count(), held->builds.load() - 1);
    EXPECT_EQ(m_cardsChanged, cards.count());
    // The older cards would list two files here.
    EXPECT_EQ(store.cleanupCards().first().items.size(), 1);
}

TEST_F(StoreTest, ReclaimableBytesCountEachFileOnceAcrossCards)
{
    m_home.createFile(QStringLiteral("Documents/a.bin"), QByteArray(10'000, 'a'));
    m_home.createFile(QStringLiteral("Documents/b.bin"), QByteArray(30'000, 'b'));
    LibraryStore &store = makeStore([](LibraryStore::Services &services) {
        services.buildCards = [](const QList<FileItem> &items, const QDateTime &) {
            // Every file on the first card, the first file again on the second.
            return QList<CleanupCard>{CleanupCard{"forgotten", "", "", "", Qt::blue, items},
                                      CleanupCard{"empty", "", "", "", Qt::gray, {items.first()}}};
        };
    });
    QSignalSpy cards(&store, &LibraryStore::cleanupCardsChanged);
    ASSERT_TRUE(refreshAndWait());
    ASSERT_TRUE(waitFor([&] { return cards.count() == 1; }));
    // The expected total is added up from the records themselves, so the test does not depend on
    // how a record measures its file.
    qint64 sizes = 0;
    for (const FileItem &item : store.snapshot().items())
        sizes += item.size();
    // Guards the next check, which would also pass if all sizes were 0.
    EXPECT_GT(sizes, 0);
    // One file is on both cards; adding up card by card would exceed this sum by that file's size.
    EXPECT_EQ(store.reclaimableBytes(), sizes);
}

TEST_F(StoreTest, CollectionsFollowEachInstalledSnapshot)
{
    const QString invoice = m_home.createFile(QStringLiteral("Documents/invoice receipt 42.pdf"), "%PDF");
    m_home.createFile(QStringLiteral("Documents/holiday.txt"), "a");
    LibraryStore &store = makeStore();
    QSignalSpy collections(&store, &LibraryStore::collectionsChanged);
    ASSERT_TRUE(refreshAndWait());
    // Collections have a signal of their own and may arrive after the scan has finished, so they
    // are awaited separately.
    ASSERT_TRUE(waitFor([&] { return collections.count() == 1; }));
    ASSERT_EQ(store.collections().count(SmartCollection::receipts), 1u);
    EXPECT_EQ(store.collections().at(SmartCollection::receipts).first().path(), invoice);

    // A burst of requests with nothing new classifies to the same result,
    // which tells nobody.
    for (int i = 0; i < 5; ++i)
        store.refreshCollections();
    // A missing signal can only be observed by giving the requests time to finish.
    settle(200);
    EXPECT_EQ(collections.count(), 1);

    store.moveToTrash({invoice});
    ASSERT_TRUE(waitFor([&] { return collections.count() == 2; }));
    // A collection that loses its last file disappears from the map; it does not remain as an
    // empty list.
    EXPECT_EQ(store.collections().count(SmartCollection::receipts), 0u);
}

} // namespace
