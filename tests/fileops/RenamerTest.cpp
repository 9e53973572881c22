/*
 * Drives a Renamer over real files in a temporary folder and compares the outcome counts, the
 * folder listing and the undo record with what is expected. Each test builds a RenameFixture,
 * creates files and passes rename() pairs of a file and its wanted name, without the extension.
 * Renaming and undoing report through callbacks, so the helpers run the event loop until the
 * result has arrived and the tests read as plain sequences.
 */
#include "FileOpsFixture.h"

#include "Vantrello/fileops/Renamer.h"
#include "support/TestDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the renamer has read its stored undo record.
bool readRecord(const Renamer &renamer)
{
    return QTest::qWaitFor([&] { return !renamer.isReadingUndoRecord(); }, 30000);
}

struct RenameFixture
{
    TestDir dir;
    TestDir data; // the stored undo record
    // Declared after data, whose path it takes, and so destroyed before either folder is. The
    // record lies in a folder of its own, so names() never lists it.
    Renamer renamer{data.filePath(QStringLiteral("rename-undo.json"))};
    // Lets a test tell an empty selection passed to the hook from a hook that never ran.
    QStringList selected{QStringLiteral("unset")};
    int refreshes = 0;
    int moves = 0;

    RenameFixture()
    {
        EXPECT_TRUE(readRecord(renamer));
        renamer.setHooks({[this](const QList<RenameRecord> &records) { moves += int(records.size()); },
                          [this] { ++refreshes; }, [this](const QStringList &paths) { selected = paths; }});
    }

    Renamer::Outcome rename(const Renamer::Renames &renames)
    {
        std::optional<Renamer::Outcome> outcome;
        EXPECT_TRUE(renamer.applyRenames(renames, [&](const Renamer::Outcome &result) { outcome = result; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
        return outcome.value_or(Renamer::Outcome{-1, -1});
    }

    // Static and given its renamer, so a test can undo through a second Renamer that read the same
    // stored record.
    static UndoResult undo(Renamer &by)
    {
        std::optional<UndoResult> result;
        EXPECT_TRUE(by.undoLastRenames([&](const UndoResult &made) { result = made; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        return result.value_or(UndoResult{-1, 0, {}});
    }
    UndoResult undo() { return undo(renamer); }

    FileItem file(const QString &name, const QByteArray &bytes = "x") { return recordOf(dir.createFile(name, bytes)); }
    // Sorted by character code: a space comes before a dot and capitals before small letters, so
    // "Beach 2.JPG" precedes "Beach.JPG" and "Shopping list" precedes "bad.txt".
    QStringList names() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST(RenamerTest, RenamesKeepTheExtensionAndNumberCollisions)
{
    RenameFixture f;
    const FileItem a = f.file("IMG_1.JPG");
    const FileItem b = f.file("IMG_2.JPG");
    const FileItem c = f.file("notes");
    const FileItem d = f.file("keep.txt");
    const FileItem e = f.file("bad.txt");
    f.file("Beach.JPG", "someone else's");
    const Renamer::Outcome outcome = f.rename(
        {{a, "Beach"}, {b, "Beach"}, {c, "Shopping: list"}, {d, "keep"}, {e, "??"}});
    EXPECT_EQ(outcome.renamed, 3);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(f.names(), (QStringList{"Beach 2.JPG", "Beach 3.JPG", "Beach.JPG", "Shopping list", "bad.txt",
                                      "keep.txt"}));
    EXPECT_EQ(f.selected, (QStringList{f.path("Beach 2.JPG"), f.path("Beach 3.JPG"), f.path("Shopping list")}));
    EXPECT_EQ(f.moves, 3);
    // Runs what is still queued, so a late refresh is counted and a second one would show: the
    // batch of three gives one refresh.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.refreshes, 1);
}

TEST(RenamerTest, SwapChainAndUndo)
{
    RenameFixture f;
    const FileItem one = f.file("One.txt", "1");
    const FileItem two = f.file("Two.txt", "2");
    // Renames go in order: Two.txt still exists when one is handled, so that file becomes Two
    // 2.txt, which frees One.txt for two.
    EXPECT_EQ(f.rename({{one, "Two"}, {two, "One"}}).renamed, 2);
    EXPECT_EQ(f.names(), (QStringList{"One.txt", "Two 2.txt"}));
    EXPECT_EQ(f.renamer.lastRenames().size(), 2);

    // The later rename has to be undone first, since Two 2.txt can't return to One.txt while the
    // other file is there.
    EXPECT_EQ(f.undo().back, 2);
    QFile first(f.path("One.txt"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "1");
    EXPECT_EQ(f.names(), (QStringList{"One.txt", "Two.txt"}));
    EXPECT_TRUE(f.renamer.lastRenames().isEmpty());
    EXPECT_EQ(f.undo().back, 0);
}

TEST(RenamerTest, UndoSkipsOldNamesTakenAndFilesReplaced)
{
    RenameFixture f;
    const FileItem a = f.file("a.txt", "a");
    const FileItem b = f.file("b.txt", "b");
    ASSERT_EQ(f.rename({{a, "Alpha"}, {b, "Beta"}}).renamed, 2);
    f.dir.createFile("a.txt", "newcomer");
    // Beta replaced by another file of the same name: not the one renamed.
    QFile::remove(f.path("Beta.txt"));
    // The length differs too, 5 bytes against 1, so the files can be told apart even if the inode
    // number is used again.
    f.dir.createFile("Beta.txt", "other");
    const UndoResult result = f.undo();
    EXPECT_EQ(result.back, 0);
    EXPECT_EQ(result.stayed, (QList<StayedFile>{{f.path("Alpha.txt"), StayReason::oldPlaceTaken, 0},
                                                {f.path("Beta.txt"), StayReason::changedSinceMoved, 0}}));
    EXPECT_EQ(f.names(), (QStringList{"Alpha.txt", "Beta.txt", "a.txt"}));
    // Nothing went back, so both records remain for another try.
    EXPECT_EQ(f.renamer.lastRenames().size(), 2);
}

TEST(RenamerTest, UndoAfterARestartRenamesBackAndKeepsWhatStayed)
{
    RenameFixture f;
    const FileItem a = f.file("IMG_1.jpg", "one");
    const FileItem b = f.file("IMG_2.jpg", "two");
    ASSERT_EQ(f.rename({{a, "Beach"}, {b, "Dinner"}}).renamed, 2);

    // Rewritten in place with as many bytes: only its time tells.
    QFile rewrite(f.path("Dinner.jpg"));
    ASSERT_TRUE(rewrite.open(QIODevice::WriteOnly));
    rewrite.write("TWO");
    // Written out before the time is set, as a write at close would stamp the file with the
    // current time again.
    rewrite.flush();
    ASSERT_TRUE(rewrite.setFileTime(b.modified().addSecs(10), QFileDevice::FileModificationTime));
    rewrite.close();

    const QString stored = f.data.filePath(QStringLiteral("rename-undo.json"));
    // A second Renamer on the same path plays the restart: it knows the renames just from the
    // stored file.
    Renamer restarted(stored);
    ASSERT_TRUE(readRecord(restarted));
    EXPECT_EQ(restarted.lastRenames(), f.renamer.lastRenames());
    const UndoResult result = RenameFixture::undo(restarted);
    EXPECT_EQ(result.back, 1);
    EXPECT_EQ(result.stayed, (QList<StayedFile>{{f.path("Dinner.jpg"), StayReason::changedSinceMoved, 0}}));
    EXPECT_EQ(f.names(), (QStringList{"Dinner.jpg", "IMG_1.jpg"}));
    ASSERT_EQ(restarted.lastRenames().size(), 1);
    Renamer again(stored);
    ASSERT_TRUE(readRecord(again));
    EXPECT_EQ(again.lastRenames(), restarted.lastRenames());
}

TEST(RenamerTest, CaseOnlyRenameAndUnchangedNames)
{
    RenameFixture f;
    const FileItem photo = f.file("photo.JPG");
    EXPECT_EQ(f.rename({{photo, "Photo"}}).renamed, 1);
    EXPECT_EQ(f.names(), QStringList{"Photo.JPG"});

    // A batch that changes nothing keeps the previous undo record and
    // empties the selection.
    const QList<RenameRecord> previous = f.renamer.lastRenames();
    // The item is read anew because the file was renamed after photo was made. The outer spaces
    // are trimmed, which leaves the name it already has.
    const Renamer::Outcome same = f.rename({{recordOf(f.path("Photo.JPG")), " Photo "}});
    EXPECT_EQ(same.renamed, 0);
    EXPECT_EQ(same.failed, 0);
    EXPECT_EQ(f.renamer.lastRenames(), previous);
    EXPECT_TRUE(f.selected.isEmpty());
}

TEST(RenamerTest, HostileAndLongNames)
{
    RenameFixture f;
    const FileItem weird = recordOf(f.dir.createFile(QStringLiteral("-n\nx.txt")));
    const FileItem vanished = f.file("gone.txt");
    QFile::remove(vanished.path());
    const Renamer::Outcome outcome = f.rename(
        {{weird, "--help\nme"}, {vanished, "Here"}, {f.file("long.txt"), QString(300, u'\u00E9')}});
    // The vanished file fails alone and the other two are still renamed. Leading dashes go and a
    // line break becomes a space, which gives "help me"; the 300 letters are cut to 60.
    EXPECT_EQ(outcome.renamed, 2);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_TRUE(f.names().contains("help me.txt"));
    EXPECT_TRUE(f.names().contains(QString(60, u'\u00E9') + ".txt"));
}

TEST(RenamerTest, ANulNeverCutsANameAndManyFilesNumberOneName)
{
    RenameFixture f;
    // Typed or read from a file's contents: the NUL is no end of the name.
    const FileItem invoice = f.file("a.pdf");
    const QString withNul = QStringLiteral("Acme") + QChar(0) + QStringLiteral("Invoice");
    EXPECT_EQ(f.rename({{invoice, withNul}}).renamed, 1);
    EXPECT_EQ(f.names(), QStringList{"Acme Invoice.pdf"});

    // Many files to one name, with some numbers already taken and one file
    // that already has the name it would get: numbered on from what is free,
    // and that file keeps its name.
    f.file("Note.txt", "theirs");
    f.file("Note 3.txt", "theirs");
    const FileItem keeps = f.file("Note 2.txt", "mine");
    Renamer::Renames renames;
    for (int i = 0; i < 5; ++i)
        renames.append({f.file(QStringLiteral("n%1.txt").arg(i)), "Note"});
    renames.append({keeps, "Note"});
    // Note, Note 2 and Note 3 are taken, so the five new files get 4 to 8. keeps asks for Note as
    // well, but its own Note 2 is what it would get, so it isn't counted.
    const Renamer::Outcome outcome = f.rename(renames);
    EXPECT_EQ(outcome.renamed, 5);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(f.names(), (QStringList{"Acme Invoice.pdf", "Note 2.txt", "Note 3.txt", "Note 4.txt", "Note 5.txt",
                                      "Note 6.txt", "Note 7.txt", "Note 8.txt", "Note.txt"}));
    QFile kept(f.path("Note 2.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
}

} // namespace
