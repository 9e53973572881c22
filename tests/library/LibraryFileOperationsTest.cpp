/*
 * Runs a LibraryStore against files the tests create under m_home and checks both ends of each
 * change: the file on disk and the snapshot the store shows afterwards. A test creates its files,
 * makes the store and completes one scan before it attaches signal spies, so the spies count from
 * the change under test. Moves to the trash and tag edits are then requested, and the test waits
 * for the snapshot that reflects them. One test replaces the scan service to hold a scan open
 * while changes happen, and the last covers copying texts and files.
 */
#include "StoreFixture.h"

#include "Vantrello/platform/ExtendedAttributes.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>

namespace {

// Adds the disk side to StoreFixture: trashFolder, trashedNames and rawTags look at the file
// system directly, while tagsOf reads what the store currently shows. Comparing the two tells a
// change that was written from one that was merely displayed.
class FileOperationsTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_home.createFile(QStringLiteral("probe"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a file system without
        // user attributes is reported here with its path instead of as puzzling tag mismatches
        // later.
        ASSERT_TRUE(m_home.setXattr(QStringLiteral("probe"), "user.probe", "1"))
            << "user extended attributes are not supported under " << m_home.path().toStdString();
    }

    QString trashFolder() const { return m_home.filePath(QStringLiteral(".local/share/Trash/files")); }

    QStringList trashedNames() const
    {
        // Sorted by name, so expected lists do not depend on the order the directory yields. A
        // trash folder that does not exist yet gives an empty list.
        return QDir(trashFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QByteArray rawTags(const QString &path)
    {
        // Reads the same attribute that setXattr writes as "user.xdg.tags"; the prefix is left off
        // here. An absent attribute and an empty one both come back empty, so a test that must
        // tell them apart calls readExtendedAttribute itself.
        return readExtendedAttribute(QFile::encodeName(path), "xdg.tags").value_or(QByteArray());
    }

    // Waits until the next snapshot is installed.
    bool waitForSnapshot(QSignalSpy &spy, int count)
    {
        // The count is the total since the spy was made, not since the last wait. A test that
        // reuses a spy has to add to the count it already holds.
        return waitFor([&] { return spy.count() >= count; });
    }

    QStringList tagsOf(const QString &name) const
    {
        const std::optional<FileItem> item = itemNamed(name);
        // The placeholder keeps a file missing from the library distinct from one that is there
        // with no tags, which gives an empty list.
        return item ? item->tags() : QStringList{"<not in the library>"};
    }
};

TEST_F(FileOperationsTest, TrashedFilesLeaveTheLibraryAndStayGoneAfterTheNextScan)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Downloads/b.txt"), "b");
    m_home.createFile(QStringLiteral("Downloads/c.txt"), "c");
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());
    const std::optional<QDateTime> scanned = store.lastScan();
    QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);
    QSignalSpy trashed(&store, &LibraryStore::filesTrashed);
    QSignalSpy finished(&store, &LibraryStore::scanFinished);

    store.moveToTrash({a, b});
    // Checked without waiting: the files are gone and filesTrashed has been emitted by the time
    // moveToTrash returns. The new snapshot is the part that arrives later.
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(trashedNames(), (QStringList{"a.txt", "b.txt"}));
    ASSERT_EQ(trashed.count(), 1);
    EXPECT_EQ(trashed.first().first().value<QSet<QString>>(), (QSet<QString>{a, b}));
    EXPECT_TRUE(store.lastError().isNull());

    ASSERT_TRUE(waitForSnapshot(snapshots, 1));
    EXPECT_EQ(snapshotNames(), QStringList{"c.txt"});
    // The comparison is exact, so a root that lost its last file must have no entry at all, not an
    // entry of 0.
    EXPECT_EQ(store.rootCounts(), (QHash<QString, int>{{m_roots[1], 1}}));
    // No scan ran, and the scan's follow-ups did not run again.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(store.lastScan(), scanned);
    EXPECT_EQ(m_autoSorted.size(), 1);

    // A real scan reads the disk again; a.txt and b.txt would return here if they had been dropped
    // from the snapshot alone.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(snapshotNames(), QStringList{"c.txt"});
}

TEST_F(FileOperationsTest, FailedMovesAreCountedInTheErrorAndTheRestStillLeave)
{
    // The two cases cover the plural and singular wording, and a call in which nothing moves
    // against one in which part does.
    const struct
    {
        const char *name;
        QStringList present; // files that exist, in Documents
        QStringList missing; // paths in Documents that do not exist
        const char *error;
        QStringList left;
    } cases[] = {
        {"all three fail", {}, {"x", "y", "z"}, "Couldn't move 3 items to the Trash.", {"keep.txt"}},
        {"one of two fails", {"a.txt"}, {"x"}, "Couldn't move 1 item to the Trash.", {"keep.txt"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList paths;
        for (const QString &name : c.present)
            paths.append(m_home.createFile(QStringLiteral("Documents/") + name, "x"));
        // Builds the path without creating a file, which is what makes the move fail.
        for (const QString &name : c.missing)
            paths.append(m_home.filePath(QStringLiteral("Documents/") + name));
        m_home.createFile(QStringLiteral("Documents/keep.txt"), "k");
        LibraryStore &store = makeStore();
        ASSERT_TRUE(refreshAndWait());
        QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);
        QSignalSpy errors(&store, &LibraryStore::lastErrorChanged);
        QSignalSpy trashed(&store, &LibraryStore::filesTrashed);

        store.moveToTrash(paths);
        EXPECT_EQ(store.lastError(), QString::fromUtf8(c.error));
        // One change of the error per call, however many files failed: three failures still give
        // one signal.
        EXPECT_EQ(errors.count(), 1);
        // When nothing moved there is no signal to wait for, so the test lets some time pass
        // before it concludes that none came.
        if (c.present.isEmpty()) {
            settle(200);
            EXPECT_EQ(snapshots.count(), 0);
            EXPECT_EQ(trashed.count(), 0);
        } else {
            ASSERT_TRUE(waitForSnapshot(snapshots, 1));
            EXPECT_EQ(trashed.count(), 1);
        }
        EXPECT_EQ(snapshotNames(), c.left);

        // Clearing the error is the alert's part.
        store.setLastError(QString());
        EXPECT_TRUE(store.lastError().isNull());
    }
}

TEST_F(FileOperationsTest, TrashingAFileOutsideTheLibraryInstallsTheSameItemsAgain)
{
    m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString outside = m_home.createFile(QStringLiteral("Elsewhere/o.txt"), "o");
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());
    const QList<FileItem> before = store.snapshot().items();
    QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);
    QSignalSpy cards(&store, &LibraryStore::cleanupCardsChanged);
    // Lets the card update that follows the first scan arrive before anything is trashed.
    // Otherwise it could be mistaken for the second update expected at the end.
    ASSERT_TRUE(waitFor([&] { return m_cardsChanged == 1; }));

    store.moveToTrash({outside});
    EXPECT_FALSE(QFile::exists(outside));
    ASSERT_TRUE(waitForSnapshot(snapshots, 1));
    EXPECT_EQ(store.snapshot().items(), before);
    EXPECT_TRUE(waitFor([&] { return m_cardsChanged == 2; }));
}

TEST_F(FileOperationsTest, TogglingATagAddsItWhereMissingAndRemovesItWhenAllHaveIt)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Documents/b.txt"), "b");
    // Spelled with a space, which a rewrite would not keep: shows whether
    // the file was written.
    ASSERT_TRUE(m_home.setXattr(QStringLiteral("Documents/a.txt"), "user.xdg.tags", "Red, Work"));
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());
    ASSERT_EQ(tagsOf("a.txt"), (QStringList{"Red", "Work"}));
    QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);

    // a has Work and b does not, so the toggle adds. Only b is written: a keeps its space after
    // the comma, which a rewrite would have removed.
    store.toggleTag(QStringLiteral("Work"), {a, b});
    ASSERT_TRUE(waitForSnapshot(snapshots, 1));
    EXPECT_EQ(rawTags(a), QByteArray("Red, Work"));
    EXPECT_EQ(rawTags(b), QByteArray("Work"));
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Work"});
    ASSERT_EQ(store.snapshot().tagGroups().size(), 2);

    // Now every file has it, one of them twice: every occurrence goes.
    ASSERT_TRUE(m_home.setXattr(QStringLiteral("Documents/b.txt"), "user.xdg.tags", "Work,Blue,Work"));
    ASSERT_TRUE(refreshAndWait());
    // The refresh may have installed snapshots of its own, so the wait below counts from here
    // rather than from 1.
    const int installed = snapshots.count();
    store.toggleTag(QStringLiteral("Work"), {b, a});
    ASSERT_TRUE(waitForSnapshot(snapshots, installed + 1));
    EXPECT_EQ(tagsOf("a.txt"), QStringList{"Red"});
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Blue"});
    // "Work,Blue,Work" loses both its first and last entry and leaves "Blue".
    EXPECT_EQ(rawTags(b), QByteArray("Blue"));

    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(tagsOf("a.txt"), QStringList{"Red"});
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Blue"});
}

TEST_F(FileOperationsTest, TagChangesThatWriteNothingInstallNothing)
{
    const QString plain = m_home.createFile(QStringLiteral("Documents/plain.txt"), "p");
    const QString outside = m_home.createFile(QStringLiteral("Elsewhere/o.txt"), "o");
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());
    QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);

    store.toggleTag(QStringLiteral("Red"), {outside});
    store.toggleTag(QStringLiteral("Red"), {});
    store.clearTags({plain, outside});
    // A name that could not be read back as it is written.
    store.toggleTag(QStringLiteral("Red,Blue"), {plain});
    // A comma separates tags, so "Red,Blue" would be read back as two tags. Space around a tag is
    // dropped on reading, as "Red, Work" gives Red and Work, so " Red" would come back as "Red".
    store.toggleTag(QStringLiteral(" Red"), {plain});
    settle(200);
    EXPECT_EQ(snapshots.count(), 0);
    EXPECT_TRUE(rawTags(outside).isEmpty());
    EXPECT_TRUE(rawTags(plain).isEmpty());
}

TEST_F(FileOperationsTest, ClearingTagsEmptiesThemAndAFailedWriteKeepsTheOldTags)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Documents/b.txt"), "b");
    ASSERT_TRUE(m_home.setXattr(QStringLiteral("Documents/a.txt"), "user.xdg.tags", "Red"));
    ASSERT_TRUE(m_home.setXattr(QStringLiteral("Documents/b.txt"), "user.xdg.tags", "Blue"));
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());
    QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);

    // b vanished behind the library's back: its write fails.
    ASSERT_TRUE(QFile::remove(b));
    store.clearTags({a, b});
    ASSERT_TRUE(waitForSnapshot(snapshots, 1));
    EXPECT_EQ(tagsOf("a.txt"), QStringList());
    // The failed write leaves b's item as it was. It stays listed with Blue although the file is
    // gone, because no scan has run since.
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Blue"});
    // Clearing removes the attribute altogether. rawTags would not show the difference from an
    // attribute left empty.
    EXPECT_FALSE(readExtendedAttribute(QFile::encodeName(a), "xdg.tags").has_value());
    EXPECT_TRUE(store.snapshot().tagGroups().size() == 1 && store.snapshot().tagGroups().first().name == "Blue");
}

TEST_F(FileOperationsTest, ASecondChangeRightAfterAFirstStartsFromTheFirst)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Documents/b.txt"), "b");
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());
    QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);

    // Without waiting for the library to show the first toggle.
    store.toggleTag(QStringLiteral("Red"), {a});
    // This has to see Red on a although no snapshot shows it yet. Starting from the displayed
    // state, it would add Red again and a would end with Red and Green instead of Green alone.
    store.toggleTag(QStringLiteral("Red"), {a});
    store.toggleTag(QStringLiteral("Green"), {a, b});
    store.moveToTrash({b});
    // How many snapshots four quick changes produce is left open, so the test waits for the thread
    // pool to become idle and for at least one snapshot.
    ASSERT_TRUE(waitFor([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0 && snapshots.count() >= 1; }));
    settle(100);
    EXPECT_EQ(rawTags(a), QByteArray("Green"));
    EXPECT_EQ(snapshotNames(), QStringList{"a.txt"});
    EXPECT_EQ(tagsOf("a.txt"), QStringList{"Green"});
}

TEST_F(FileOperationsTest, ChangesDuringAScanAreNotUndoneByIt)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Documents/b.txt"), "b");
    m_home.createFile(QStringLiteral("Documents/c.txt"), "c");
    // Starts with no permits, so a scan that reaches acquire() blocks until the test calls
    // release(). The scan runs off the test's thread, hence the atomics beside it.
    QSemaphore gate;
    std::atomic<int> scans{0};
    std::atomic<bool> holdNext{false};
    LibraryStore &store = makeStore([&](LibraryStore::Services &services) {
        services.scan = [&](const QStringList &roots) {
            // The scan has read every file before the changes below.
            ScanResult result = scanRoots(roots);
            // Raised after scanRoots returns, so a count of 2 tells the test that the held scan
            // has finished reading and knows nothing of the changes to come.
            ++scans;
            // The exchange resets the flag as it reads it: one scan is held, and the follow-up
            // scan passes straight through.
            if (holdNext.exchange(false))
                gate.acquire();
            return result;
        };
    });
    ASSERT_TRUE(refreshAndWait());
    QSignalSpy finished(&store, &LibraryStore::scanFinished);
    QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);

    holdNext = true;
    store.refresh();
    ASSERT_TRUE(waitFor([&] { return scans.load() == 2; }));
    store.moveToTrash({a});
    store.toggleTag(QStringLiteral("Red"), {b});
    ASSERT_TRUE(waitForSnapshot(snapshots, 1));
    EXPECT_EQ(snapshotNames(), (QStringList{"b.txt", "c.txt"}));
    gate.release();

    // What the held scan found is installed with the changes laid over it,
    // and one more scan follows.
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    // The held result still lists a.txt and has b.txt without Red. Installed as it came, it would
    // bring a.txt back and lose the tag.
    EXPECT_EQ(snapshotNames(), (QStringList{"b.txt", "c.txt"}));
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Red"});
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    // The first scan, the held one and the single follow-up. The pause at the end shows that the
    // follow-up does not trigger another.
    EXPECT_EQ(scans.load(), 3);
    EXPECT_EQ(snapshotNames(), (QStringList{"b.txt", "c.txt"}));
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Red"});
    settle();
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(FileOperationsTest, CopiedTextJoinsTheTextsOfTheFilesInOrder)
{
    const QString first = m_home.createFile(QStringLiteral("Documents/first.txt"), "first text");
    const QString empty = m_home.createFile(QStringLiteral("Documents/empty.txt"), "");
    const QString third = m_home.createFile(QStringLiteral("Documents/third.md"), "third text");
    const QString outside = m_home.createFile(QStringLiteral("Elsewhere/o.txt"), "outside");
    LibraryStore &store = makeStore();
    ASSERT_TRUE(refreshAndWait());

    // A file with no text adds no separator, so the empty one in the middle leaves one blank line,
    // not two. A file outside the library is skipped even though it has text, and the order is
    // that of the paths given. With nothing to join, one empty text is still delivered.
    const struct
    {
        const char *name;
        QStringList paths;
        QString text;
    } cases[] = {
        {"second without text", {first, empty, third}, "first text\n\nthird text"},
        {"order of the paths", {third, outside, first}, "third text\n\nfirst text"},
        {"no text at all", {empty, outside}, ""},
        {"nothing", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied each round so that a size of 1 means the text of this case has arrived.
        m_copiedTexts.clear();
        store.copyText(c.paths);
        ASSERT_TRUE(waitFor([&] { return m_copiedTexts.size() == 1; }));
        EXPECT_EQ(m_copiedTexts.first(), c.text);
    }

    store.copyFiles({third, outside});
    // Unlike copyText, copyFiles passes on the path outside the library, and the result is there
    // without waiting.
    EXPECT_EQ(m_copiedFiles, (QList<QStringList>{{third, outside}}));
}

} // namespace
