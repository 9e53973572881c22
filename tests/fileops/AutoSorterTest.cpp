/*
 * Checks that sorting rules move downloaded files to their destinations and that a sort can be
 * undone, using real files in a temporary home. A test creates files, records them as items, has
 * the sorter plan moves from its rules, then performs the plan and looks at the disk, the outcome
 * and the undo record. Sorts and undos started through the sorter finish in the event loop, so
 * helpers wait for their callbacks, while the static move function runs directly where a test
 * needs exact control. The stored undo record and the settings outlive a sorter, so a second
 * sorter over the same ones plays the part of a restarted program.
 */
#include "FileOpsFixture.h"
#include "Vantrello/platform/Background.h"

#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/UndoRecordFile.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/ExtendedAttributes.h"
#include "Vantrello/platform/OperationJournal.h"
#include "support/TempHome.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cstring>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each call gives the rule a fresh random id, so two rules made from the same words still differ.
// The enabled flag keeps its default; a test that wants an inactive rule clears it afterwards.
SortRule makeRule(const QString &extensions, const QString &destination, const QString &name = QStringLiteral("r"))
{
    SortRule rule;
    rule.id = QUuid::createUuid();
    rule.name = name;
    rule.extensions = extensions;
    rule.destination = destination;
    return rule;
}

// Runs the event loop until the sorter has read its stored undo record.
bool readRecord(const AutoSorter &sorter)
{
    // Gives false if the record is still being read after 30 seconds, so callers must check the
    // result before they look at the last moves.
    return QTest::qWaitFor([&] { return !sorter.isReadingUndoRecord(); }, 30000);
}

// A temporary home with a Downloads folder, the settings and a sorter over
// them, a clock the test sets, and the hooks' calls recorded.
struct SorterFixture
{
    // The order of these members matters. The home comes first because the folder and the settings
    // take their paths from it, and the settings precede the sorter that is built on them.
    // Destruction runs the other way, so the sorter is gone before its settings and the home.
    TempHome home;
    QString downloads = home.mkdir(QStringLiteral("Downloads"));
    Defaults defaults{home.filePath(QStringLiteral(".config/Vantrello/defaults.json"))};
    AutoSorter sorter{defaults, sortUndoRecordPath()};
    // Time stands still at this value until a test changes it, which lets the tests step over
    // waiting periods without sleeping.
    QDateTime now = QDateTime::currentDateTimeUtc();
    QList<std::pair<QString, QString>> moved;
    int refreshes = 0;
    int tellings = 0; // calls of the hooks' filesMoved

    // The clock and the hooks capture this object's address, so a fixture must stay where it was
    // built and not be copied or moved.
    SorterFixture()
    {
        // An undo is refused while the stored record is being read, so the constructor waits for
        // the read to end before a test can ask for one.
        EXPECT_TRUE(readRecord(sorter));
        sorter.setClock([this] { return now; });
        // Sorts and undos both report here. An undo's pairs are appended after the sort's with the
        // direction reversed, so the newest entries are at the end of the list.
        sorter.setHooks({[this](const QList<RenameRecord> &moves) {
                             ++tellings;
                             for (const RenameRecord &move : moves)
                                 moved.append({move.from, move.to});
                         },
                         [this] { ++refreshes; },
                         {}});
    }

    // The item is recorded after the bytes are written, so it describes the file exactly as it is
    // now. Tests that change or delete the file later rely on the item still holding the older
    // state.
    FileItem download(const QString &name, const QByteArray &bytes = "data")
    {
        return recordOf(home.createFile(QStringLiteral("Downloads/") + name, bytes));
    }
};

// Runs the event loop until the sorter's background work (a tick's plan, a
// sort) is over.
void settle(AutoSorter &sorter)
{
    // One pass is not enough. A plan finishes on the pool, its result arrives through the event
    // loop, and that delivery may start a sort with work and events of its own. The repeats let
    // each stage hand over to the next before the test looks at the disk.
    for (int round = 0; round < 3; ++round) {
        backgroundPool().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sorter.operation().isRunning(); }, 30000));
    }
}

// Performs the moves and waits for the callback. If it does not come within 30 seconds, the result
// has counts of -1, which match no expected number, so the calling test fails on its own checks as
// well.
AutoSorter::Outcome performed(AutoSorter &sorter, const QList<AutoSorter::PlannedMove> &moves)
{
    std::optional<AutoSorter::Outcome> outcome;
    EXPECT_TRUE(sorter.perform(moves, [&](const AutoSorter::Outcome &result) { outcome = result; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    return outcome.value_or(AutoSorter::Outcome{-1, -1, {}});
}

// The undo counterpart of the helper above, with -1 as the count of files brought back when no
// answer comes. It expects the undo to start, so it cannot be used while the stored record is
// still being read.
UndoResult undone(AutoSorter &sorter)
{
    std::optional<UndoResult> result;
    EXPECT_TRUE(sorter.undoLastSort([&](const UndoResult &made) { result = made; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    return result.value_or(UndoResult{-1, 0, {}});
}

// A folder on ramfs, a file system that keeps no "user." attributes; only
// root may mount one.
struct RamfsFolder
{
    QTemporaryDir dir;
    // Zero means the mount succeeded. Otherwise it holds the errno of the failed mount, which the
    // test prints as its reason for skipping.
    int error = 0;

    RamfsFolder()
    {
        if (::mount("ramfs", QFile::encodeName(dir.path()).constData(), "ramfs", 0, nullptr) != 0)
            error = errno;
    }
    // This body runs before the temporary directory member is destroyed, and that order is needed:
    // a folder cannot be removed while something is mounted on it. The lazy detach works even if a
    // file there is still open.
    ~RamfsFolder()
    {
        if (error == 0)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return dir.isValid() && error == 0; }
};

// Joins each file with the rule that claimed it, such as "a.pdf>pdfs", so a single comparison
// checks which files were planned, in what order and by which rule.
QStringList plannedNames(const QList<AutoSorter::PlannedMove> &moves)
{
    QStringList names;
    for (const AutoSorter::PlannedMove &move : moves)
        names.append(move.item.name() + QLatin1Char('>') + move.rule.name);
    return names;
}

// Quitting during a sort or its undo: the file under way is finished, the
// rest are left untouched, and the work tells how far it got.
TEST(AutoSorterTest, AStopRequestEndsASortOrAnUndoAfterTheFileUnderWay)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("txt"), QStringLiteral("~/Sorted"))});
    QList<FileItem> items;
    for (int i = 0; i < 5; ++i)
        items.append(f.download(QStringLiteral("%1.txt").arg(i)));
    const auto moves = f.sorter.plan(items);
    ASSERT_EQ(moves.size(), 5);
    // Stops once `after` files are done, as a quit while the last of them
    // was under way.
    const auto stoppingAfter = [](int after, const std::shared_ptr<OperationTicket> &ticket) {
        // The count sits behind a shared pointer because the callback may be copied; the copies
        // then count together instead of each starting from zero.
        auto done = std::make_shared<int>(0);
        return FileProgress(
            [done, after, ticket] {
                // Equality makes the request happen once, at the chosen file, even if the callback
                // were to run again afterwards.
                if (++*done == after)
                    ticket->requestStop();
            },
            ticket);
    };

    const auto sortTicket = std::make_shared<OperationTicket>(OperationWords{}, 5);
    // Calls the static function on the test's own thread instead of going through the sorter, so
    // the stop falls at an exact file. The sorter's own list of last moves is not involved.
    const FileOperation::Outcome sorted = AutoSorter::moveFiles(moves, stoppingAfter(2, sortTicket));
    ASSERT_EQ(sorted.records.size(), 2);
    EXPECT_EQ(sortTicket->done(), 2);
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("%1.txt").arg(i);
        // With the stop after two files, 0.txt and 1.txt are in Sorted while 2.txt, 3.txt and
        // 4.txt are still in Downloads. Each file is checked in both places, so a copy or a loss
        // would show.
        EXPECT_EQ(QFile::exists(f.home.filePath(QStringLiteral("Sorted/") + name)), i < 2) << i;
        EXPECT_EQ(QFile::exists(f.downloads + QLatin1Char('/') + name), i >= 2) << i;
    }

    const auto undoTicket = std::make_shared<OperationTicket>(OperationWords{}, 2);
    // The undo walks the records backwards. From 0.txt and 1.txt it brings back 1.txt, and the
    // stop then leaves 0.txt alone.
    const UndoneMoves undone = undoMoves(sorted.records, stoppingAfter(1, undoTicket));
    ASSERT_EQ(undone.back.size(), 1);
    EXPECT_EQ(undone.back.first().to, f.downloads + QStringLiteral("/1.txt")) << "the last moved comes back first";
    EXPECT_TRUE(QFile::exists(f.home.filePath(QStringLiteral("Sorted/0.txt"))));
    // What the stop left is still to be undone, and nothing says it stayed.
    ASSERT_EQ(undone.kept.size(), 1);
    // Kept records hold the sort's direction, from Downloads to Sorted, so they can be given to a
    // later undo unchanged. The records of files brought back point the other way.
    EXPECT_EQ(undone.kept.first().from, f.downloads + QStringLiteral("/0.txt"));
    EXPECT_TRUE(undone.stayed.isEmpty());
}

// A sort cut short by a kill at any moment leaves a record that names every
// file it moved: each move is stored before it is made.
TEST(AutoSorterTest, TheUndoRecordNamesEveryMoveBeforeItIsMade)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("txt"), QStringLiteral("~/Sorted"))});
    const QString recordPath = f.home.filePath(QStringLiteral("sort-undo.json"));
    // Stands for an earlier sort. No file exists at its destination, so if the new sort's stored
    // record still carried this entry, the stale count below would catch it.
    const QList<RenameRecord> before{
        {f.downloads + QStringLiteral("/old.txt"), f.home.filePath(QStringLiteral("Sorted/old.txt")), FileIdentity{}}};
    ASSERT_TRUE(storeUndoRecord(recordPath, before));
    QList<FileItem> items;
    for (int i = 0; i < 70; ++i)
        items.append(f.download(QStringLiteral("%1.txt").arg(i)));
    // What a kill after each file would leave: the stored record as the
    // next start reads it, against the files sorted by then.
    int missing = 0;
    int stale = 0;
    int checks = 0;
    // Runs as the progress callback after each file, in the middle of the sort, and reads the
    // record from disk, not from the keeper's memory.
    const auto check = [&] {
        ++checks;
        QSet<QString> named;
        for (const RenameRecord &record : loadUndoRecord(recordPath)) {
            named.insert(record.to);
            // Counts entries whose destination does not exist. The comparison adds 0 or 1.
            stale += !QFile::exists(record.to);
        }
        // The opposite test: a file already in Sorted that the stored record does not name could
        // not be brought back after a kill.
        for (const QString &name : QDir(f.home.filePath(QStringLiteral("Sorted"))).entryList(QDir::Files))
            missing += !named.contains(f.home.filePath(QStringLiteral("Sorted/") + name));
    };
    UndoRecordKeeper keeper(recordPath);
    // Passing no ticket means that nothing can ask this sort to stop, so all 70 files go through
    // and the check runs 70 times.
    const FileOperation::Outcome outcome = AutoSorter::moveFiles(f.sorter.plan(items), FileProgress(check, nullptr),
                                                                 &keeper);
    ASSERT_EQ(outcome.records.size(), 70);
    EXPECT_EQ(checks, 70);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(stale, 0);
    // Once finished, the stored record must equal the list of moves really made, with nothing of
    // the earlier sort left in it.
    keeper.finishMoves(outcome.records);
    EXPECT_EQ(loadUndoRecord(recordPath), outcome.records);

    // A sort that moves nothing leaves the record as it was: one with no
    // move to make, and one whose only move fails once stored ahead.
    UndoRecordKeeper idle(recordPath);
    EXPECT_TRUE(AutoSorter::moveFiles({}, {}, &idle).records.isEmpty());
    idle.finishMoves({});
    EXPECT_EQ(loadUndoRecord(recordPath), outcome.records);
    const FileItem vanishing = f.download(QStringLiteral("vanishing.txt"));
    // The plan is made while the file still exists, and the file is removed afterwards, so the
    // failure comes during the move and not in planning.
    const QList<AutoSorter::PlannedMove> failing = f.sorter.plan({vanishing});
    ASSERT_TRUE(QFile::remove(vanishing.path()));
    UndoRecordKeeper failed(recordPath);
    EXPECT_TRUE(AutoSorter::moveFiles(failing, {}, &failed).records.isEmpty());
    // By now the failed move may have been written ahead over the earlier record. Finishing with
    // an empty list has to bring the earlier 70 moves back.
    failed.finishMoves({});
    EXPECT_EQ(loadUndoRecord(recordPath), outcome.records);
}

TEST(AutoSorterTest, PlanTakesFirstActiveRuleForFilesDirectlyInDownloads)
{
    SorterFixture f;
    SortRule off = makeRule(QStringLiteral("pdf"), QStringLiteral("~/Off"), QStringLiteral("off"));
    // If disabled rules were not passed over, this one would claim a.pdf, because it comes before
    // the last rule that also lists pdf.
    off.enabled = false;
    // A rule without extensions matches no file. If it matched everything, it would take the files
    // before the rules below it were tried.
    SortRule noConditions = makeRule(QString(), QStringLiteral("~/All"), QStringLiteral("all"));
    // The destination is Downloads itself, written with a trailing slash. The match still ends the
    // search, so notes.txt is not passed on to the last rule, although that one lists txt too.
    SortRule stay = makeRule(QStringLiteral("txt"), QStringLiteral("~/Downloads/"), QStringLiteral("stay"));
    SortRule relative = makeRule(QStringLiteral("md"), QStringLiteral("Documents"), QStringLiteral("relative"));
    // Lists every extension used in this test, so a file that an earlier rule should have held
    // back would show up here. It lists crdownload as well, yet big.crdownload is expected to stay
    // unplanned.
    SortRule pdfs = makeRule(QStringLiteral("pdf, txt, md, crdownload, png"), QStringLiteral("~/Documents/PDFs"),
                             QStringLiteral("pdfs"));
    f.sorter.setRules({off, noConditions, stay, relative, pdfs});

    // A link to Downloads is Downloads too.
    ASSERT_TRUE(QFile::link(f.downloads, f.home.filePath(QStringLiteral("dl"))));
    SortRule viaLink = makeRule(QStringLiteral("png"), QStringLiteral("~/dl"), QStringLiteral("link"));
    QList<SortRule> rules = f.sorter.rules();
    // Placed first so that shot.png meets the link rule before the last rule, which would
    // otherwise send it to Documents.
    rules.insert(0, viaLink);
    f.sorter.setRules(rules);

    const QList<FileItem> items = {
        f.download(QStringLiteral("a.pdf")),
        f.download(QStringLiteral("notes.txt")),     // first match keeps it in Downloads
        f.download(QStringLiteral("readme.md")),     // relative destination: stays
        f.download(QStringLiteral("big.crdownload")),
        f.download(QStringLiteral("shot.png")),
        recordOf(f.home.createFile(QStringLiteral("Downloads/sub/b.pdf"))),
        recordOf(f.home.createFile(QStringLiteral("Documents/c.pdf"))),
        f.download(QStringLiteral("z.PDF")),
    };
    // Two of the eight files remain, in the order they were given. Extensions match without regard
    // to case, hence z.PDF, while the PDFs in Downloads/sub and in Documents are ignored because
    // they do not lie directly in Downloads.
    EXPECT_EQ(plannedNames(f.sorter.plan(items)), (QStringList{"a.pdf>pdfs", "z.PDF>pdfs"}));
}

TEST(AutoSorterTest, PerformMovesWithFreeNamesAndUndoMovesBack)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("pdf"), QStringLiteral("~/Docs/New/PDFs"))});
    // The plain name and the one numbered 2 are both taken, so the incoming report.pdf must become
    // "report 3.pdf" and neither older file may be replaced.
    f.home.createFile(QStringLiteral("Docs/New/PDFs/report.pdf"), "old");
    f.home.createFile(QStringLiteral("Docs/New/PDFs/report 2.pdf"), "old 2");
    const QList<FileItem> items = {f.download(QStringLiteral("report.pdf"), "new"),
                                   f.download(QStringLiteral("other.pdf"))};
    const auto moves = f.sorter.plan(items);
    ASSERT_EQ(moves.size(), 2);

    // Attached just before the sort, so it counts this sort's signals alone: one for the whole
    // batch, not one for each file.
    QSignalSpy lastMovesChanged(&f.sorter, &AutoSorter::lastMovesChanged);
    const AutoSorter::Outcome outcome = performed(f.sorter, moves);
    EXPECT_EQ(outcome.moved, 2);
    EXPECT_EQ(outcome.failed, 0);
    const QString folder = f.home.filePath(QStringLiteral("Docs/New/PDFs/"));
    QFile moved(folder + QStringLiteral("report 3.pdf"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "new");
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("other.pdf")));
    EXPECT_EQ(f.sorter.lastMoves().size(), 2);
    EXPECT_EQ(lastMovesChanged.count(), 1);
    ASSERT_EQ(f.moved.size(), 2);
    EXPECT_EQ(f.moved[0], std::make_pair(items[0].path(), folder + QStringLiteral("report 3.pdf")));
    EXPECT_EQ(f.tellings, 1); // one call for the whole sort
    // The refresh may still be waiting in the event queue when the outcome arrives, so the queue
    // is emptied before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.refreshes, 1);

    // The user moved one sorted file on and put another file at its place:
    // that record is skipped and kept, nothing is replaced.
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("other.pdf"), f.home.filePath(QStringLiteral("elsewhere.pdf"))));
    f.home.createFile(QStringLiteral("Docs/New/PDFs/other.pdf"), "a different file");
    // Only report 3.pdf still matches what was recorded, so it alone returns, and under its
    // original name. The entry for other.pdf is reported with its reason and stays in the record.
    const UndoResult partly = undone(f.sorter);
    EXPECT_EQ(partly.back, 1);
    EXPECT_EQ(partly.stayed,
              (QList<StayedFile>{{folder + QStringLiteral("other.pdf"), StayReason::changedSinceMoved, 0}}));
    EXPECT_TRUE(QFile::exists(items[0].path()));
    EXPECT_FALSE(QFile::exists(items[1].path()));
    ASSERT_EQ(f.sorter.lastMoves().size(), 1);
    EXPECT_EQ(f.sorter.lastMoves()[0].from, items[1].path());
    EXPECT_EQ(f.moved.last(), std::make_pair(folder + QStringLiteral("report 3.pdf"), items[0].path()));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.refreshes, 2);
    // The kept entry is tried again and refused again, because a different file still lies at its
    // destination.
    EXPECT_EQ(undone(f.sorter).back, 0);
}

TEST(AutoSorterTest, UndoAfterARestartMovesBackAndKeepsWhatStayed)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("pdf"), QStringLiteral("~/PDFs"))});
    const QList<FileItem> items = {f.download(QStringLiteral("a.pdf")), f.download(QStringLiteral("report.pdf")),
                                   f.download(QStringLiteral("c.pdf"))};
    ASSERT_EQ(performed(f.sorter, f.sorter.plan(items)).moved, 3);
    // The records follow the order of the items, so index 1 is report.pdf, the file edited below.
    const QList<RenameRecord> sorted = f.sorter.lastMoves();

    // The user edits one sorted file; then the program starts again.
    const QString edited = f.home.filePath(QStringLiteral("PDFs/report.pdf"));
    QFile edit(edited);
    // Appending changes the file's size and time, so it no longer matches the identity stored when
    // it was moved.
    ASSERT_TRUE(edit.open(QIODevice::Append));
    edit.write(" and the user's edits");
    edit.close();
    // This sorter shares nothing in memory with the first one's last moves; whatever it knows of
    // them was read from the stored record.
    AutoSorter restarted(f.defaults, sortUndoRecordPath());
    ASSERT_TRUE(readRecord(restarted));
    EXPECT_EQ(restarted.lastMoves(), sorted);

    const UndoResult result = undone(restarted);
    EXPECT_EQ(result.back, 2);
    EXPECT_EQ(result.stayed, (QList<StayedFile>{{edited, StayReason::changedSinceMoved, 0}}));
    EXPECT_TRUE(QFile::exists(items[0].path()));
    EXPECT_TRUE(QFile::exists(items[2].path()));
    EXPECT_TRUE(QFile::exists(edited));
    EXPECT_FALSE(QFile::exists(items[1].path()));
    // What stayed is the record now, also for the next start.
    EXPECT_EQ(restarted.lastMoves(), QList<RenameRecord>{sorted[1]});
    AutoSorter again(f.defaults, sortUndoRecordPath());
    ASSERT_TRUE(readRecord(again));
    // A third sorter proves that the shortened record was written to disk and not just kept in
    // memory by the second.
    EXPECT_EQ(again.lastMoves(), QList<RenameRecord>{sorted[1]});

    // A record cut short (a disk that failed mid-write) undoes nothing.
    QFile stored(sortUndoRecordPath());
    ASSERT_TRUE(stored.open(QIODevice::ReadWrite));
    // Half a record must count as none. Acting on the part that survived could leave the user with
    // an incomplete undo that looks finished.
    ASSERT_TRUE(stored.resize(stored.size() / 2));
    stored.close();
    AutoSorter afterDamage(f.defaults, sortUndoRecordPath());
    ASSERT_TRUE(readRecord(afterDamage));
    EXPECT_TRUE(afterDamage.lastMoves().isEmpty());
    // An undo with nothing to do still starts and still calls back, with a count of 0.
    EXPECT_EQ(undone(afterDamage).back, 0);
    EXPECT_TRUE(QFile::exists(edited));
}

TEST(AutoSorterTest, ASortMadeWhileTheStoredRecordIsReadKeepsItsOwnRecord)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("pdf"), QStringLiteral("~/PDFs"))});
    ASSERT_EQ(performed(f.sorter, f.sorter.plan({f.download(QStringLiteral("old.pdf"))})).moved, 1);

    // The program starts again: the stored record is read on a worker.
    // Meanwhile no undo starts (it would store an empty record over the one
    // being read), but a sort does, and its record is the one that stays.
    AutoSorter restarted(f.defaults, sortUndoRecordPath());
    // The event loop has not run since the sorter was built, so the read cannot have been
    // delivered yet and the last moves are still empty.
    EXPECT_TRUE(restarted.isReadingUndoRecord());
    EXPECT_TRUE(restarted.lastMoves().isEmpty());
    EXPECT_FALSE(restarted.undoLastSort());
    const FileItem fresh = f.download(QStringLiteral("new.pdf"));
    // Waiting for this sort runs the event loop, so the old record may arrive before, during or
    // after the move. In each case the new sort's record has to win.
    ASSERT_EQ(performed(restarted, restarted.plan({fresh})).moved, 1);
    ASSERT_TRUE(readRecord(restarted));
    ASSERT_EQ(restarted.lastMoves().size(), 1);
    EXPECT_EQ(restarted.lastMoves()[0].from, fresh.path());

    // Looks at the stored side of the same rule: the late read must not have changed the file on
    // disk either. The undo then works from that file.
    AutoSorter again(f.defaults, sortUndoRecordPath());
    ASSERT_TRUE(readRecord(again));
    EXPECT_EQ(again.lastMoves(), restarted.lastMoves());
    EXPECT_EQ(undone(again).back, 1);
    EXPECT_TRUE(QFile::exists(fresh.path()));
}

TEST(AutoSorterTest, ADestinationWithoutUserAttributesTakesDownloadsButNotTaggedFiles)
{
    SorterFixture f;
    RamfsFolder stick;
    if (!stick.mounted())
        GTEST_SKIP() << "no ramfs folder to sort to (mounting one needs root): " << std::strerror(stick.error);
    const QString folder = stick.dir.filePath(QStringLiteral("Sorted"));
    f.sorter.setRules({makeRule(QStringLiteral("pdf"), folder)});
    // Three cases are set up: a file with no attributes, one with only its web origin and
    // referrer, and one that also carries a tag set by the user.
    const FileItem plain = f.download(QStringLiteral("plain.pdf"));
    f.home.createFile(QStringLiteral("Downloads/download.pdf"), "from the web");
    ASSERT_TRUE(f.home.setXattr(QStringLiteral("Downloads/download.pdf"), "user.xdg.origin.url", "https://example.org/d.pdf"));
    ASSERT_TRUE(f.home.setXattr(QStringLiteral("Downloads/download.pdf"), "user.xdg.referrer.url", "https://example.org/"));
    f.home.createFile(QStringLiteral("Downloads/tagged.pdf"), "tagged by the user");
    ASSERT_TRUE(f.home.setXattr(QStringLiteral("Downloads/tagged.pdf"), "user.xdg.tags", "Taxes"));
    ASSERT_TRUE(f.home.setXattr(QStringLiteral("Downloads/tagged.pdf"), "user.xdg.origin.url", "https://example.org/t.pdf"));
    // Recorded after the attributes were set, so the items describe the files in the state in
    // which they will be sorted.
    const QList<FileItem> items = {plain, recordOf(f.downloads + QStringLiteral("/download.pdf")),
                                   recordOf(f.downloads + QStringLiteral("/tagged.pdf"))};

    const AutoSorter::Outcome outcome = performed(f.sorter, f.sorter.plan(items));
    EXPECT_EQ(outcome.moved, 2);
    // The line is drawn at what the user would lose. A download's origin may be dropped on the
    // way, but a tag may not, so the tagged file stays in Downloads and is counted as failed.
    EXPECT_EQ(outcome.failed, 1);
    ASSERT_EQ(outcome.stayed.size(), 1);
    EXPECT_EQ(outcome.stayed[0].path, items[2].path());
    EXPECT_EQ(outcome.stayed[0].reason, StayReason::attributesNotKept);
    EXPECT_TRUE(readWhereFrom(QFile::encodeName(folder + QStringLiteral("/download.pdf"))).isEmpty());
    EXPECT_EQ(readTags(QFile::encodeName(items[2].path())), QStringList{"Taxes"});
    // Nothing half-made is left beside the moved files.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"download.pdf", "plain.pdf"}));
}

TEST(AutoSorterTest, ASortToAnotherFileSystemKeepsTagsAndOriginAndUndoBringsThemBack)
{
    SorterFixture f;
    QTemporaryDir other(QStringLiteral("/dev/shm/vantrello-sort-XXXXXX"));
    // A rename cannot cross file systems, so the test has meaning only if the two device numbers
    // differ. The validity check comes first because the identity of a missing folder could not be
    // read.
    if (!other.isValid() || identityOf(other.path())->device == identityOf(f.downloads)->device)
        GTEST_SKIP() << "no second file system";
    f.sorter.setRules({makeRule(QStringLiteral("iso"), other.filePath(QStringLiteral("Disk Images")))});
    f.home.createFile(QStringLiteral("Downloads/big.iso"), QByteArray(200000, 'i'));
    ASSERT_TRUE(f.home.setXattr(QStringLiteral("Downloads/big.iso"), "user.xdg.tags", "Blue"));
    ASSERT_TRUE(f.home.setXattr(QStringLiteral("Downloads/big.iso"), "user.xdg.origin.url", "https://example.org/big.iso"));
    // Taken before the move, to have the original modification time to compare with after each
    // crossing.
    const FileItem item = recordOf(f.downloads + QStringLiteral("/big.iso"));
    const QString sorted = other.filePath(QStringLiteral("Disk Images/big.iso"));

    EXPECT_EQ(performed(f.sorter, f.sorter.plan({item})).moved, 1);
    EXPECT_FALSE(QFile::exists(item.path()));
    EXPECT_EQ(readTags(QFile::encodeName(sorted)), QStringList{"Blue"});
    EXPECT_EQ(readWhereFrom(QFile::encodeName(sorted)), QStringList{"https://example.org/big.iso"});
    // A copy would normally carry the time at which it was written, so the original time has to be
    // put back on the new file.
    EXPECT_EQ(recordOf(sorted).modified(), item.modified());

    EXPECT_EQ(undone(f.sorter).back, 1);
    EXPECT_FALSE(QFile::exists(sorted));
    EXPECT_EQ(readTags(QFile::encodeName(item.path())), QStringList{"Blue"});
    EXPECT_EQ(readWhereFrom(QFile::encodeName(item.path())), QStringList{"https://example.org/big.iso"});
    EXPECT_EQ(recordOf(item.path()).modified(), item.modified());
}

// A destination typed with "." and ".." steps sorts to the folder it names,
// also across volumes, where each move goes through the operation journal,
// and leaves nothing there to settle.
TEST(AutoSorterTest, ADestinationWithDotStepsSortsToTheFolderItNames)
{
    SorterFixture f;
    QTemporaryDir other(QStringLiteral("/dev/shm/vantrello-sort-XXXXXX"));
    // Without a second file system the test does not skip. It falls back to the home folder, where
    // the path handling is still checked.
    const bool otherVolume = other.isValid() && identityOf(other.path())->device != identityOf(f.downloads)->device;
    const QString base = otherVolume ? other.path() : f.home.path();
    const struct
    {
        // The path as a user might type it, and next to it the folder it must lead to. For
        // example, "Sorted/../Other/./" leads to "Other".
        QString typed;
        QString folder;
    } cases[] = {
        {base + "/Sorted/./Photos", base + "/Sorted/Photos"},
        {base + "/Sorted/../Other/./", base + "/Other"},
    };
    for (const auto &c : cases) {
        f.sorter.setRules({makeRule(QStringLiteral("png"), c.typed)});
        // The same name can be used in each round because the sort before it moved the file away,
        // to a different folder each time.
        const FileItem item = f.download(QStringLiteral("beach.png"), "beach");
        const AutoSorter::Outcome outcome = performed(f.sorter, f.sorter.plan({item}));
        EXPECT_EQ(outcome.moved, 1) << qPrintable(c.typed);
        EXPECT_FALSE(QFile::exists(item.path())) << qPrintable(c.typed);
        ASSERT_EQ(f.sorter.lastMoves().size(), 1) << qPrintable(c.typed);
        // The record must hold the resolved path, not the typed one, since an undo later looks for
        // the file at exactly this place.
        EXPECT_EQ(f.sorter.lastMoves()[0].to, c.folder + "/beach.png");
        // Runs the recovery meant for interrupted work. Finding nothing settled, waiting or
        // unsettled shows that the finished move closed its journal entry.
        const SettleReport settled = settleInterruptedOperations();
        EXPECT_EQ(settled.settled + settled.waiting, 0) << qPrintable(c.typed);
        EXPECT_TRUE(settled.unsettled.isEmpty()) << qPrintable(c.typed);
        EXPECT_TRUE(QDir(operationJournalFolder()).isEmpty()) << qPrintable(c.typed);
    }
}

TEST(AutoSorterTest, UndoSkipsAFileWhoseOldPlaceIsTaken)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("txt"), QStringLiteral("~/Texts"))});
    const FileItem item = f.download(QStringLiteral("a.txt"), "sorted");
    ASSERT_EQ(performed(f.sorter, f.sorter.plan({item})).moved, 1);
    // A new download now has the name the sorted file would return to. Undo must neither replace
    // it nor choose another name, so the sorted file stays in Texts.
    f.home.createFile(QStringLiteral("Downloads/a.txt"), "newcomer");
    const UndoResult result = undone(f.sorter);
    EXPECT_EQ(result.back, 0);
    EXPECT_EQ(result.stayed, (QList<StayedFile>{{f.home.filePath(QStringLiteral("Texts/a.txt")),
                                                StayReason::oldPlaceTaken, 0}}));
    QFile kept(f.home.filePath(QStringLiteral("Texts/a.txt")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "sorted");
}

TEST(AutoSorterTest, FailedMovesAreCountedAndKeepThePreviousUndo)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("txt"), QStringLiteral("~/Texts"))});
    const FileItem first = f.download(QStringLiteral("first.txt"));
    // This successful sort provides the undo record that the failing sort below must leave as it
    // is.
    ASSERT_EQ(performed(f.sorter, f.sorter.plan({first})).moved, 1);
    const QList<RenameRecord> undo = f.sorter.lastMoves();

    const FileItem vanished = f.download(QStringLiteral("gone.txt"));
    const FileItem changed = f.download(QStringLiteral("changed.txt"), "one");
    const auto moves = f.sorter.plan({vanished, changed});
    QFile::remove(vanished.path());
    // Rewritten after it was found: not the file that was planned.
    QFile rewrite(changed.path());
    ASSERT_TRUE(rewrite.open(QIODevice::WriteOnly));
    rewrite.write("two, longer");
    // Flushed before the time is set, because bytes written later, on closing, would update the
    // modification time again.
    rewrite.flush();
    // Moves the time on by five whole seconds, so the change is visible even where file times are
    // coarse.
    rewrite.setFileTime(changed.modified().addSecs(5), QFileDevice::FileModificationTime);
    rewrite.close();

    const AutoSorter::Outcome outcome = performed(f.sorter, moves);
    EXPECT_EQ(outcome.moved, 0);
    EXPECT_EQ(outcome.failed, 2);
    // A sort that moved nothing has nothing to undo, so it must not take the place of the record
    // of the sort before it.
    EXPECT_EQ(f.sorter.lastMoves(), undo);
    EXPECT_TRUE(QFile::exists(changed.path()));
}

TEST(AutoSorterTest, DestinationFolderThatCannotBeMadeIsAFailure)
{
    SorterFixture f;
    // No folder can be created beneath a plain file, so making the destination fails whatever
    // rights the test runs with.
    f.home.createFile(QStringLiteral("blocker"), "a file where a folder should be");
    f.sorter.setRules({makeRule(QStringLiteral("txt"), QStringLiteral("~/blocker/Texts"))});
    const FileItem item = f.download(QStringLiteral("a.txt"));
    const AutoSorter::Outcome outcome = performed(f.sorter, f.sorter.plan({item}));
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_TRUE(QFile::exists(item.path()));
}

TEST(AutoSorterTest, TickSortsOnlyFilesThatArrivedAfterSwitchingOnAndAreOlderThanAMinute)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("txt"), QStringLiteral("~/Texts"))});
    const FileItem item = f.download(QStringLiteral("a.txt"));
    // Falls back to the creation time when no added time is known. Every clock value below is
    // counted from this moment, so the test does not depend on how fast it runs.
    const QDateTime arrived = item.added().value_or(item.created());

    f.sorter.autoSortTick({item}); // off
    settle(f.sorter);
    EXPECT_TRUE(QFile::exists(item.path()));

    // Switching on 30 seconds before the arrival makes the file eligible, so from here on its age
    // alone decides.
    f.now = arrived.addSecs(-30);
    f.sorter.setAutoEnabled(true);
    EXPECT_EQ(f.sorter.enabledSince(), f.now);
    EXPECT_EQ(f.defaults.dateValue("autoSortSince"), f.now);

    // At exactly 60 seconds the file has to wait, and at 61 it is sorted. The limit is "more than
    // a minute", not "at least".
    f.now = arrived.addSecs(60);
    f.sorter.autoSortTick({item}); // exactly a minute old: waits
    settle(f.sorter);
    EXPECT_TRUE(QFile::exists(item.path()));
    EXPECT_EQ(f.refreshes, 0);

    f.now = arrived.addSecs(61);
    f.sorter.autoSortTick({item});
    settle(f.sorter);
    EXPECT_FALSE(QFile::exists(item.path()));
    EXPECT_TRUE(QFile::exists(f.home.filePath(QStringLiteral("Texts/a.txt"))));

    // Off and on again: files that came before the new switch-on stay.
    const FileItem earlier = f.download(QStringLiteral("b.txt"));
    f.sorter.setAutoEnabled(false);
    // Switching off leaves the stored time in place; the next switch-on replaces it.
    EXPECT_TRUE(f.defaults.dateValue("autoSortSince").has_value());
    // Switches on one second after b.txt arrived. At the tick the file is 121 seconds old, so its
    // age would allow a sort and only the switch-on time holds it back.
    f.now = earlier.added().value_or(earlier.created()).addSecs(1);
    f.sorter.setAutoEnabled(true);
    f.now = f.now.addSecs(120);
    f.sorter.autoSortTick({earlier});
    settle(f.sorter);
    EXPECT_TRUE(QFile::exists(earlier.path()));
}

TEST(AutoSorterTest, SettingsAreReadAndWritten)
{
    SorterFixture f;
    const SortRule rule = makeRule(QStringLiteral("pdf"), QStringLiteral("~/PDFs"));
    QSignalSpy rulesChanged(&f.sorter, &AutoSorter::rulesChanged);
    f.sorter.setRules({rule});
    // Setting equal rules again is not a change and sends no second signal.
    f.sorter.setRules({rule});
    EXPECT_EQ(rulesChanged.count(), 1);
    // The rules are stored as JSON text inside a string setting, so they have to be parsed once
    // more after the setting is read.
    const QJsonDocument stored = QJsonDocument::fromJson(f.defaults.stringValue("sortRules").toUtf8());
    ASSERT_TRUE(stored.isArray());
    EXPECT_EQ(SortRule::fromJson(stored.array().first().toObject()), rule);

    // Rules and switches are ready as soon as the sorter is built. Only the undo record is read in
    // the background, so there is no need to wait here.
    AutoSorter again(f.defaults, sortUndoRecordPath());
    EXPECT_EQ(again.rules(), QList<SortRule>{rule});
    EXPECT_FALSE(again.autoEnabled());
    EXPECT_FALSE(again.enabledSince());

    // Switched on elsewhere (the settings window): taken over, with its time.
    QSignalSpy changed(&again, &AutoSorter::autoEnabledChanged);
    // Written straight to the settings and not through the sorter, which must notice the change,
    // take it over at once and signal it a single time.
    f.defaults.setValue("autoSortEnabled", true);
    EXPECT_TRUE(again.autoEnabled());
    EXPECT_TRUE(again.enabledSince());
    EXPECT_EQ(changed.count(), 1);
}

TEST(AutoSorterTest, UnreadableStoredRulesAreSetAsideNotErased)
{
    SorterFixture f;
    const SortRule good = makeRule(QStringLiteral("pdf"), QStringLiteral("~/PDFs"));
    QJsonObject bad = good.toJson();
    // A string where a boolean belongs makes this one rule unreadable. Its good neighbour in the
    // same array must still load.
    bad.insert("enabled", "yes");
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{good.toJson(), bad}).toJson(QJsonDocument::Compact));
    f.defaults.setValue("sortRules", text);

    AutoSorter sorter(f.defaults, sortUndoRecordPath());
    EXPECT_EQ(sorter.rules(), QList<SortRule>{good});
    EXPECT_EQ(sorter.unreadableRuleCount(), 1);
    EXPECT_EQ(f.defaults.stringValue("sortRules"), text); // nothing written at creation

    // Storing new rules overwrites the text that held the bad one, so the bad one is first copied,
    // unaltered, to a setting of its own.
    sorter.setRules({});
    const QJsonDocument aside = QJsonDocument::fromJson(f.defaults.stringValue("sortRules.unreadable").toUtf8());
    EXPECT_EQ(aside.array(), QJsonArray{bad});
    EXPECT_EQ(f.defaults.stringValue("sortRules"), "[]");
    // The rules setting is now an empty array, so the count of 1 can only come from the rule that
    // was set aside.
    EXPECT_EQ(AutoSorter(f.defaults, sortUndoRecordPath()).unreadableRuleCount(), 1);
}

TEST(AutoSorterTest, DestinationExpansion)
{
    // The tilde stands for this temporary home, so the expected paths are built from it and not
    // from the real user's folder.
    TempHome home;
    EXPECT_EQ(expandDestination("~"), QDir::cleanPath(home.path()));
    EXPECT_EQ(expandDestination("~/Docs"), QDir::cleanPath(home.path()) + "/Docs");
    EXPECT_EQ(expandDestination("/srv/x"), "/srv/x");
    EXPECT_EQ(expandDestination("~/Sorted/./Photos/"), QDir::cleanPath(home.path()) + "/Sorted/Photos");
    // The steps are worked out on the text alone: "USB/.." cancels out although no such folder
    // need exist.
    EXPECT_EQ(expandDestination("/media/me/USB/../USB2"), "/media/me/USB2");
    // Relative paths, another user's home and empty text give no value at all, so a rule with such
    // a destination moves nothing.
    EXPECT_FALSE(expandDestination("Documents"));
    EXPECT_FALSE(expandDestination("~other/x"));
    EXPECT_FALSE(expandDestination(""));
}

} // namespace

namespace {

// Runs `work` in a child process as an unprivileged user (root passes every
// permission check) and gives its exit status; the test's own process keeps
// its rights. Without root the child simply runs as the same user.
int runUnprivileged(const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    // The child has only the thread that forked; the pool's workers do not exist in it, so the
    // work must not wait for them. Leaving through _exit skips destructors, which would otherwise
    // delete the parent's temporary home.
    if (child == 0) {
        // The group is changed first, because after giving up the user id the process may no
        // longer change its group. Status 3 marks a failure to drop the rights, apart from status
        // 1 for work that gave false.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status. It gives -1, which a caller expecting 0 sees
    // as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AutoSorterTest, ADestinationThatDeniesWritingFailsAndLosesNothing)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("txt"), QStringLiteral("~/Locked"))});
    const FileItem item = f.download(QStringLiteral("a.txt"), "keep me");
    // The modes below leave the home searchable and Downloads writable for everyone, and deny
    // writing in Locked alone. A failure can then come only from the destination, not from the
    // source.
    const QString locked = f.home.mkdir(QStringLiteral("Locked"));
    ::chmod(QFile::encodeName(f.home.path()).constData(), 0755);
    ::chmod(QFile::encodeName(f.downloads).constData(), 0777);
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    const auto moves = f.sorter.plan({item});
    ASSERT_EQ(moves.size(), 1);
    // A folder that may not even be searched: whether the name is free
    // cannot be found out, and that must end in a failure, not a hang.
    const QString sealed = f.home.createDir(QStringLiteral("Sealed"));
    f.home.createFile(QStringLiteral("Sealed/a.txt"), "theirs");
    ::chmod(QFile::encodeName(sealed).constData(), 0700);
    // A copy of the planned move aimed at the other folder. Both moves concern the same file,
    // which works because the first is expected to fail and leave it in place.
    AutoSorter::PlannedMove intoSealed = moves.first();
    intoSealed.rule.destination = QStringLiteral("~/Sealed");

    const int status = runUnprivileged([&] {
        // Really denied for this user, or the test proves nothing.
        if (::access(QFile::encodeName(locked).constData(), W_OK) == 0
            || ::access(QFile::encodeName(sealed).constData(), X_OK) == 0)
            return false;
        // The static function does its work right here, on the child's only thread, without the
        // pool or an event loop.
        const FileOperation::Outcome outcome = AutoSorter::moveFiles({moves.first(), intoSealed});
        return outcome.records.isEmpty() && outcome.failed == 2;
    });
    EXPECT_EQ(status, 0);
    QFile kept(item.path());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
    // Also shows that no partial or temporary file was left at the destination.
    EXPECT_TRUE(QDir(locked).isEmpty());
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

} // namespace

namespace {

TEST(AutoSorterTest, LongAndHostileNames)
{
    SorterFixture f;
    f.sorter.setRules({makeRule(QStringLiteral("txt"), QStringLiteral("~/Texts"))});
    // 251 letters and the four of ".txt" make 255 bytes, the longest name common Linux file
    // systems take. The name is already used in Texts, and adding " 2" would make it 257.
    const QString longName = QString(251, u'n') + QStringLiteral(".txt"); // 255 bytes
    f.home.createFile(QStringLiteral("Texts/") + longName, "already there");
    const FileItem tooLong = f.download(longName, "long");
    // A leading dash and a line break would upset a command line, but here they are ordinary
    // characters of a name and must survive the move unchanged.
    const FileItem dashes = f.download(QStringLiteral("-rf\n--x.txt"), "dashes");
    f.home.createFile(QStringLiteral("Texts/NOTE.txt"), "upper");
    // Differs from the file in Texts by case alone. On a case-sensitive file system these are two
    // names, so it needs no number and both files exist afterwards.
    const FileItem caseTwin = f.download(QStringLiteral("note.txt"), "lower");

    // A name that is no valid UTF-8 cannot be named back exactly: its record
    // points nowhere, so it counts as failed and stays as it is.
    const QByteArray rawName = QFile::encodeName(f.downloads) + "/bad\xff\xfe.txt";
    ::close(::open(rawName.constData(), O_CREAT | O_WRONLY, 0644));
    // Decoding replaces the invalid bytes, so the item's path no longer leads to the real file.
    // The category is given directly here.
    const FileItem invalid = record(QFile::decodeName(rawName), FileCategory::documents);

    const AutoSorter::Outcome outcome = performed(f.sorter, f.sorter.plan({tooLong, dashes, caseTwin, invalid}));
    // The numbered name would pass the 255-byte limit: that file stays.
    EXPECT_EQ(outcome.moved, 2);
    // The two failures are the overlong name and the undecodable one; the name with dashes and the
    // lower-case note are the two that move.
    EXPECT_EQ(outcome.failed, 2);
    // Asks the system with the raw bytes, since a QString could not spell this name.
    EXPECT_EQ(::access(rawName.constData(), F_OK), 0);
    ::unlink(rawName.constData()); // the fixture cannot name it to clean up
    EXPECT_TRUE(QFile::exists(tooLong.path()));
    EXPECT_TRUE(QFile::exists(f.home.filePath(QStringLiteral("Texts/-rf\n--x.txt"))));
    EXPECT_TRUE(QFile::exists(f.home.filePath(QStringLiteral("Texts/note.txt"))));
    EXPECT_TRUE(QFile::exists(f.home.filePath(QStringLiteral("Texts/NOTE.txt"))));
}

} // namespace
