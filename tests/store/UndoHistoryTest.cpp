/*
 * Checks that one undo history takes back Trash moves and renames, newest first, and that its
 * notices say what became of the files. A test lays out its files, then calls makeHistory, which
 * scans them and ties the history to the store, the sorter and the renamer. From there the test
 * acts on the store or the renamer without telling the history, and reads what it noticed from
 * newest() and notice(). Moves, renames and undos end later on the event loop, so each is waited
 * for before files are compared. The last test builds no history and calls the notice text
 * functions on hand-made values.
 */
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/fileops/UndoRecordFile.h"
#include "Vantrello/platform/OperationJournal.h"
#include "Vantrello/store/UndoHistory.h"
#include "store/StoreFixture.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>

namespace {

// A real store, sorter and renamer over a temporary home, its files moved
// to the home's real Trash (GIO) and back.
class UndoHistoryTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because it creates m_defaults, which the sorter is given by
        // reference.
        StoreFixture::SetUp();
        m_sorter = std::make_unique<AutoSorter>(*m_defaults, m_home.filePath(QStringLiteral("sort-undo.json")));
        m_renamer = std::make_unique<Renamer>(m_home.filePath(QStringLiteral("rename-undo.json")));
        // The undo records may still be being read after construction; a test must not start
        // before both are in.
        ASSERT_TRUE(waitFor([&] { return !m_sorter->isReadingUndoRecord() && !m_renamer->isReadingUndoRecord(); }));
    }

    void TearDown() override
    {
        // The history was built on references to the other three objects, so it goes before them.
        // The base comes last: it drops the store and waits for background work.
        m_history.reset();
        m_renamer.reset();
        m_sorter.reset();
        StoreFixture::TearDown();
    }

    // Call it once the test's files exist, since only the scan awaited here puts them into the
    // snapshot, and before the actions the history should notice. The reference is good until
    // TearDown.
    UndoHistory &makeHistory()
    {
        makeStore();
        EXPECT_TRUE(refreshAndWait());
        m_history = std::make_unique<UndoHistory>(*m_store, *m_sorter, *m_renamer);
        return *m_history;
    }

    // `sub` is "files" for the trashed items themselves or "info" for their .trashinfo records.
    // The list is sorted by name, so it can be compared with a literal one; a folder that doesn't
    // exist gives an empty list.
    QStringList inTrash(const QString &sub) const
    {
        return QDir(m_home.filePath(QStringLiteral(".local/share/Trash/") + sub))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Undoes the newest action and waits for the notice it ends with (a
    // new text: while a Trash move is undone its notice only loses Undo).
    bool undoAndWait(UndoHistory &history)
    {
        // Taken before undo(), which may already change the notice.
        const QString before = history.notice();
        if (!history.undo())
            return false;
        // An undo that ended with the very text shown before would run into the time limit, so
        // each undo here has to end with different words.
        return waitFor([&] { return !history.notice().isEmpty() && history.notice() != before; });
    }

    std::unique_ptr<AutoSorter> m_sorter;
    std::unique_ptr<Renamer> m_renamer;
    std::unique_ptr<UndoHistory> m_history;
};

} // namespace

// Three files from three folders go to the Trash in one move, and one undo handles each file by
// itself: two return although the third can't.
TEST_F(UndoHistoryTest, TrashedFilesGoBackToTheirPlacesButNeverOverAFileNowThere)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Downloads/b.txt"), "b");
    const QString c = m_home.createFile(QStringLiteral("Documents/Old/c.txt"), "c");
    UndoHistory &history = makeHistory();
    EXPECT_EQ(history.newest(), std::nullopt);

    ASSERT_TRUE(trashAndWait({a, b, c}));
    EXPECT_EQ(history.notice(), QStringLiteral("3 files moved to the Trash"));
    EXPECT_TRUE(history.noticeOffersUndo());
    EXPECT_EQ(history.newest(), UndoHistory::Kind::trash);
    EXPECT_EQ(inTrash(QStringLiteral("files")), (QStringList{"a.txt", "b.txt", "c.txt"}));

    // Meanwhile a new file took c.txt's place.
    m_home.createFile(QStringLiteral("Documents/Old/c.txt"), "the new c");
    ASSERT_TRUE(undoAndWait(history));
    EXPECT_EQ(history.notice(), QStringLiteral("2 files put back from the Trash. “c.txt” stayed in the Trash: "
                                               "something else is at its place now."));
    EXPECT_EQ(fileContents(a), "a");
    EXPECT_EQ(fileContents(b), "b");
    EXPECT_EQ(fileContents(c), "the new c");
    // The file that stayed keeps its info record too, so the Trash still knows where it came from.
    EXPECT_EQ(inTrash(QStringLiteral("files")), QStringList{"c.txt"});
    EXPECT_EQ(inTrash(QStringLiteral("info")), QStringList{"c.txt.trashinfo"});
    // Neither the move nor the undo leaves a file in the operation journal's folder.
    EXPECT_EQ(QDir(operationJournalFolder()).entryList(QDir::Files), QStringList());
    // Done: nothing left to undo, and the files are in the library again.
    EXPECT_EQ(history.newest(), std::nullopt);
    EXPECT_FALSE(history.undo());
    // The library catches up with the restored files some time after the notice, hence the wait.
    // The c.txt in the list is the new file.
    ASSERT_TRUE(waitFor([&] { return snapshotNames().contains(QStringLiteral("a.txt")); }));
    EXPECT_EQ(snapshotNames(), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(UndoHistoryTest, UndoTakesBackTheNewestActionFirst)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    const QString b = m_home.createFile(QStringLiteral("Documents/b.txt"), "b");
    const QString folder = m_home.createDir(QStringLiteral("Downloads/Folder"));
    m_home.createFile(QStringLiteral("Downloads/Folder/inside.txt"), "inside");
    UndoHistory &history = makeHistory();

    ASSERT_TRUE(trashAndWait({a, folder}));
    // One file and one folder: a mixed move is counted as "items".
    EXPECT_EQ(history.notice(), QStringLiteral("2 items moved to the Trash"));

    const std::optional<FileItem> item = m_store->item(b);
    ASSERT_TRUE(item);
    bool renamed = false;
    ASSERT_TRUE(m_renamer->applyRenames({{*item, QStringLiteral("bee")}}, [&](Renamer::Outcome) { renamed = true; }));
    // The callback alone is not enough: the operation may still count as running when it is
    // called, and the next step needs it ended.
    ASSERT_TRUE(waitFor([&] { return renamed && !m_renamer->operation().isRunning(); }));
    ASSERT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("Documents/bee.txt"))));
    EXPECT_EQ(history.newest(), UndoHistory::Kind::rename);

    ASSERT_TRUE(undoAndWait(history));
    EXPECT_EQ(history.notice(), QStringLiteral("1 file renamed back."));
    EXPECT_EQ(fileContents(b), "b");
    // The rename's record is used up; the Trash move is next.
    ASSERT_TRUE(waitFor([&] { return !m_renamer->operation().isRunning(); }));
    EXPECT_EQ(history.newest(), UndoHistory::Kind::trash);

    ASSERT_TRUE(undoAndWait(history));
    EXPECT_EQ(history.notice(), QStringLiteral("2 items put back from the Trash."));
    EXPECT_EQ(fileContents(a), "a");
    // The folder was moved as one item and comes back with its content.
    EXPECT_EQ(fileContents(folder + QStringLiteral("/inside.txt")), "inside");
    EXPECT_EQ(history.newest(), std::nullopt);
}

// A rename kept from an earlier run is older than anything done in this one.
TEST_F(UndoHistoryTest, WhatAnEarlierRunLeftIsUndoneAfterWhatThisRunDid)
{
    const QString renamed = m_home.createFile(QStringLiteral("Documents/new name.txt"), "renamed");
    const QString before = m_home.filePath(QStringLiteral("Documents/old name.txt"));
    const QString recordPath = m_home.filePath(QStringLiteral("earlier-rename-undo.json"));
    // Plays the earlier run: the record holds the old path, the new path and the identity of the
    // file now at the new one.
    ASSERT_TRUE(storeUndoRecord(recordPath, {RenameRecord{before, renamed, *identityOf(renamed)}}));
    // Replaces the renamer from SetUp. This has to happen before makeHistory, which hands the
    // history a reference to the current one.
    m_renamer = std::make_unique<Renamer>(recordPath);
    ASSERT_TRUE(waitFor([&] { return !m_renamer->isReadingUndoRecord(); }));
    const QString a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a");
    UndoHistory &history = makeHistory();
    // The kept rename is on offer before this run has done anything.
    EXPECT_EQ(history.newest(), UndoHistory::Kind::rename);

    ASSERT_TRUE(trashAndWait({a}));
    EXPECT_EQ(history.newest(), UndoHistory::Kind::trash);
    ASSERT_TRUE(undoAndWait(history));
    EXPECT_EQ(fileContents(a), "a");
    // With the Trash move undone, the older rename is the newest again.
    EXPECT_EQ(history.newest(), UndoHistory::Kind::rename);
    ASSERT_TRUE(undoAndWait(history));
    EXPECT_EQ(history.notice(), QStringLiteral("1 file renamed back."));
    EXPECT_EQ(fileContents(before), "renamed");
}

TEST_F(UndoHistoryTest, TheNoticeCountsInOneWayForEveryNumber)
{
    // Only the type is set, as the notice texts choose between "file", "folder" and "item" by it.
    const auto place = [](FileIdentity::Type type) {
        TrashedFile file;
        file.identity.type = type;
        return file;
    };
    const TrashedFile file = place(FileIdentity::Type::regular);
    const TrashedFile folder = place(FileIdentity::Type::directory);
    const QStringList two{QStringLiteral("/h/a"), QStringLiteral("/h/b")};
    // A single item is named by the last part of its path, whether file or folder.
    EXPECT_EQ(trashNoticeText({QStringLiteral("/h/Docs/report.pdf")}, {file}),
              QStringLiteral("report.pdf moved to the Trash"));
    EXPECT_EQ(trashNoticeText({QStringLiteral("/h/Old Photos")}, {folder}), QStringLiteral("Old Photos moved to the Trash"));
    EXPECT_EQ(trashNoticeText(two, {folder, folder}), QStringLiteral("2 folders moved to the Trash"));
    EXPECT_EQ(trashNoticeText(two, {file, folder}), QStringLiteral("2 items moved to the Trash"));
    // With no places given the paths are counted as files, and 1200 is written without a thousands
    // separator.
    EXPECT_EQ(trashNoticeText(QStringList(1200, QStringLiteral("/h/x")), {}),
              QStringLiteral("1200 files moved to the Trash"));

    RestoreOutcome outcome;
    outcome.restored = {QStringLiteral("/h/a")};
    // Five files stayed, b to f, all occupied at first; then c gets folderGone and d notInTrash.
    // The notice explains the first three one by one and sums up the rest: 5 - 3 = 2 more.
    for (const char *name : {"b", "c", "d", "e", "f"})
        outcome.stayed.append({QStringLiteral("/h/") + name, RestoreStatus::occupied});
    outcome.stayed[1].second = RestoreStatus::folderGone;
    outcome.stayed[2].second = RestoreStatus::notInTrash;
    EXPECT_EQ(restoreNoticeText(outcome, {file}),
              QStringLiteral("1 file put back from the Trash. “b” stayed in the Trash: something else is at its place "
                             "now. “c” stayed in the Trash: the folder it came from is gone. “d” couldn't be put "
                             "back: the Trash no longer holds it as it was. 2 more stayed in the Trash."));
}
