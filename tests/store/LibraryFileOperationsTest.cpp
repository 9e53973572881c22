/*
 * Tests what LibraryStore does to real files in a temporary home: moving them to the Trash,
 * changing tags, copying text, and clearing duplicates. A test creates files, builds the store
 * with makeStore, scans with refreshAndWait and then acts, so the store works from a snapshot that
 * the disk may since have left behind. Results come back asynchronously, hence the signal spies
 * and waitFor. The duplicate tests also collect file contents before and after a move, and require
 * that no content vanishes from the roots.
 */
#include "StoreFixture.h"
#include "Vantrello/platform/Background.h"

#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/platform/ExtendedAttributes.h"
#include "Vantrello/platform/OperationsUnderWay.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Adds views of the disk itself, the Trash folder and the raw tag attribute, beside the library's
// own view. Tests compare the two, since a change can reach one and not the other.
class FileOperationsTest : public StoreFixture
{
protected:
    // Tags are stored in user extended attributes, which not every file system supports. The probe
    // fails here with a clear message, and a fatal failure in SetUp keeps the test body from
    // running.
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_home.createFile(QStringLiteral("probe"));
        ASSERT_TRUE(m_home.setXattr(QStringLiteral("probe"), "user.probe", "1"))
            << "user extended attributes are not supported under " << m_home.path().toStdString();
    }

    QString trashFolder() const { return m_home.filePath(QStringLiteral(".local/share/Trash/files")); }

    // Names of the files directly in the Trash, sorted so that the order of the moves does not
    // matter. Folders and hidden entries are not listed.
    QStringList trashedNames() const
    {
        return QDir(trashFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Reads the attribute from the disk, past the library. The name is given here without the
    // "user." prefix that setXattr needs. A missing attribute and an empty one both come back as
    // empty bytes.
    static QByteArray rawTags(const QString &path)
    {
        return readExtendedAttribute(QFile::encodeName(path), "xdg.tags").value_or(QByteArray());
    }

    // Waits until the next snapshot is installed.
    bool waitForSnapshot(QSignalSpy &spy, int count)
    {
        // The count is the total since the spy was made, not the number still to come. It is a
        // lower bound, as several snapshots may arrive while waiting.
        return waitFor([&] { return spy.count() >= count; });
    }

    QStringList tagsOf(const QString &name) const
    {
        const std::optional<FileItem> item = itemNamed(name);
        // The marker text keeps a file that is missing from the library from passing as one
        // without tags.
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
    // The spies are made after the first scan, so they count what the move causes and nothing
    // earlier.
    QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);
    QSignalSpy trashed(&store, &LibraryStore::filesTrashed);
    QSignalSpy finished(&store, &LibraryStore::scanFinished);

    ASSERT_TRUE(trashAndWait({a, b}));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(trashedNames(), (QStringList{"a.txt", "b.txt"}));
    ASSERT_EQ(trashed.count(), 1);
    EXPECT_EQ(trashed.first().first().value<QSet<QString>>(), (QSet<QString>{a, b}));
    EXPECT_TRUE(store.lastError().isNull());

    // The move's outcome and the new snapshot arrive separately, so the snapshot needs its own
    // wait.
    ASSERT_TRUE(waitForSnapshot(snapshots, 1));
    EXPECT_EQ(snapshotNames(), QStringList{"c.txt"});
    // A root without files has no entry at all; Documents is not listed with 0.
    EXPECT_EQ(store.rootCounts(), (QHash<QString, int>{{m_roots[1], 1}}));
    // No scan ran, and the scan's follow-ups did not run again.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(store.lastScan(), scanned);
    // The one entry stems from the first scan.
    EXPECT_EQ(m_autoSorted.size(), 1);

    // A fresh scan reads the disk again, which shows that the files are really gone and not merely
    // hidden from the library.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(snapshotNames(), QStringList{"c.txt"});
}

TEST_F(FileOperationsTest, FailedMovesAreCountedInTheErrorAndTheRestStillLeave)
{
    // The two cases choose the branch below: with nothing moved there must be no signal at all,
    // with one file moved there must be a single filesTrashed. They also cover the singular and
    // plural forms of the message.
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
        for (const QString &name : c.missing)
            paths.append(m_home.filePath(QStringLiteral("Documents/") + name));
        m_home.createFile(QStringLiteral("Documents/keep.txt"), "k");
        LibraryStore &store = makeStore();
        ASSERT_TRUE(refreshAndWait());
        QSignalSpy snapshots(&store, &LibraryStore::snapshotChanged);
        QSignalSpy errors(&store, &LibraryStore::lastErrorChanged);
        QSignalSpy trashed(&store, &LibraryStore::filesTrashed);

        const std::optional<TrashOutcome> outcome = trashAndWait(paths);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->stayed.size(), c.missing.size());
        EXPECT_EQ(store.lastError(), QString::fromUtf8(c.error));
        EXPECT_EQ(errors.count(), 1);
        // That a signal does not come cannot be waited for. The background work is therefore
        // drained first, and the results it posted are delivered, before the counts are checked.
        if (c.present.isEmpty()) {
            // Whatever the store set off has finished and been delivered.
            waitForBackgroundWork(QDeadlineTimer::Forever);
            QCoreApplication::sendPostedEvents();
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
    // The cards of the first scan may arrive after the scan itself. Waiting for them here ties the
    // second change, checked at the end, to the move.
    ASSERT_TRUE(waitFor([&] { return m_cardsChanged == 1; }));

    ASSERT_TRUE(trashAndWait({outside}));
    EXPECT_FALSE(QFile::exists(outside));
    ASSERT_TRUE(waitForSnapshot(snapshots, 1));
    // The items are equal although a new snapshot was installed; the store does not skip the
    // installation when the moved file was not in the library.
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

    // One of the two files lacks the tag, so the toggle adds. Only b.txt is written; the space
    // kept in "Red, Work" shows that a.txt was left alone.
    store.toggleTag(QStringLiteral("Work"), {a, b});
    ASSERT_TRUE(waitForSnapshot(snapshots, 1));
    EXPECT_EQ(rawTags(a), QByteArray("Red, Work"));
    EXPECT_EQ(rawTags(b), QByteArray("Work"));
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Work"});
    ASSERT_EQ(store.snapshot().tagGroups().size(), 2);

    // Now every file has it, one of them twice: every occurrence goes.
    ASSERT_TRUE(m_home.setXattr(QStringLiteral("Documents/b.txt"), "user.xdg.tags", "Work,Blue,Work"));
    // The attribute was changed behind the store's back, so the library must scan before it can
    // know that both files have the tag.
    ASSERT_TRUE(refreshAndWait());
    // The scan itself installs snapshots, so the starting count is taken after it.
    const int installed = snapshots.count();
    // Both files have Work, so the toggle removes it. "Work,Blue,Work" becomes "Blue".
    store.toggleTag(QStringLiteral("Work"), {b, a});
    ASSERT_TRUE(waitForSnapshot(snapshots, installed + 1));
    EXPECT_EQ(tagsOf("a.txt"), QStringList{"Red"});
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Blue"});
    EXPECT_EQ(rawTags(b), QByteArray("Blue"));

    // Reading the tags from the disk again shows that the library and the files agree.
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

    // Three ways to have nothing to do: a file outside the library, an empty list, and clearing a
    // file that has no tags.
    store.toggleTag(QStringLiteral("Red"), {outside});
    store.toggleTag(QStringLiteral("Red"), {});
    store.clearTags({plain, outside});
    // A name that could not be read back as it is written.
    store.toggleTag(QStringLiteral("Red,Blue"), {plain});
    // Tags are separated by commas and lose the spaces around them when read, so " Red" would come
    // back as "Red", just as "Red,Blue" would come back as two tags.
    store.toggleTag(QStringLiteral(" Red"), {plain});
    // Whatever the store set off has finished and been delivered.
    waitForBackgroundWork(QDeadlineTimer::Forever);
    QCoreApplication::sendPostedEvents();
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
    // One write succeeds and one fails in the same call. The snapshot must take over the success
    // without pretending the failure went through.
    store.clearTags({a, b});
    ASSERT_TRUE(waitForSnapshot(snapshots, 1));
    EXPECT_EQ(tagsOf("a.txt"), QStringList());
    // No scan has run since the file was removed, so the library still lists it, with the tags it
    // had.
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Blue"});
    // Clearing removes the attribute instead of leaving it with an empty value.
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
    // The snapshot may still show a.txt without tags. A toggle that started from it would add Red
    // again; starting from the first toggle's result, it removes Red. The next line then adds
    // Green, so Green alone remains.
    store.toggleTag(QStringLiteral("Red"), {a});
    store.toggleTag(QStringLiteral("Green"), {a, b});
    // The tag change on b.txt may still be under way when the file is moved.
    ASSERT_TRUE(trashAndWait({b}));
    // Every change reaches the library in its own snapshot; wait for the
    // last of them rather than for the first.
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(); // what the finished workers handed back
        // An idle pool means that no worker is left to post a further change. The posted results
        // are delivered before the check, because an idle pool alone does not mean they have been
        // applied.
        return backgroundPool().activeThreadCount() == 0 && snapshots.count() >= 1
            && snapshotNames() == QStringList{"a.txt"} && tagsOf("a.txt") == QStringList{"Green"};
    }));
    EXPECT_EQ(rawTags(a), QByteArray("Green"));
    EXPECT_EQ(snapshotNames(), QStringList{"a.txt"});
    EXPECT_EQ(tagsOf("a.txt"), QStringList{"Green"});
}

TEST_F(FileOperationsTest, ChangesDuringAScanAreNotUndoneByIt)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Documents/b.txt"), "b");
    m_home.createFile(QStringLiteral("Documents/c.txt"), "c");
    // The scan service below captures these three by reference, so no scan may still be running
    // when the test body ends.
    QSemaphore gate;
    std::atomic<int> scans{0};
    std::atomic<bool> holdNext{false};
    LibraryStore &store = makeStore([&](LibraryStore::Services &services) {
        services.scan = [&](const QStringList &roots) {
            // The scan has read every file before the changes below.
            ScanResult result = scanRoots(roots);
            // Counted after the files have been read, so a count of 2 tells the test that the
            // second scan already holds the old state.
            ++scans;
            // exchange takes the flag back as it reads it. Exactly one scan is held, and the one
            // that follows runs freely.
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
    ASSERT_TRUE(trashAndWait({a}));
    store.toggleTag(QStringLiteral("Red"), {b});
    // Both changes must show while the scan is still held; the library does not wait for a scan to
    // end.
    ASSERT_TRUE(waitFor([&] { return snapshotNames() == QStringList{"b.txt", "c.txt"} && tagsOf("b.txt") == QStringList{"Red"}; }));
    gate.release();

    // What the held scan found is installed with the changes laid over it,
    // and one more scan follows.
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    // The held result still contains a.txt and an untagged b.txt. Installed as it was found, it
    // would bring back the one and drop the tag of the other.
    EXPECT_EQ(snapshotNames(), (QStringList{"b.txt", "c.txt"}));
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Red"});
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    // The first refresh, the held scan, and the one that follows because of the changes.
    EXPECT_EQ(scans.load(), 3);
    EXPECT_EQ(snapshotNames(), (QStringList{"b.txt", "c.txt"}));
    EXPECT_EQ(tagsOf("b.txt"), QStringList{"Red"});
    settle();
    // The follow-up scan saw no new changes, so it must not start another.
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

    // A file without text, or outside the library, adds nothing, not even a separator; otherwise
    // the first case would have four line breaks between its texts.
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
        m_copiedTexts.clear();
        store.copyText(c.paths);
        // An empty result is delivered too, so the wait ends for the cases without text.
        ASSERT_TRUE(waitFor([&] { return m_copiedTexts.size() == 1; }));
        EXPECT_EQ(m_copiedTexts.first(), c.text);
    }

    store.copyFiles({third, outside});
    // Checked right after the call, without a wait. The paths are passed on as given, the one
    // outside the library included.
    EXPECT_EQ(m_copiedFiles, (QList<QStringList>{{third, outside}}));
}

// ---- Duplicates: a move to the Trash never costs the last copy ----------

// Every distinct content of the regular files below a folder, read by their
// bytes (names that are not UTF-8 included), links not followed.
void collectContents(int dirFd, QSet<QByteArray> &contents)
{
    // fdopendir takes over its descriptor and closedir closes it. The duplicate leaves dirFd open
    // for the calls below and for the caller, who closes it.
    DIR *dir = ::fdopendir(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // O_NOFOLLOW makes opening a link fail, so links are skipped here. Counting the content
        // behind a link would hide the loss of its target's last real copy.
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The recursion works on descriptors and raw names, so a folder whose name is not UTF-8 is
        // entered like any other.
        if (S_ISDIR(st.st_mode)) {
            collectContents(fd, contents);
        } else if (S_ISREG(st.st_mode)) {
            QFile file;
            // A QFile opened on a descriptor does not close it by default, so the close below is
            // needed and does not happen twice.
            if (file.open(fd, QIODevice::ReadOnly))
                contents.insert(file.readAll());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

QSet<QByteArray> contentsBelow(const QString &folder)
{
    QSet<QByteArray> contents;
    // The folder itself may be a link, which is followed; a root that is a link to another is read
    // this way. A folder that cannot be opened gives an empty set.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        collectContents(fd, contents);
        ::close(fd);
    }
    return contents;
}

// Makes repeatable bytes: the same length and seed give the same content, and so a duplicate.
QByteArray filled(qsizetype length, char seed)
{
    QByteArray bytes(length, Qt::Uninitialized);
    // Since 7 * 256 is a multiple of 256, the pattern would repeat every 256 bytes without the
    // last term. With seed 'a' (97), byte 0 is 97 and byte 256 is 97 + 1792 + 1, which wraps to
    // 98.
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char(seed + i * 7 + i / 251);
    return bytes;
}

// A copy of a folder with its files (links and hard links copied as the
// files they lead to), as a user's copy of a folder is.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        // A link is resolved and its target copied, so the new file has storage of its own. A link
        // to a folder would go to QFile::copy as well and fail, which ends the copying with false.
        const bool copied = entry.isDir() && !entry.isSymLink() ? copyTree(entry.filePath(), target)
                                                                : QFile::copy(entry.canonicalFilePath(), target);
        if (!copied)
            return false;
    }
    return true;
}

// Drives the duplicate search and the move that follows it. The usual order is files, makeStore,
// refreshAndWait, search, contentsNow, trashMarked, expectEveryContentKept; changes that a test
// makes between search and move come before contentsNow, so that their bytes are protected too.
class DuplicateTrashTest : public FileOperationsTest
{
protected:
    QString documents() const { return m_roots.first(); }

    // Changes the fixture's list and the stored setting together, so the helpers look below the
    // same roots as the store. The tests call it before makeStore.
    void useRoots(const QStringList &roots)
    {
        m_roots = roots;
        m_defaults->setValue(QStringLiteral("roots"), QJsonArray::fromStringList(roots));
    }

    // Searches the items of the current snapshot, so a refresh must have come first. Files changed
    // after that are unknown to the results, which several tests rely on.
    void search(DuplicateModel::Mode mode)
    {
        DuplicateModel &dupes = m_store->dupes();
        dupes.setMode(mode);
        dupes.scan(m_store->snapshot().items(), m_store->roots());
        ASSERT_TRUE(waitFor([&] { return !dupes.running(); }));
    }

    // What the duplicates page does with "Move to Trash" in each mode.
    void trashMarked(DuplicateModel::Mode mode)
    {
        DuplicateModel &dupes = m_store->dupes();
        if (mode == DuplicateModel::Mode::folders) {
            const QSet<QString> folders = dupes.markedFolders();
            const std::optional<TrashOutcome> outcome = trashAndWait(folders.values());
            ASSERT_TRUE(outcome);
            // Only the folders that were really moved leave the results; those that stayed remain
            // on show. The refresh then takes their files out of the library.
            dupes.removeTrashedFolders(QSet<QString>(outcome->trashed.cbegin(), outcome->trashed.cend()));
            ASSERT_TRUE(refreshAndWait());
        } else {
            ASSERT_TRUE(trashAndWait(dupes.marked().values()));
        }
    }

    // The members are sorted within a group, since their order in the model is not what the tests
    // check. The groups themselves keep the model's order.
    QList<QStringList> fileGroups() const
    {
        QList<QStringList> names;
        for (const DuplicateGroup &group : m_store->dupes().groups()) {
            QStringList members;
            for (const FileItem &item : group.items)
                members.append(QDir(documents()).relativeFilePath(item.path()));
            members.sort();
            names.append(members);
        }
        return names;
    }

    QStringList relative(const QSet<QString> &paths) const
    {
        QStringList names;
        for (const QString &path : paths)
            names.append(QDir(documents()).relativeFilePath(path));
        names.sort();
        return names;
    }

    // Every content below the roots before is still there outside the Trash.
    void expectEveryContentKept(const QSet<QByteArray> &before)
    {
        // The Trash is not below the roots, so a content that exists only there counts as lost.
        QSet<QByteArray> after;
        for (const QString &root : std::as_const(m_roots))
            after.unite(contentsBelow(root));
        // The message gives the size instead of the bytes, which may run to tens of thousands.
        for (const QByteArray &content : before)
            EXPECT_TRUE(after.contains(content)) << "lost a content of " << content.size() << " bytes";
    }

    // Must be called right before the move. Taken earlier, it would miss what was saved or
    // rewritten since the search.
    QSet<QByteArray> contentsNow() const
    {
        QSet<QByteArray> contents;
        for (const QString &root : m_roots)
            contents.unite(contentsBelow(root));
        return contents;
    }
};

TEST_F(DuplicateTrashTest, ALinkIsNeverACopyOfItsTarget)
{
    // A link whose target path is long fills a block of its own, as much as
    // a small file does.
    const QString target =
        m_home.createFile(QStringLiteral("Documents/") + QString(120, u'x') + QStringLiteral("/small.txt"), "small");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(m_home.filePath(QStringLiteral("Documents/a link.txt"))).constData()), 0);
    // The gradient stays within a colour byte: 63 * 4 = 252 and 47 * 5 = 235.
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, 90));
    const QString photo = m_home.filePath(QStringLiteral("Documents/photo.jpg"));
    ASSERT_EQ(::symlink(QFile::encodeName(photo).constData(),
                        QFile::encodeName(m_home.filePath(QStringLiteral("Documents/older link.jpg"))).constData()), 0);
    // The photo is saved after its link was made, so the link counts as the older of the two. A
    // rule that keeps the oldest would mark the photo itself if links were taken for copies.
    ASSERT_TRUE(image.save(photo));
    makeStore();
    ASSERT_TRUE(refreshAndWait());
    // Makes sure the library lists the link at all; otherwise finding no group would prove
    // nothing.
    ASSERT_TRUE(itemNamed(QStringLiteral("a link.txt")));
    const QSet<QByteArray> before = contentsNow();

    for (DuplicateModel::Mode mode : {DuplicateModel::Mode::exact, DuplicateModel::Mode::similar}) {
        SCOPED_TRACE(qPrintable(duplicateModeString(mode)));
        search(mode);
        EXPECT_TRUE(m_store->dupes().groups().isEmpty()) << fileGroups().size();
        EXPECT_TRUE(m_store->dupes().marked().isEmpty());
        // Nothing is marked, so this also runs a move of an empty list, which must still report an
        // outcome.
        trashMarked(mode);
    }
    expectEveryContentKept(before);
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(DuplicateTrashTest, OneFileSeenTwiceIsOneFile)
{
    // Hard links, and a second root that is a link to the first: the same
    // files under other paths, which moving to the Trash would not free.
    const QString mirror = m_home.filePath(QStringLiteral("Mirror"));
    // Through this link, each file in Documents has a second path below another root, with the
    // same storage behind both.
    ASSERT_EQ(::symlink(QFile::encodeName(documents()).constData(), QFile::encodeName(mirror).constData()), 0);
    useRoots({documents(), mirror});
    const QString report = m_home.createFile(QStringLiteral("Documents/report.pdf"), filled(5000, 'r'));
    const QString hardLink = m_home.filePath(QStringLiteral("Documents/report hard link.pdf"));
    // A hard link shares its storage with the first name, so trashing one of the two names would
    // free no space.
    ASSERT_EQ(::link(QFile::encodeName(report).constData(), QFile::encodeName(hardLink).constData()), 0);
    // Two large files give the folder search something to compare between Project and its mirror
    // image.
    m_home.createFile(QStringLiteral("Documents/Project/a.bin"), filled(60000, 'a'));
    m_home.createFile(QStringLiteral("Documents/Project/b.bin"), filled(50000, 'b'));
    makeStore();
    ASSERT_TRUE(refreshAndWait());
    // Without this, a store that skipped linked roots would pass the test without ever meeting the
    // second paths.
    ASSERT_TRUE(std::any_of(m_store->snapshot().items().cbegin(), m_store->snapshot().items().cend(),
                            [&](const FileItem &item) { return item.path().startsWith(mirror + u'/'); }))
        << "the mirror root is scanned";
    const QSet<QByteArray> before = contentsNow();

    // Exact mode meets the hard link and the mirrored files; folder mode meets Project under its
    // two paths.
    for (DuplicateModel::Mode mode : {DuplicateModel::Mode::exact, DuplicateModel::Mode::folders}) {
        SCOPED_TRACE(qPrintable(duplicateModeString(mode)));
        search(mode);
        EXPECT_TRUE(m_store->dupes().groups().isEmpty()) << fileGroups().size();
        EXPECT_TRUE(m_store->dupes().folderGroups().isEmpty());
        EXPECT_TRUE(m_store->dupes().marked().isEmpty());
        EXPECT_TRUE(m_store->dupes().markedFolders().isEmpty());
        trashMarked(mode);
    }
    expectEveryContentKept(before);
    EXPECT_TRUE(trashedNames().isEmpty());
}

TEST_F(DuplicateTrashTest, AFolderHoldingAnInnerKeeperIsNotMarked)
{
    // Four inner folders get the same two files. That makes one group of the four inner folders
    // and another of the two outer ones, each overlapping the other.
    for (const char *outer : {"Proj 2", "Projectxyz"}) {
        for (const char *inner : {"a", "b"}) {
            const QString folder = QStringLiteral("Documents/%1/%2/").arg(QLatin1String(outer), QLatin1String(inner));
            m_home.createFile(folder + QStringLiteral("x.bin"), filled(60000, 'x'));
            m_home.createFile(folder + QStringLiteral("y.bin"), filled(50000, 'y'));
        }
    }
    makeStore();
    ASSERT_TRUE(refreshAndWait());
    const QSet<QByteArray> before = contentsNow();

    search(DuplicateModel::Mode::folders);
    const QList<FolderGroup> &groups = m_store->dupes().folderGroups();
    ASSERT_EQ(groups.size(), 2);
    QStringList keepers;
    for (const FolderGroup &group : groups)
        keepers.append(QDir(documents()).relativeFilePath(group.keep));
    keepers.sort();
    // The inner keeper lies in one outer folder while the outer keeper is the other. Taking the
    // marks of each group on its own would trash "Proj 2" and, with it, the inner keeper.
    EXPECT_EQ(keepers, (QStringList{"Proj 2/a", "Projectxyz"}));
    // "Proj 2" is the outer group's copy, but it holds the inner keeper.
    EXPECT_EQ(relative(m_store->dupes().markedFolders()), (QStringList{"Proj 2/b", "Projectxyz/a", "Projectxyz/b"}));
    EXPECT_EQ(m_store->dupes().groupsLeftWithoutCopy(), 0);

    // Choosing the suggestions again must arrive at the marks the search set by itself.
    m_store->dupes().selectSuggested();
    EXPECT_EQ(relative(m_store->dupes().markedFolders()), (QStringList{"Proj 2/b", "Projectxyz/a", "Projectxyz/b"}));

    trashMarked(DuplicateModel::Mode::folders);
    EXPECT_TRUE(m_store->lastError().isEmpty()) << m_store->lastError().toStdString();
    // Of four copies this one is left. Projectxyz stays as a folder, but both folders inside it
    // were marked and moved.
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/Proj 2/a/x.bin"))));
    expectEveryContentKept(before);
}

// Rewrites the file in place with bytes of the same length; with
// `timesPutBack` its access and modification times are then set back to
// what they were, to the nanosecond, as `cp -p` or `touch -r` leave them.
void rewriteSameLength(const QString &path, bool timesPutBack)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat before;
    ASSERT_EQ(::stat(encoded.constData(), &before), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Upper case changes the bytes and not their number: "quarterly figures" and "QUARTERLY
    // FIGURES" are both 17 bytes.
    const QByteArray bytes = file.readAll().toUpper();
    // Reading left the position at the end; without the seek the new bytes would be appended.
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    // Closed before the times are set, because a later flush would give the file a new
    // modification time.
    file.close();
    if (timesPutBack) {
        // utimensat expects the access time first and the modification time second.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, encoded.constData(), times, 0), 0);
        struct stat after;
        ASSERT_EQ(::stat(encoded.constData(), &after), 0);
        // Confirms that size and modification time no longer give the change away. What still does
        // is the content, or the status change time, which utimensat cannot set back.
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    } else {
        file.open(QIODevice::ReadWrite);
        // Five seconds ahead, so that the time differs even if the rewrite falls within the same
        // tick of the file system's clock.
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime);
    }
}

TEST_F(DuplicateTrashTest, ADuplicateThatChangedSinceTheSearchStays)
{
    // A changed keeper matters as much as a changed copy: once the keeper differs, the marked file
    // may hold the last of the old content. The last case changes nothing and shows that the move
    // does work.
    const struct
    {
        const char *name;
        const char *changed; // the file changed after the search
        bool timesPutBack;
        QStringList expectedInTrash;
    } cases[] = {
        {"the marked copy", "report copy.txt", false, {}},
        {"the keeper", "report.txt", false, {}},
        {"the marked copy, its times put back", "report copy.txt", true, {}},
        {"the keeper, its times put back", "report.txt", true, {}},
        {"nothing", nullptr, false, {"report copy.txt"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString keeper = m_home.createFile(QStringLiteral("Documents/report.txt"), "quarterly figures");
        const QString copy = m_home.createFile(QStringLiteral("Documents/report copy.txt"), "quarterly figures");
        makeStore();
        ASSERT_TRUE(refreshAndWait());
        search(DuplicateModel::Mode::exact);
        // The names are sorted, and a space comes before a full stop, so the copy is listed first.
        ASSERT_EQ(fileGroups(), (QList<QStringList>{{"report copy.txt", "report.txt"}}));
        ASSERT_EQ(relative(m_store->dupes().marked()), QStringList{"report copy.txt"});
        if (c.changed)
            rewriteSameLength(m_home.filePath(QStringLiteral("Documents/") + QLatin1String(c.changed)), c.timesPutBack);
        // Taken after the rewrite, so both versions must survive: the old text in one file and the
        // upper-case text in the other.
        const QSet<QByteArray> before = contentsNow();

        trashMarked(DuplicateModel::Mode::exact);
        EXPECT_EQ(trashedNames(), c.expectedInTrash);
        if (c.changed) {
            // The refused item is the marked copy in each of these cases, even where the keeper is
            // the file that changed.
            EXPECT_EQ(m_store->lastError(), QStringLiteral("Couldn't move 1 item to the Trash."));
            EXPECT_TRUE(QFile::exists(copy));
            EXPECT_EQ(fileGroups().size(), 1) << "the group stays in the results";
        } else {
            EXPECT_FALSE(QFile::exists(copy));
        }
        expectEveryContentKept(before);
        EXPECT_TRUE(QFile::exists(keeper));

        // The store goes before its files are taken away. The Trash is emptied so that the next
        // case sees only its own files there.
        m_store.reset();
        QDir(trashFolder()).removeRecursively();
        QFile::remove(keeper);
        QFile::remove(copy);
    }
}

TEST_F(DuplicateTrashTest, TheUsersOwnChoiceToTrashEveryCopyIsCarriedOut)
{
    // The confirmation said so; no copy has to stay to answer for the group.
    const QString keeper = m_home.createFile(QStringLiteral("Documents/report.txt"), "quarterly figures");
    m_home.createFile(QStringLiteral("Documents/report copy.txt"), "quarterly figures");
    makeStore();
    ASSERT_TRUE(refreshAndWait());
    search(DuplicateModel::Mode::exact);
    // The search marked the copy; marking the keeper as well leaves the group without a file to
    // stay.
    m_store->dupes().setFileMarked(keeper, true);
    // The model reports the group, and the move below is still carried out. The content is lost on
    // purpose, so expectEveryContentKept is not called here.
    EXPECT_EQ(m_store->dupes().groupsLeftWithoutCopy(), 1);

    trashMarked(DuplicateModel::Mode::exact);
    EXPECT_EQ(trashedNames(), (QStringList{"report copy.txt", "report.txt"}));
    EXPECT_TRUE(m_store->lastError().isEmpty()) << m_store->lastError().toStdString();
    EXPECT_TRUE(m_store->dupes().groups().isEmpty());
}

TEST_F(DuplicateTrashTest, AnythingSavedIntoAMarkedFolderStopsItsMove)
{
    // The folder is listed again completely: hidden entries and links, which
    // the library never lists, would go to the Trash with it just the same.
    const struct
    {
        const char *name;
        const char *added; // below "Album 2", after the search
        bool link;
    } cases[] = {
        {"a file", "only here.txt", false},
        {"a hidden file", ".env", false},
        {"a file in a hidden folder", ".git/config", false},
        {"a link", "shortcut", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders get the same two files, so they form one group with "Album 2" as the marked
        // copy.
        for (const char *folder : {"Album", "Album 2"}) {
            m_home.createFile(QStringLiteral("Documents/%1/x.bin").arg(QLatin1String(folder)), filled(60000, 'x'));
            m_home.createFile(QStringLiteral("Documents/%1/y.bin").arg(QLatin1String(folder)), filled(50000, 'y'));
        }
        makeStore();
        ASSERT_TRUE(refreshAndWait());
        search(DuplicateModel::Mode::folders);
        ASSERT_EQ(relative(m_store->dupes().markedFolders()), QStringList{"Album 2"});
        const QString added = m_home.filePath(QStringLiteral("Documents/Album 2/") + QLatin1String(c.added));
        // The link leads to a file that was never created. It has no content to lose, yet it is an
        // entry that the search did not know of.
        if (c.link)
            ASSERT_TRUE(QFile::link(m_home.filePath(QStringLiteral("Elsewhere/secret")), added));
        else
            m_home.createFile(QStringLiteral("Documents/Album 2/") + QLatin1String(c.added), "the only copy");
        const QSet<QByteArray> before = contentsNow();

        trashMarked(DuplicateModel::Mode::folders);
        // Only the start of the message is compared, as more text may follow it.
        EXPECT_TRUE(m_store->lastError().startsWith(QStringLiteral("Couldn't move 1 item to the Trash.")));
        // QFile::exists follows links and is false for one that leads nowhere, so the link is
        // checked as a link.
        EXPECT_TRUE(QFileInfo(added).isSymLink() || QFile::exists(added));
        EXPECT_TRUE(trashedNames().isEmpty());
        expectEveryContentKept(before);

        m_store.reset();
        // Clears the added entries together with both albums. The root itself is then made again
        // for the next store to scan.
        QDir(documents()).removeRecursively();
        QDir().mkpath(documents());
    }
}

TEST_F(DuplicateTrashTest, NamesThatAreNotUtf8NeverFormAPhantomGroup)
{
    const QByteArray folder = QFile::encodeName(documents()) + '/';
    // The first two names are not valid UTF-8 and decode to "caf" with a replacement character,
    // which is what the third name really contains. Three files therefore share one QString path.
    const QByteArray names[] = {"caf\xe9.txt", "caf\xe8.txt", "caf\xef\xbf\xbd.txt"};
    for (const QByteArray &name : names) {
        const QByteArray path = folder + name;
        // Created by raw bytes, because a QString could not carry the first two names. O_EXCL
        // makes sure that each one is a new file.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, "same words", 10), 10);
        ::close(fd);
    }
    makeStore();
    ASSERT_TRUE(refreshAndWait());
    // The three files show up under a single name, not as three entries with the same path. Three
    // such entries, equal in content, would look like a group of duplicates.
    EXPECT_EQ(snapshotNames(), QStringList{QStringLiteral("caf\uFFFD.txt")});
    const QSet<QByteArray> before = contentsNow();

    search(DuplicateModel::Mode::exact);
    EXPECT_TRUE(m_store->dupes().groups().isEmpty()) << fileGroups().size();
    trashMarked(DuplicateModel::Mode::exact);
    expectEveryContentKept(before);
    struct stat st;
    // All three files hold the same words, so the check of contents would pass with just one left.
    // Each name is therefore looked up by its bytes.
    for (const char *name : {"caf\xe9.txt", "caf\xe8.txt", "caf\xef\xbf\xbd.txt"})
        EXPECT_EQ(::lstat((folder + name).constData(), &st), 0) << name;
}

// Random small trees of nested folders, copies of files and of folders
// (siblings too, inside folders that are copied again), links made before
// their targets, hard links, a second root that links into the first, and a
// file changed between the search and the move: whatever the suggestions,
// moving them to the Trash keeps a copy of every content. Seeded, so a
// failure repeats.
TEST_F(DuplicateTrashTest, SuggestedMarksKeepEveryContentOfRandomTrees)
{
    const QString documentsRoot = documents();
    for (quint32 seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        const QString root = m_home.filePath(QStringLiteral("Documents/tree %1").arg(seed));
        const auto encoded = [](const QString &path) { return QFile::encodeName(path); };
        // The root is entry 0, and folders made below join the list. The later picks that start at
        // index 1 rely on this to leave the root out.
        QStringList folders{root};
        const auto pickFolder = [&] { return folders.at(random.bounded(int(folders.size()))); };
        // A new folder may land inside an earlier one, which gives the nesting. In the first pass
        // there is only the root to pick, and mkpath creates it along the way.
        for (int i = 0; i < 5; ++i) {
            const QString folder = pickFolder() + QStringLiteral("/d%1").arg(i);
            QDir().mkpath(folder);
            folders.append(folder);
        }
        QStringList files;
        // Only the paths are chosen here. The files are written further down, after the links to
        // them have been made.
        for (int i = 0; i < 12; ++i)
            files.append(pickFolder() + QStringLiteral("/f%1.bin").arg(i));
        // Links made before their targets count as older; padding the target
        // with "./" makes the link fill a block, as a small file does.
        for (int i = 0; i < 2; ++i) {
            const QString target = files.at(random.bounded(int(files.size())));
            const qsizetype slash = target.lastIndexOf(u'/');
            // Forty times "/." adds 80 characters without changing which file the path leads to.
            const QString padded = target.left(slash) + QString(QStringLiteral("/.")).repeated(40) + target.mid(slash);
            const QString link = pickFolder() + QStringLiteral("/l%1.bin").arg(i);
            ASSERT_EQ(::symlink(encoded(padded).constData(), encoded(link).constData()), 0);
        }
        // Few contents, many files: copies come by themselves. Small ones
        // fill one block; large ones let folders reach the folder finder's
        // threshold.
        for (const QString &path : std::as_const(files)) {
            // Contents 0 and 1 are 100 and 101 bytes long; 2, 3 and 4 are 50000, 60000 and 70000.
            // Twelve files share these five contents, so some are bound to be equal.
            const int content = random.bounded(5);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(filled(content < 2 ? 100 + content : 30000 + content * 10000, char('a' + content)));
        }
        // A folder copied beside itself, then its parent copied: nested groups.
        const QString inner = folders.at(1 + random.bounded(int(folders.size()) - 1));
        ASSERT_TRUE(copyTree(inner, inner + QStringLiteral(" b")));
        const QString outer = inner.left(inner.lastIndexOf(u'/'));
        // A copy of the root would land beside it in Documents, where the cleanup at the end of
        // the pass does not reach.
        if (outer != root) {
            ASSERT_TRUE(copyTree(outer, outer + QStringLiteral(" 2")));
        }
        // The root is left out of the choice, since the copy goes into the root and would
        // otherwise take itself in.
        const QString copied = folders.at(1 + random.bounded(int(folders.size()) - 1));
        ASSERT_TRUE(copyTree(copied, root + QStringLiteral("/copy")));
        for (int i = 0; i < 2; ++i) {
            const QString target = files.at(random.bounded(int(files.size())));
            // Made after the folder copies, so these names share storage with the originals and do
            // not appear in the copies.
            const QString link = pickFolder() + QStringLiteral("/h%1.bin").arg(i);
            ASSERT_EQ(::link(encoded(target).constData(), encoded(link).constData()), 0);
        }
        const QString mirror = m_home.filePath(QStringLiteral("Mirror %1").arg(seed));
        // Even seeds add the second root, so their files are seen under two paths. Odd seeds go
        // back to Documents alone, because useRoots keeps its effect from one pass to the next.
        if (seed % 2 == 0) {
            ASSERT_EQ(::symlink(encoded(root).constData(), encoded(mirror).constData()), 0);
            useRoots({documentsRoot, mirror});
        } else {
            useRoots({documentsRoot});
        }
        makeStore();
        ASSERT_TRUE(refreshAndWait());

        // Both result lists at once, so that file and folder marks meet.
        search(DuplicateModel::Mode::folders);
        // The second search does not discard the folder results of the first.
        search(DuplicateModel::Mode::exact);
        DuplicateModel &dupes = m_store->dupes();
        // Before anything is moved, the suggestions themselves must leave a copy in each group.
        EXPECT_EQ(dupes.groupsLeftWithoutCopy(), 0);
        // True for seeds 1, 4 and 5. The change is thus met both by the single move of odd seeds
        // and by the separate moves of an even one.
        if (!dupes.groups().isEmpty() && seed % 4 < 2) {
            // One member of a group, marked or not, changes after the search.
            const DuplicateGroup &group = dupes.groups().at(random.bounded(int(dupes.groups().size())));
            QFile file(group.items.at(random.bounded(int(group.items.size()))).path());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Overwrites the first 7 bytes and keeps the rest, so the length stays as it was at
            // the search.
            file.write("changed");
            file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(5), QFileDevice::FileModificationTime);
        }
        const QSet<QByteArray> before = contentsNow();
        // Odd seeds trash everything in one move, even ones mode by mode.
        if (seed % 2) {
            // Folder and file marks go in one list, so a keeper for one kind of mark may be
            // leaving under the other.
            ASSERT_TRUE(trashAndWait(dupes.markedFolders().values() + dupes.marked().values()));
        } else {
            // The folder marks were set before these files left, so the second move has to judge
            // its folders by what is still there.
            trashMarked(DuplicateModel::Mode::exact);
            trashMarked(DuplicateModel::Mode::folders);
        }
        expectEveryContentKept(before);

        m_store.reset();
        // Removes the link itself, not the tree it leads to.
        QFile::remove(mirror);
        QDir(root).removeRecursively();
        QDir(trashFolder()).removeRecursively();
    }
}

// Quitting while files go to the Trash: the file under way goes, the rest
// stay where they are, and the summary for the next start says so.
TEST_F(FileOperationsTest, QuittingStopsATrashMoveAfterTheFileUnderWay)
{
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths.append(m_home.createFile(QStringLiteral("Downloads/%1.txt").arg(i), "kept"));
    // No scan is made: the move works on the paths it is given, whether or not the library lists
    // them.
    LibraryStore &store = makeStore();
    // Atomic because the callback sets it on a worker thread while the test thread waits for it.
    std::atomic_bool reached = false;
    QSemaphore release;
    // If an assertion ends the test early, the worker would stay blocked in acquire. Declared
    // after the semaphore, the guard runs before the semaphore is destroyed. After a normal run
    // the extra release has no effect.
    const auto letGo = qScopeGuard([&] { release.release(); });
    std::optional<TrashOutcome> outcome;
    store.moveToTrash(
        paths,
        [&](const QString &path) {
            // The callback runs before a file is moved, and an empty string lets the move go
            // ahead. Blocking on the third path leaves two files moved, one under way and three
            // untouched.
            if (path == paths[2]) {
                reached = true;
                release.acquire();
            }
            return QString();
        },
        [&](const TrashOutcome &ended) { outcome = ended; });
    ASSERT_TRUE(waitFor([&] { return reached.load(); }));

    // Asked to stop while the third file is held. The release comes afterwards, so the worker is
    // sure to find the request once that file is done.
    OperationsUnderWay::shared().stopAll();
    release.release();
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    // Files 0 to 2 moved, the held one included. Files 3 to 5 count as not reached rather than as
    // stayed, which is kept for moves that failed.
    EXPECT_EQ(outcome->trashed, paths.mid(0, 3));
    EXPECT_TRUE(outcome->stayed.isEmpty());
    EXPECT_EQ(outcome->notReached, paths.mid(3));
    EXPECT_EQ(trashedNames(), (QStringList{"0.txt", "1.txt", "2.txt"}));
    for (const QString &path : paths.mid(3))
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    // Taking the summaries also removes them, as the check for emptiness below shows.
    EXPECT_EQ(OperationsUnderWay::shared().takeSummaries(),
              QStringList{"Vantrello quit while moving 6 files to the Trash: 3 were moved, 3 were not."});
    EXPECT_TRUE(OperationsUnderWay::shared().isEmpty());
}

} // namespace
