#include "FileOpsFixture.h"

#include "Vantrello/fileops/Renamer.h"
#include "support/TestDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct RenameFixture
{
    TestDir dir;
    Renamer renamer;
    QStringList selected{QStringLiteral("unset")};
    int refreshes = 0;
    int moves = 0;

    RenameFixture()
    {
        renamer.setHooks({[this](const QString &, const QString &) { ++moves; }, [this] { ++refreshes; },
                          [this](const QStringList &paths) { selected = paths; }});
    }

    FileItem file(const QString &name, const QByteArray &bytes = "x") { return recordOf(dir.createFile(name, bytes)); }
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
    const Renamer::Outcome outcome = f.renamer.applyRenames(
        {{a, "Beach"}, {b, "Beach"}, {c, "Shopping: list"}, {d, "keep"}, {e, "??"}});
    EXPECT_EQ(outcome.renamed, 3);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(f.names(), (QStringList{"Beach 2.JPG", "Beach 3.JPG", "Beach.JPG", "Shopping list", "bad.txt",
                                      "keep.txt"}));
    EXPECT_EQ(f.selected, (QStringList{f.path("Beach 2.JPG"), f.path("Beach 3.JPG"), f.path("Shopping list")}));
    EXPECT_EQ(f.moves, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.refreshes, 1);
}

TEST(RenamerTest, SwapChainAndUndo)
{
    RenameFixture f;
    const FileItem one = f.file("One.txt", "1");
    const FileItem two = f.file("Two.txt", "2");
    EXPECT_EQ(f.renamer.applyRenames({{one, "Two"}, {two, "One"}}).renamed, 2);
    EXPECT_EQ(f.names(), (QStringList{"One.txt", "Two 2.txt"}));
    EXPECT_EQ(f.renamer.lastRenames().size(), 2);

    EXPECT_EQ(f.renamer.undoLastRenames(), 2);
    QFile first(f.path("One.txt"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "1");
    EXPECT_EQ(f.names(), (QStringList{"One.txt", "Two.txt"}));
    EXPECT_TRUE(f.renamer.lastRenames().isEmpty());
    EXPECT_EQ(f.renamer.undoLastRenames(), 0);
}

TEST(RenamerTest, UndoSkipsOldNamesTakenAndFilesReplaced)
{
    RenameFixture f;
    const FileItem a = f.file("a.txt", "a");
    const FileItem b = f.file("b.txt", "b");
    ASSERT_EQ(f.renamer.applyRenames({{a, "Alpha"}, {b, "Beta"}}).renamed, 2);
    f.dir.createFile("a.txt", "newcomer");
    // Beta replaced by another file of the same name: not the one renamed.
    QFile::remove(f.path("Beta.txt"));
    f.dir.createFile("Beta.txt", "other");
    EXPECT_EQ(f.renamer.undoLastRenames(), 0);
    EXPECT_EQ(f.names(), (QStringList{"Alpha.txt", "Beta.txt", "a.txt"}));
}

TEST(RenamerTest, CaseOnlyRenameAndUnchangedNames)
{
    RenameFixture f;
    const FileItem photo = f.file("photo.JPG");
    EXPECT_EQ(f.renamer.applyRenames({{photo, "Photo"}}).renamed, 1);
    EXPECT_EQ(f.names(), QStringList{"Photo.JPG"});

    // A batch that changes nothing keeps the previous undo record and
    // empties the selection.
    const QList<RenameRecord> previous = f.renamer.lastRenames();
    const Renamer::Outcome same = f.renamer.applyRenames({{recordOf(f.path("Photo.JPG")), " Photo "}});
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
    const Renamer::Outcome outcome = f.renamer.applyRenames(
        {{weird, "--help\nme"}, {vanished, "Here"}, {f.file("long.txt"), QString(300, u'\u00E9')}});
    EXPECT_EQ(outcome.renamed, 2);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_TRUE(f.names().contains("help me.txt"));
    EXPECT_TRUE(f.names().contains(QString(60, u'\u00E9') + ".txt"));
}

} // namespace
