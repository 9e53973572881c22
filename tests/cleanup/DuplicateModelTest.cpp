/*
 * Checks how DuplicateModel keeps groups of equal files and folders, the marks on them and the
 * totals shown, first with hand-built results and then with searches over real files. The first
 * tests push lists straight in through applyFileResult and applyFolderResult, so no thread is
 * involved and each outcome can be compared at once. The DuplicateSearchTest cases call scan,
 * which works in the background, and must turn the main thread's event loop before they can see a
 * result. Helpers recompute totals and safety rules from the groups themselves, so the model's own
 * bookkeeping is compared with an independent count.
 */
#include "DupesFixtures.h"
#include "Vantrello/platform/Background.h"

#include "Vantrello/cleanup/DuplicateFolderFinder.h"
#include "Vantrello/cleanup/DuplicateModel.h"
#include "support/TempHome.h"

#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>

namespace {

// The keeper is an index into paths, not a path, so it must lie within the list. Every member gets
// the same size: three paths of 10 bytes with one keeper leave 20 bytes to free. The id is random,
// so groups built from the same paths still differ by id.
DuplicateGroup group(const QStringList &paths, int keeper, qint64 size = 100)
{
    DuplicateGroup g{QUuid::createUuid(), DuplicateGroup::Kind::exact, {}, {}};
    for (const QString &path : paths)
        g.items.append(makeItem({path, size}));
    g.keep = paths.at(keeper);
    return g;
}

// Keeps the order of groups and of members, so one comparison covers sorting and membership
// together.
QList<QStringList> memberPaths(const QList<DuplicateGroup> &groups)
{
    QList<QStringList> result;
    for (const DuplicateGroup &g : groups) {
        QStringList paths;
        for (const FileItem &item : g.items)
            paths.append(item.path());
        result.append(paths);
    }
    return result;
}

// Every mark names a member of a current group, and no group is marked whole.
void expectMarksSafe(const DuplicateModel &model)
{
    // Collected over all groups before any mark is looked up, because a mark may belong to any of
    // them.
    QSet<QString> members;
    for (const DuplicateGroup &g : model.groups()) {
        // Starts again for each group: an unmarked file in one group must not excuse another group
        // whose members are all marked.
        bool someoneKept = false;
        for (const FileItem &item : g.items) {
            members.insert(item.path());
            someoneKept = someoneKept || !model.marked().contains(item.path());
        }
        EXPECT_TRUE(someoneKept);
        // Stricter than the check before it: besides some member being unmarked, the one named as
        // keeper must be.
        EXPECT_FALSE(model.marked().contains(g.keep));
    }
    for (const QString &path : model.marked())
        EXPECT_TRUE(members.contains(path)) << path.toStdString();
}

// The marked size by its definition: every group's marked members' sizes.
qint64 walkedMarkedBytes(const DuplicateModel &model)
{
    // Marks on paths outside every group add nothing here, so the model's total must ignore them
    // too. The tests that use this walk have no folder groups, which leaves the folder part at 0.
    qint64 total = 0;
    for (const DuplicateGroup &g : model.groups()) {
        for (const FileItem &item : g.items)
            total += model.marked().contains(item.path()) ? item.size() : 0;
    }
    for (const FolderGroup &g : model.folderGroups()) {
        for (const FolderInfo &folder : g.folders)
            total += model.markedFolders().contains(folder.path) ? folder.size : 0;
    }
    return total;
}

TEST(DuplicateModel, StartsEmptyAndModesHaveTheirLabels)
{
    DuplicateModel model;
    EXPECT_EQ(model.mode(), DuplicateModel::Mode::exact);
    EXPECT_EQ(model.sensitivity(), 0.45);
    EXPECT_TRUE(model.groups().isEmpty());
    EXPECT_TRUE(model.folderGroups().isEmpty());
    EXPECT_TRUE(model.marked().isEmpty());
    EXPECT_TRUE(model.markedFolders().isEmpty());
    EXPECT_FALSE(model.running());
    EXPECT_EQ(model.progress(), 0);
    EXPECT_FALSE(model.lastRun().has_value());

    QStringList labels;
    for (DuplicateModel::Mode mode : allDuplicateModes()) {
        labels.append(duplicateModeString(mode));
        // Label and mode must convert both ways without loss, since the text is the only thing the
        // reverse lookup has to go by.
        EXPECT_EQ(duplicateModeFromString(duplicateModeString(mode)), mode);
    }
    EXPECT_EQ(labels, (QStringList{"Exact copies", "Look-alike photos", "Duplicate folders"}));
    // The lookup takes the whole label only: a change of case, a trailing space, a shortened form
    // or an empty text gives no mode.
    for (const char *bad : {"exact copies", "", "Exact copies ", "exact", "Duplicate Folders"})
        EXPECT_FALSE(duplicateModeFromString(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(DuplicateModel, SettersTellOnlyOnChangeButGroupsAlwaysTell)
{
    DuplicateModel model;
    QSignalSpy mode(&model, &DuplicateModel::modeChanged);
    QSignalSpy sensitivity(&model, &DuplicateModel::sensitivityChanged);
    QSignalSpy progress(&model, &DuplicateModel::progressChanged);
    QSignalSpy marked(&model, &DuplicateModel::markedChanged);
    QSignalSpy lastRun(&model, &DuplicateModel::lastRunChanged);
    QSignalSpy groups(&model, &DuplicateModel::groupsChanged);

    // Each of these sets the value a new model already has, so the five counts must add up to 0.
    model.setMode(DuplicateModel::Mode::exact);
    model.setSensitivity(0.45);
    model.setProgress(0);
    model.setMarked({});
    model.setLastRun(std::nullopt);
    EXPECT_EQ(mode.count() + sensitivity.count() + progress.count() + marked.count() + lastRun.count(), 0);

    model.setMode(DuplicateModel::Mode::folders);
    model.setSensitivity(0.6);
    // The model has no groups here, yet the mark is stored. Of the three calls only the first
    // changes the set, and setMarked with an equal set stays silent, which gives a count of 1.
    model.setFileMarked("/a", true);
    model.setFileMarked("/a", true);
    model.setMarked({"/a"});
    model.setLastRun(testDate(0));
    model.setLastRun(testDate(0));
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(sensitivity.count(), 1);
    EXPECT_EQ(marked.count(), 1);
    EXPECT_EQ(lastRun.count(), 1);

    // Even an empty list replacing an empty list is announced, so listeners can't take
    // groupsChanged as proof that something differs.
    model.setGroups({});
    model.setGroups({});
    EXPECT_EQ(groups.count(), 2);
}

TEST(DuplicateModel, ResultMarksEveryNonKeeperAndSortsLargestFirst)
{
    DuplicateModel model;
    // A mark left from before, in no group of the result; it must be gone afterwards because a
    // result replaces the marks.
    model.setMarked({"/old/mark"});
    model.applyFileResult({group({"/s1", "/s2"}, 0, 10), group({"/b1", "/b2", "/b3"}, 1, 10),
                           group({"/t1", "/t2"}, 1, 10)});
    // The group of three can free 20 bytes and comes first. The two pairs free 10 each, and on
    // such a tie they stay in the order they were handed in, /s1 before /t1.
    EXPECT_EQ(memberPaths(model.groups()),
              (QList<QStringList>{{"/b1", "/b2", "/b3"}, {"/s1", "/s2"}, {"/t1", "/t2"}}));
    EXPECT_EQ(model.marked(), (QSet<QString>{"/s2", "/b1", "/b3", "/t1"}));
    qint64 reclaimable = 0;
    for (const DuplicateGroup &g : model.groups())
        reclaimable += g.reclaimableBytes();
    // Marks on all members but the keepers come to exactly what can be freed: /s2 10, /b1 and /b3
    // 20, /t1 10, together 40.
    EXPECT_EQ(model.markedBytes(), reclaimable);
    EXPECT_FALSE(model.running());
    EXPECT_EQ(model.progress(), 1);
    EXPECT_TRUE(model.lastRun().has_value());

    // A search that finds nothing still ends the run.
    model.applyFileResult({});
    // An empty result also clears the previous groups and marks, so nothing from the earlier run
    // can still be trashed.
    EXPECT_TRUE(model.groups().isEmpty());
    EXPECT_TRUE(model.marked().isEmpty());
    EXPECT_EQ(model.markedBytes(), 0);
}

TEST(DuplicateModel, TheMarkedSizeAndTotalsFollowEveryChangeOfMarksAndGroups)
{
    DuplicateModel model;
    model.applyFileResult({group({"/a1", "/a2", "/a3"}, 0, 300), group({"/b1", "/b2"}, 1, 20)});
    // Attached after the result, so only the steps below are counted. Repeating an unmark,
    // suggesting marks that are already set and replacing the groups add no notice; the other
    // steps that change marks add one each.
    QSignalSpy told(&model, &DuplicateModel::markedChanged);
    // Each step, then the size as the model gives it against the walk of the groups.
    const QList<std::pair<const char *, std::function<void()>>> steps{
        {"result", [] {}},
        {"unmark one", [&] { model.setFileMarked("/a2", false); }},
        {"unmark it again", [&] { model.setFileMarked("/a2", false); }},
        {"mark the keeper", [&] { model.setFileMarked("/a1", true); }},
        {"mark a path in no group", [&] { model.setFileMarked("/elsewhere", true); }},
        {"unmark the path in no group", [&] { model.setFileMarked("/elsewhere", false); }},
        {"replace the marks", [&] { model.setMarked({"/a3", "/b2"}); }},
        {"mark after the replacement", [&] { model.setFileMarked("/a2", true); }},
        {"trash a marked member", [&] { model.removeTrashedFiles({"/a3"}); }},
        {"mark after the trash", [&] { model.setFileMarked("/b1", true); }},
        {"trash one of a pair: the other leaves with its group", [&] { model.removeTrashedFiles({"/b1"}); }},
        {"suggested", [&] { model.selectSuggested(); }},
        {"new groups", [&] { model.setGroups({group({"/a2", "/c"}, 1, 7)}); }},
        {"mark in the new groups", [&] { model.setFileMarked("/c", true); }},
    };
    // The steps build on each other, so their order matters. The marked size starts at 620 (/a2,
    // /a3 and /b1), drops to 320 without /a2, returns to 620 with the keeper /a1, and stays there
    // when /elsewhere is marked, as that path has no size in any group.
    for (const auto &[name, step] : steps) {
        step();
        EXPECT_EQ(model.markedBytes(), walkedMarkedBytes(model)) << name;
        // The header's totals, kept as the groups change, against a count of the groups.
        qsizetype members = 0;
        // Counted afresh after every step, because the model keeps these totals up to date instead
        // of walking the groups when asked.
        qint64 reclaimable = 0;
        for (const DuplicateGroup &g : model.groups()) {
            members += g.items.size();
            reclaimable += g.reclaimableBytes();
        }
        EXPECT_EQ(model.fileTotals().members, members) << name;
        EXPECT_EQ(model.fileTotals().reclaimable, reclaimable) << name;
    }
    // Repeated marks told nobody: one notice per real change.
    EXPECT_EQ(told.count(), 10); // the suggestion at the end matched the marks left
    // /b2 was marked by the replacement step. It lost its mark when /b1 went to the trash, since a
    // group with a single member left is dropped along with its marks.
    EXPECT_FALSE(model.marked().contains("/b2"));
}

TEST(DuplicateModel, ResetKeepsModeSensitivityAndProgressAndWaitsForARunningSearch)
{
    DuplicateModel model;
    model.setMode(DuplicateModel::Mode::similar);
    model.setSensitivity(0.3);
    model.applyFileResult({group({"/a", "/b"}, 0)});
    model.applyFolderResult({FolderGroup{QUuid::createUuid(), {{"/x", 2, 5, {}}, {"/y", 2, 5, {}}}, "/x"}});
    // While a search is running, reset must do nothing, so the group is still there after the
    // first call. The same call clears everything once running is false.
    model.setRunning(true);
    model.reset();
    EXPECT_EQ(model.groups().size(), 1);
    model.setRunning(false);
    model.reset();
    EXPECT_TRUE(model.groups().isEmpty());
    EXPECT_TRUE(model.folderGroups().isEmpty());
    EXPECT_TRUE(model.marked().isEmpty());
    EXPECT_TRUE(model.markedFolders().isEmpty());
    EXPECT_FALSE(model.lastRun().has_value());
    // The 1 comes from the results applied above; reset leaves it alone, as it does the mode and
    // the sensitivity.
    EXPECT_EQ(model.progress(), 1);
    EXPECT_EQ(model.mode(), DuplicateModel::Mode::similar);
    EXPECT_EQ(model.sensitivity(), 0.3);
}

TEST(DuplicateModel, UpkeepAfterFilesGoToTheTrash)
{
    struct Case
    {
        const char *title;
        QList<DuplicateGroup> groups;
        // The rows that set marks by hand reach states a result never produces, such as a marked
        // keeper.
        QSet<QString> marks; // after the result; empty = the result's own marks
        QSet<QString> trashed;
        QList<QStringList> members;
        QStringList keepers;
        QSet<QString> marksAfter;
    };
    // Traced for the row where everything is marked: trashing /k leaves /a and /b, both marked. /a
    // is first, so it becomes the keeper and loses its mark, and only /b stays marked. A keeper
    // that was not replaced keeps whatever mark the user gave it, as the last row shows.
    const QList<Case> cases{
        {"a non-keeper of three", {group({"/k", "/a", "/b"}, 0)}, {}, {"/a"}, {{"/k", "/b"}}, {"/k"}, {"/b"}},
        {"one of two drops the group and its marks", {group({"/k", "/a"}, 0)}, {}, {"/k"}, {}, {}, {}},
        {"the keeper of three: the first remaining keeps, unmarked",
         {group({"/a", "/k", "/b"}, 1)}, {}, {"/k"}, {{"/a", "/b"}}, {"/a"}, {"/b"}},
        {"the keeper leaves while everything else was marked",
         {group({"/k", "/a", "/b"}, 0)}, {"/k", "/a", "/b"}, {"/k"}, {{"/a", "/b"}}, {"/a"}, {"/b"}},
        {"paths in no group change nothing but the ids",
         {group({"/k", "/a"}, 0), group({"/m", "/n"}, 1)}, {}, {"/zzz"}, {{"/k", "/a"}, {"/m", "/n"}}, {"/k", "/n"},
         {"/a", "/m"}},
        {"a mark the user put on a keeper that stays is kept",
         {group({"/k", "/a", "/b"}, 0)}, {"/k", "/b"}, {"/b"}, {{"/k", "/a"}}, {"/k"}, {"/k"}},
    };
    for (const Case &c : cases) {
        DuplicateModel model;
        model.applyFileResult(c.groups);
        if (!c.marks.isEmpty())
            model.setMarked(c.marks);
        // Taken before the removal, because even groups that lose no member must come back under
        // new ids. Code that remembers a group by id can't carry it over a removal.
        QList<QUuid> oldIds;
        for (const DuplicateGroup &g : model.groups())
            oldIds.append(g.id);
        // Created after the set-up, so the counts below belong to the removal alone.
        QSignalSpy groupsTold(&model, &DuplicateModel::groupsChanged);
        QSignalSpy marksTold(&model, &DuplicateModel::markedChanged);

        model.removeTrashedFiles(c.trashed);

        EXPECT_EQ(memberPaths(model.groups()), c.members) << c.title;
        QStringList keepers;
        for (const DuplicateGroup &g : model.groups()) {
            keepers.append(g.keep);
            EXPECT_FALSE(oldIds.contains(g.id)) << c.title;
        }
        EXPECT_EQ(keepers, c.keepers) << c.title;
        EXPECT_EQ(model.marked(), c.marksAfter) << c.title;
        EXPECT_EQ(groupsTold.count(), 1) << c.title;
        // One notice per call, even for the row where the trashed path is in no group and the
        // marks stay as they were.
        EXPECT_EQ(marksTold.count(), 1) << c.title;
    }
}

TEST(DuplicateModel, MarksStaySafeThroughSeveralMovesToTheTrash)
{
    DuplicateModel model;
    model.applyFileResult({group({"/a1", "/a2", "/a3", "/a4"}, 0), group({"/b1", "/b2", "/b3"}, 2)});
    expectMarksSafe(model);
    // Keepers leave first (another page moved them), then the rest.
    for (const QSet<QString> &trashed :
         {QSet<QString>{"/a1"}, QSet<QString>{"/b3"}, QSet<QString>{"/a2", "/a3"}, QSet<QString>{"/b1"}}) {
        // /a2 takes over from /a1, then /b1 from /b3. Trashing /a2 and /a3 leaves /a4 alone, so
        // its group goes; trashing /b1 does the same to /b2. The rule is checked after each move,
        // not just at the end.
        model.removeTrashedFiles(trashed);
        expectMarksSafe(model);
    }
    EXPECT_TRUE(model.groups().isEmpty());
    EXPECT_TRUE(model.marked().isEmpty());
}

TEST(DuplicateModel, UpkeepAfterFoldersGoToTheTrash)
{
    DuplicateModel model;
    const auto folder = [](const char *path, qint64 size) { return FolderInfo{path, 2, size, testDate(0)}; };
    model.applyFolderResult({FolderGroup{QUuid::createUuid(), {folder("/p", 500), folder("/q", 500), folder("/r", 500)}, "/q"},
                             FolderGroup{QUuid::createUuid(), {folder("/x", 9), folder("/y", 9)}, "/x"}});
    EXPECT_EQ(model.markedFolders(), (QSet<QString>{"/p", "/r", "/y"}));
    // The two marked copies of 500 plus /y with 9. File marks have a total of their own.
    EXPECT_EQ(model.markedFolderBytes(), 1009);
    QSignalSpy marksTold(&model, &DuplicateModel::markedFoldersChanged);
    // Both keepers leave in one call. /p takes over the first group and loses its mark, leaving /r
    // with 500 bytes; the second group is down to /y and disappears with its mark.
    model.removeTrashedFolders({"/q", "/x"});
    ASSERT_EQ(model.folderGroups().size(), 1);
    EXPECT_EQ(model.folderGroups().first().keep, "/p");
    EXPECT_EQ(model.markedFolders(), (QSet<QString>{"/r"}));
    EXPECT_EQ(model.markedFolderBytes(), 500);
    EXPECT_EQ(marksTold.count(), 1);
}

TEST(DuplicateModel, SuggestionsNeverMarkAFolderThatHoldsAKeeper)
{
    // Nested copies: the inner group keeps "/d/Proj 2/a", the outer group
    // would mark "/d/Proj 2", and with it every copy of the inner folder.
    const auto folder = [](const QString &path) { return FolderInfo{path, 2, 110000, testDate(0)}; };
    DuplicateModel model;
    model.setMode(DuplicateModel::Mode::folders);
    model.applyFolderResult(
        {FolderGroup{QUuid::createUuid(), {folder("/d/Proj 2"), folder("/d/Projectxyz")}, "/d/Projectxyz", {}},
         FolderGroup{QUuid::createUuid(),
                     {folder("/d/Proj 2/a"), folder("/d/Proj 2/b"), folder("/d/Projectxyz/a"),
                      folder("/d/Projectxyz/b")},
                     "/d/Proj 2/a",
                     {}}});
    // "/d/Proj 2" is the outer group's only candidate, but it contains the inner group's keeper,
    // so the outer group gets no mark at all. The inner group's three other folders can still be
    // marked.
    const QSet<QString> safe{"/d/Proj 2/b", "/d/Projectxyz/a", "/d/Projectxyz/b"};
    EXPECT_EQ(model.markedFolders(), safe);
    EXPECT_EQ(model.groupsLeftWithoutCopy(), 0);

    // The user may tick everything; the count tells the confirmation so.
    model.setFolderMarked("/d/Proj 2", true);
    // Marking "/d/Proj 2" takes the inner copies a and b with it, and the two under Projectxyz are
    // already marked, so the inner group has nothing left. The outer group still has Projectxyz,
    // hence 1.
    EXPECT_EQ(model.groupsLeftWithoutCopy(), 1);
    model.setFolderMarked("/d/Proj 2/a", true);
    model.setFolderMarked("/d/Projectxyz", true);
    // Now both folders of the outer group are marked as well, so neither group keeps a copy.
    EXPECT_EQ(model.groupsLeftWithoutCopy(), 2);
    model.selectSuggested();
    EXPECT_EQ(model.markedFolders(), safe);

    // A file group's keeper inside a marked folder unmarks that folder too,
    // whichever list was found last.
    model.applyFileResult({group({"/d/Projectxyz/b/x.bin", "/e/x.bin"}, 0)});
    // "/d/Projectxyz/b" now holds the file keeper x.bin, so it loses its mark although it was
    // marked before the file result came.
    EXPECT_EQ(model.markedFolders(), (QSet<QString>{"/d/Proj 2/b", "/d/Projectxyz/a"}));
    EXPECT_EQ(model.marked(), QSet<QString>{"/e/x.bin"});
    EXPECT_EQ(model.groupsLeftWithoutCopy(), 0);
    // A marked file inside a marked folder counts as going with it.
    model.setFileMarked("/d/Projectxyz/b/x.bin", true);
    // Both members of the file group are marked now, while each folder group still has an unmarked
    // folder: 1.
    EXPECT_EQ(model.groupsLeftWithoutCopy(), 1);
    // With the mode at exact, the suggestion restores the file marks, and the keeper x.bin is
    // unmarked again.
    model.setMode(DuplicateModel::Mode::exact);
    model.selectSuggested();
    EXPECT_EQ(model.marked(), QSet<QString>{"/e/x.bin"});
    EXPECT_EQ(model.groupsLeftWithoutCopy(), 0);
}

TEST(DuplicateModel, ProgressReportsArriveOnTheMainThreadWhileTheModelLives)
{
    auto model = std::make_unique<DuplicateModel>();
    // A callable that may be used from another thread and may outlive the model. The worker's
    // lambda can hold it by reference because the test waits for the thread before going on.
    const ProgressReport report = model->progressReporter();
    QThread *worker = QThread::create([&report] { report(0.25); });
    worker->start();
    worker->wait();
    delete worker;
    // Waiting for the worker blocks this thread without handling events, so the report is still
    // queued.
    EXPECT_EQ(model->progress(), 0); // not yet: the main thread sets it
    // The spy can be created this late because no event loop has turned since the report; the wait
    // then delivers it.
    QSignalSpy told(model.get(), &DuplicateModel::progressChanged);
    EXPECT_TRUE(told.wait(5000));
    EXPECT_EQ(model->progress(), 0.25);

    report(0.5);
    // Destroys the model through the unique_ptr; this is not the model's own reset. The report of
    // 0.5 was sent just before and is still undelivered at this point.
    model.reset();
    QCoreApplication::processEvents(); // reaches no model, and does not crash
}

// ---- Searches on generated trees --------------------------------------------

class DuplicateSearchTest : public ::testing::Test
{
protected:
    // To be called on the test's thread after scan, which has already set running by the time it
    // returns, so the next runningChanged is the end of the search. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void waitForResult(DuplicateModel &model)
    {
        if (model.running()) {
            QSignalSpy done(&model, &DuplicateModel::runningChanged);
            ASSERT_TRUE(done.wait(30000));
        }
        ASSERT_FALSE(model.running());
    }

    // Seven files forming three groups of equal contents: three reports, two one.txt and two
    // two.bin. The two.bin files are as long as the reports but differ in content, so size alone
    // can't tell them apart. Documents/P and Documents/Q hold the same two files, which makes them
    // one pair of duplicate folders.
    QList<FileItem> copies()
    {
        QList<FileItem> items;
        const QByteArray big(200000, 'b');
        const QByteArray small("small file contents");
        for (const char *path : {"Documents/Report.pdf", "Documents/Report copy.pdf", "Downloads/Report.pdf"})
            items.append(itemForFile(home.createFile(path, big), testDate(items.size())));
        for (const char *path : {"Documents/P/one.txt", "Documents/Q/one.txt"})
            items.append(itemForFile(home.createFile(path, small), testDate(items.size())));
        for (const char *path : {"Documents/P/two.bin", "Documents/Q/two.bin"})
            items.append(itemForFile(home.createFile(path, QByteArray(200000, 'c')), testDate(items.size())));
        return items;
    }

    // The test framework builds a new fixture for each test, so no test sees the files of another.
    TempHome home;
};

TEST_F(DuplicateSearchTest, ExactSearchFindsCopiesAndKeepsFolderResults)
{
    DuplicateModel model;
    const QList<FileItem> items = copies();
    const QString documents = home.path() + "/Documents";
    // The folder search has to come first: an exact search leaves folder results in place, whereas
    // a folder search empties both lists.
    model.setMode(DuplicateModel::Mode::folders);
    model.scan(items, {documents});
    waitForResult(model);
    ASSERT_EQ(model.folderGroups().size(), 1);
    EXPECT_EQ(model.markedFolders().size(), 1);
    EXPECT_EQ(model.progress(), 1);

    model.setMode(DuplicateModel::Mode::exact);
    QList<double> progress;
    QObject::connect(&model, &DuplicateModel::progressChanged, &model, [&] { progress.append(model.progress()); });
    model.scan(items, {documents});
    EXPECT_TRUE(model.running());
    EXPECT_TRUE(model.groups().isEmpty());
    // Had this call been accepted, its empty list would have replaced the three groups expected
    // below.
    model.scan({}, {}); // ignored while running
    model.reset();      // ignored too
    model.setMode(DuplicateModel::Mode::similar); // the running search keeps its kind
    waitForResult(model);

    ASSERT_EQ(model.groups().size(), 3);
    EXPECT_EQ(model.groups().first().items.size(), 3); // largest reclaimable first
    EXPECT_EQ(model.groups().first().keep, home.path() + "/Documents/Report.pdf");
    // Two of the three reports and one file from each pair.
    EXPECT_EQ(model.marked().size(), 4);
    EXPECT_EQ(model.folderGroups().size(), 1);
    EXPECT_EQ(model.markedFolders().size(), 1);
    EXPECT_EQ(progress.last(), 1.0);
}

TEST_F(DuplicateSearchTest, FolderSearchEmptiesBothListsAndReportsItsReading)
{
    DuplicateModel model;
    const QList<FileItem> items = copies();
    // A new model searches for exact copies, so this fills the file groups that the folder search
    // must then clear.
    model.scan(items, {home.path() + "/Documents"});
    waitForResult(model);
    ASSERT_FALSE(model.groups().isEmpty());

    model.setMode(DuplicateModel::Mode::folders);
    QList<double> progress;
    QObject::connect(&model, &DuplicateModel::progressChanged, &model, [&] { progress.append(model.progress()); });
    model.scan(items, {home.path() + "/Documents"});
    EXPECT_TRUE(model.groups().isEmpty());
    EXPECT_TRUE(model.folderGroups().isEmpty());
    waitForResult(model);
    // From 0 at the start to 1. The page shows the latest report at each
    // turn of the window's thread, which on one busy core may come only
    // when the search is over.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first(), 0.0);
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.cbegin(), progress.cend()));
    EXPECT_EQ(model.folderGroups().size(), 1);
    EXPECT_TRUE(model.groups().isEmpty());

    // The search itself reports on the way (after listing the folders), in
    // increasing order.
    QMutex lock;
    // The callback appends under the lock, so the list stays whole even if reports come from
    // different threads.
    QList<double> reported;
    findDuplicateFolders(items, {home.path() + "/Documents"}, [&](double fraction) {
        const QMutexLocker locker(&lock);
        reported.append(fraction);
    });
    ASSERT_GE(reported.size(), 2);
    // Strictly between 0 and 1, unlike the model's own first value, which is the 0 it sets at the
    // start.
    EXPECT_GT(reported.first(), 0.0);
    EXPECT_LT(reported.first(), 1.0);
    EXPECT_EQ(reported.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(reported.cbegin(), reported.cend()));
}

TEST_F(DuplicateSearchTest, ALargeResultArrivesInSlicesAndEndsAsOneResult)
{
    // More groups than one turn of the main thread hands over: pairs of
    // files, each pair with contents of its own and a size that orders it.
    QList<FileItem> items;
    const int pairs = 2500;
    for (int i = 0; i < pairs; ++i) {
        // For example, 7 gives "7" eight times, 8 bytes, and 2499 gives "2499" fifty times, 200
        // bytes. Many pairs share a length, so the contents have to separate them.
        const QByteArray bytes = QByteArray::number(i).repeated(1 + i % 50);
        for (const char *folder : {"A", "B"})
            items.append(itemForFile(home.createFile(QStringLiteral("%1/%2.txt").arg(folder).arg(i), bytes)));
    }
    DuplicateModel model;
    QList<qsizetype> sizes;
    bool marksBeforeTheEnd = false;
    QObject::connect(&model, &DuplicateModel::groupsChanged, &model, [&] {
        sizes.append(model.groups().size());
        // Remembers whether marks were ever visible while slices were still arriving. Marks set
        // that early would rest on an unfinished list of groups.
        marksBeforeTheEnd = marksBeforeTheEnd || (!model.marked().isEmpty() && model.running());
    });
    model.scan(items, {});
    waitForResult(model);

    // The empty list at the start and the complete one at the end account for two notices; a third
    // proves that a partial list came between them.
    ASSERT_GE(sizes.size(), 3) << "the result came in one piece";
    EXPECT_EQ(sizes.first(), 0); // the search starts with an empty list
    EXPECT_TRUE(std::is_sorted(sizes.cbegin(), sizes.cend()));
    EXPECT_EQ(sizes.last(), pairs);
    EXPECT_FALSE(marksBeforeTheEnd);
    // One result in the end: largest first, every member but the keeper marked.
    const QList<DuplicateGroup> &groups = model.groups();
    ASSERT_EQ(groups.size(), pairs);
    QSet<QString> expectedMarks;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0) {
            // Equal neighbours are allowed, because many pairs have files of the same length.
            EXPECT_GE(groups[g - 1].reclaimableBytes(), groups[g].reclaimableBytes());
        }
        for (const FileItem &item : groups[g].items) {
            if (item.path() != groups[g].keep)
                expectedMarks.insert(item.path());
        }
    }
    EXPECT_EQ(model.marked(), expectedMarks);
    EXPECT_EQ(model.markedBytes(), walkedMarkedBytes(model));
    model.setFileMarked(groups.first().items.last().path(), false);
    // The marked size must go on following single changes after a result that was put together
    // from slices.
    EXPECT_EQ(model.markedBytes(), walkedMarkedBytes(model));
    EXPECT_EQ(model.progress(), 1);
    EXPECT_TRUE(model.lastRun().has_value());
}

TEST_F(DuplicateSearchTest, AModelDestroyedDuringASearchReceivesNothing)
{
    const QList<FileItem> items = copies();
    // The model lives in storage of the test's own: once it is destroyed, the
    // storage is filled with a pattern that anything written to the dead
    // model (a progress report, a slice of the result) would disturb, and
    // that anything reading it as a model would stumble over.
    constexpr std::byte poison{0xA5};
    alignas(DuplicateModel) std::array<std::byte, sizeof(DuplicateModel)> storage{};
    // Built in place so that the destructor can run while the memory stays owned by the test and
    // can still be inspected afterwards.
    auto *model = new (storage.data()) DuplicateModel;
    model->scan(items, {});
    // Without a search under way at this moment, destroying the model would prove nothing.
    ASSERT_TRUE(model->running());
    model->~DuplicateModel();
    storage.fill(poison);

    // The search runs to its end, and every report and result it sent is
    // handled before one sent after them: that of a second search, which
    // reaches its living model.
    backgroundPool().waitForDone();
    DuplicateModel witness;
    witness.scan(items, {});
    waitForResult(witness);
    EXPECT_EQ(witness.groups().size(), 3);
    // Handles whatever is still queued once the second search has ended, before the bytes are
    // compared.
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::all_of(storage.begin(), storage.end(), [poison](std::byte b) { return b == poison; }));
}

} // namespace
