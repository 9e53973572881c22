#include "Vantrello/platform/FileIdentity.h"
#include "Vantrello/platform/OperationJournal.h"
#include "Vantrello/platform/TrashRecord.h"
#include "Vantrello/platform/TrashRestore.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Putting back from a Trash folder laid out as the freedesktop Trash has it
// (files/ and info/), made by the test, so that every state a file can be
// in meanwhile is set up exactly.

namespace {



// Documents/report.pdf, trashed into Trash/files/report.pdf with its record.
struct TrashFixture
{
    TestDir dir;
    QString journal = dir.filePath("journal");
    QString original = dir.filePath("Documents/report.pdf");
    QString trash = dir.createDir("Trash");
    QString inTrash = dir.createFile("Trash/files/report.pdf", "the report");
    QString record = dir.filePath("Trash/info/report.pdf.trashinfo");

    TrashFixture()
    {
        dir.createDir("Documents");
        writeRecord("2026-12-17T10:00:00");
    }

    void writeRecord(const QByteArray &date)
    {
        dir.createFile("Trash/info/report.pdf.trashinfo",
                       "[Trash Info]\nPath=" + QFile::encodeName(original).toPercentEncoding("/")
                           + "\nDeletionDate=" + date + "\n");
    }

    TrashedFile trashed() const
    {
        return TrashedFile{QFile::encodeName(original), QFile::encodeName(trash), "report.pdf", {},
                           "2026-12-17T10:00:00", *identityOf(inTrash)};
    }
};

struct RestoreCase
{
    const char *name;
    // Brings the files into the state they are in when the undo comes.
    std::function<void(TrashFixture &)> meanwhile;
    RestoreStatus status;
    QByteArray atOriginal;      // what the original place holds after
    QStringList inTrashFiles;   // what files/ holds after
    QStringList inTrashRecords; // what info/ holds after
};

} // namespace

TEST(TrashRestoreTest, AFileGoesBackOnlyWhenItIsStillTheOneTrashedAndItsPlaceIsFree)
{
    const QStringList file{"report.pdf"};
    const QStringList record{"report.pdf.trashinfo"};
    const QList<RestoreCase> cases = {
        {"nothing happened meanwhile", [](TrashFixture &) {}, RestoreStatus::restored, "the report", {}, {}},
        {"another file now at its place",
         [](TrashFixture &f) { f.dir.createFile("Documents/report.pdf", "a new report"); }, RestoreStatus::occupied,
         "a new report", file, record},
        {"a dangling link now at its place", [](TrashFixture &f) {
             ASSERT_EQ(::symlink("nowhere", QFile::encodeName(f.original).constData()), 0);
         }, RestoreStatus::occupied, "<missing>", file, record},
        {"its folder removed", [](TrashFixture &f) { ASSERT_TRUE(QDir(f.dir.filePath("Documents")).removeRecursively()); },
         RestoreStatus::folderGone, "<missing>", file, record},
        {"trashed again later under the same name (another deletion date)",
         [](TrashFixture &f) { f.writeRecord("2026-12-17T11:30:00"); }, RestoreStatus::notInTrash, "<missing>", file,
         record},
        {"another file in the Trash under its name", [](TrashFixture &f) {
             QFile::remove(f.inTrash);
             f.dir.createFile("Trash/files/report.pdf", "the report");
         }, RestoreStatus::notInTrash, "<missing>", file, record},
        {"changed in the Trash", [](TrashFixture &f) {
             QFile out(f.inTrash);
             ASSERT_TRUE(out.open(QIODevice::Append));
             out.write(" and more");
         }, RestoreStatus::notInTrash, "<missing>", file, record},
        {"restored from the file manager already", [](TrashFixture &f) {
             ASSERT_TRUE(QFile::rename(f.inTrash, f.original));
             QFile::remove(f.record);
         }, RestoreStatus::notInTrash, "the report", {}, {}},
    };
    for (const RestoreCase &c : cases) {
        SCOPED_TRACE(c.name);
        TrashFixture f;
        const TrashedFile trashed = f.trashed();
        c.meanwhile(f);
        EXPECT_EQ(restoreFromTrash(trashed, f.journal).status, c.status);
        EXPECT_EQ(fileContents(f.original), c.atOriginal);
        EXPECT_EQ(folderEntries(f.dir.filePath("Trash/files")), c.inTrashFiles);
        EXPECT_EQ(folderEntries(f.dir.filePath("Trash/info")), c.inTrashRecords);
        // Every step is over: nothing is left in the journal.
        EXPECT_EQ(folderEntries(f.journal), QStringList());
    }
}

TEST(TrashRestoreTest, ARestoreThatCannotBeJournaledIsNotBegun)
{
    TrashFixture f;
    // A file where the journal's folder should be.
    f.dir.createFile("journal", "not a folder");
    const RestoreResult result = restoreFromTrash(f.trashed(), f.journal);
    EXPECT_EQ(result.status, RestoreStatus::notRecorded);
    EXPECT_NE(result.error, 0);
    EXPECT_EQ(fileContents(f.inTrash), "the report");
    EXPECT_FALSE(QFile::exists(f.original));
}

// A restore interrupted (a kill, a power cut) at each point leaves the file
// in one place, and the next start clears what it left.
TEST(TrashRestoreTest, AnInterruptedRestoreIsSettledAtTheNextStart)
{
    struct Case
    {
        const char *name;
        std::function<void(TrashFixture &)> interrupted;
        QByteArray atOriginal;
        QStringList inTrashFiles;
        QStringList inTrashRecords;
    };
    const QStringList file{"report.pdf"};
    const QStringList record{"report.pdf.trashinfo"};
    const QList<Case> cases = {
        {"before the file moved", [](TrashFixture &) {}, "<missing>", file, record},
        {"after the file moved, before its record went",
         [](TrashFixture &f) { ASSERT_TRUE(QFile::rename(f.inTrash, f.original)); }, "the report", {}, {}},
        {"after the file moved, then replaced at its place by another", [](TrashFixture &f) {
             ASSERT_TRUE(QFile::rename(f.inTrash, f.original));
             // Not the file of this step (though it may get its inode
             // number): the record is left to the Trash.
             QFile::remove(f.original);
             f.dir.createFile("Documents/report.pdf", "another file");
         }, "another file", {}, record},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TrashFixture f;
        const TrashedFile trashed = f.trashed();
        JournalRecord step;
        step.kind = JournalRecord::Kind::restore;
        step.source = QFile::encodeName(f.inTrash);
        step.destination = QFile::encodeName(f.original);
        step.temporary = QFile::encodeName(f.record);
        step.sourceIdentity = trashed.identity;
        step.temporaryDevice = trashed.identity.device;
        {
            // The record as the killed process left it: written, no longer
            // held by anyone.
            const JournalEntry entry(step, f.journal);
            ASSERT_TRUE(entry.isWritten());
            const QString name = folderEntries(f.journal).value(0);
            ASSERT_TRUE(QFile::copy(f.journal + "/" + name, f.journal + "/entry-left"));
        }
        c.interrupted(f);
        const SettleReport report = settleInterruptedOperations(SettleMode::report, f.journal);
        EXPECT_EQ(report.settled, 1);
        EXPECT_TRUE(report.unsettled.isEmpty());
        EXPECT_EQ(fileContents(f.original), c.atOriginal);
        EXPECT_EQ(folderEntries(f.dir.filePath("Trash/files")), c.inTrashFiles);
        EXPECT_EQ(folderEntries(f.dir.filePath("Trash/info")), c.inTrashRecords);
        EXPECT_EQ(folderEntries(f.journal), QStringList());
    }
}

// A journal record of a restore may only ever remove the record of its own
// file in the same Trash folder.
TEST(TrashRestoreTest, ARestoreRecordNamingAnythingButItsTrashRecordIsNotWritten)
{
    TrashFixture f;
    const TrashedFile trashed = f.trashed();
    const QList<std::pair<const char *, QByteArray>> temporaries = {
        {"the user's file", QFile::encodeName(f.dir.filePath("Documents/other.txt"))},
        {"another file's record", QFile::encodeName(f.dir.filePath("Trash/info/other.pdf.trashinfo"))},
        {"a record of another Trash", QFile::encodeName(f.dir.filePath("Else/info/report.pdf.trashinfo"))},
        {"a dot step", QFile::encodeName(f.dir.filePath("Trash/info/../info/report.pdf.trashinfo"))},
    };
    for (const auto &[name, temporary] : temporaries) {
        SCOPED_TRACE(name);
        JournalRecord step;
        step.kind = JournalRecord::Kind::restore;
        step.source = QFile::encodeName(f.inTrash);
        step.destination = QFile::encodeName(f.original);
        step.temporary = temporary;
        step.sourceIdentity = trashed.identity;
        const JournalEntry entry(step, f.journal);
        EXPECT_FALSE(entry.isWritten());
        EXPECT_EQ(entry.error(), EINVAL);
    }
}
