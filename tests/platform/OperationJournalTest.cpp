/*
 * Checks how operations cut short by a dying process are settled from the records they left in a
 * journal folder. A JournalEntry writes a record and keeps it while the step runs. The tests
 * mostly build the files as an interruption would leave them, leave a record that no process
 * holds, call settleInterruptedOperations() and compare the folders, the journal and the
 * SettleReport. The thread through them is that a file is removed only when the record shows it to
 * be the step's own or a proven duplicate; otherwise it stays and may be reported.
 */
#include "Vantrello/platform/FileIdentity.h"
#include "Vantrello/platform/OperationJournal.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {



// A journal left by a process that died mid-step: the record as the step
// wrote it, with no process holding it any more.
void leaveRecord(const JournalRecord &record, const QString &journal)
{
    // The names from before tell which file the entry adds. Their number also names the copy, so
    // several records can be left in turn: entry-left-0, entry-left-1 and so on.
    const QStringList before = folderEntries(journal);
    const JournalEntry entry(record, journal);
    ASSERT_TRUE(entry.isWritten());
    for (const QString &name : folderEntries(journal)) {
        if (!before.contains(name)) {
            // Copied while the entry still exists, because its end takes its own file away. The
            // copy is a different file, so the entry's hold on the original does not cover it, and
            // it stays behind as after a crash.
            ASSERT_TRUE(QFile::copy(journal + "/" + name, journal + "/entry-left-" + QString::number(before.size())));
        }
    }
}

// The mask drops the file type and keeps the permission bits. A failed stat gives 0, which matches
// none of the modes expected.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The path must exist: the identity is used without a check.
quint64 deviceOf(const QString &path)
{
    return identityOf(path)->device;
}

// The user's files of one move across volumes: Downloads/report.pdf on its
// way to Sorted/report.pdf through Sorted/.vantrello-move-abc.
struct MoveFixture
{
    // Declared first because the members below are initialised through it, in the order of
    // declaration.
    TestDir dir;
    QString journal = dir.filePath("journal");
    QString source = dir.createFile("Downloads/report.pdf", "the report");
    QString destination = dir.filePath("Sorted/report.pdf");
    QString temporary = dir.filePath("Sorted/.vantrello-move-abc");

    // record() asks for the device of Sorted, so the folder has to be there before any record is
    // made.
    MoveFixture() { dir.createDir("Sorted"); }

    // Takes the identity of the source as it is at the moment of the call, so the source must
    // still exist, and a change made to it afterwards shows as a difference from the record.
    JournalRecord record() const
    {
        JournalRecord record;
        record.kind = JournalRecord::Kind::move;
        record.source = QFile::encodeName(source);
        record.destination = QFile::encodeName(destination);
        record.temporary = QFile::encodeName(temporary);
        record.sourceIdentity = *identityOf(source);
        // The hidden file is not there yet, so its device is taken from the folder it will be made
        // in. Its inode stays unset until a case fills it in.
        record.temporaryDevice = deviceOf(dir.filePath("Sorted"));
        return record;
    }
};

struct MoveCase
{
    const char *name;
    // Brings the files into the state the interruption left, after the
    // record was written.
    std::function<void(MoveFixture &, JournalRecord &)> interrupt;
    QStringList downloads; // what Downloads holds after settling
    QStringList sorted;    // what Sorted holds after settling
    bool reported;         // the move is reported as left in two places
    bool waits;            // the record stays for later
    bool leftAlone = false; // a file at the hidden name is not the copy, and stays
};

TEST(OperationJournalTest, InterruptedMovesAreSettledOnlyWhenSafe)
{
    // The bytes are a parameter so that a case can publish "the repost", which has the 10 bytes of
    // "the report": only comparing contents tells them apart, not the length.
    const auto publish = [](MoveFixture &f, const QByteArray &bytes) {
        f.dir.createFile("Sorted/report.pdf", bytes);
    };
    const QList<MoveCase> cases = {
        {"recorded, nothing done yet", [](MoveFixture &, JournalRecord &) {}, {"report.pdf"}, {}, false, false},
        {"hidden copy only", [](MoveFixture &f, JournalRecord &record) {
             // Seven of the ten bytes, as a copy stopped halfway. The recorded inode proves the
             // file to be the step's own, so it may go; the next case has a file at the same name
             // without that proof, and it stays.
             record.temporaryInode = identityOf(f.dir.createFile("Sorted/.vantrello-move-abc", "the rep"))->inode;
         }, {"report.pdf"}, {}, false, false},
        {"a file of the user's at the hidden name",
         [](MoveFixture &f, JournalRecord &) { f.dir.createFile("Sorted/.vantrello-move-abc", "mine"); },
         {"report.pdf"}, {".vantrello-move-abc"}, false, false, true},
        {"published, source removed", [&](MoveFixture &f, JournalRecord &) {
             publish(f, "the report");
             QFile::remove(f.source);
         }, {}, {"report.pdf"}, false, false},
        {"published, source still there and the same",
         [&](MoveFixture &f, JournalRecord &) { publish(f, "the report"); }, {}, {"report.pdf"}, false, false},
        {"published, source still there but different",
         [&](MoveFixture &f, JournalRecord &) { publish(f, "the repost"); }, {"report.pdf"}, {"report.pdf"}, true,
         false},
        {"published, source a hard link of another file", [&](MoveFixture &f, JournalRecord &record) {
             // Making a link changes the status-change time of the source, which is part of its
             // identity. The record is therefore taken again, or the source would be kept merely
             // for looking changed and the second name would not be tested.
             publish(f, "the report");
             ASSERT_EQ(::link(QFile::encodeName(f.source).constData(),
                              QFile::encodeName(f.dir.filePath("Downloads/other name")).constData()),
                       0);
             // Linked before the move began: the recorded file itself.
             record = f.record();
         }, {"other name", "report.pdf"}, {"report.pdf"}, true, false},
        {"published, source rewritten since with the same bytes", [&](MoveFixture &f, JournalRecord &) {
             // Equal bytes are not enough: the file made here is a new one with another identity,
             // so it is kept and the move is reported.
             publish(f, "the report");
             QFile::remove(f.source);
             f.dir.createFile("Downloads/report.pdf", "the report");
         }, {"report.pdf"}, {"report.pdf"}, true, false},
        {"copy's volume not mounted now", [](MoveFixture &f, JournalRecord &record) {
             // A device number one higher stands for a volume that is not the one found at the
             // path now. Even with the right inode the hidden copy is then left, and the record
             // waits.
             record.temporaryInode = identityOf(f.dir.createFile("Sorted/.vantrello-move-abc", "the rep"))->inode;
             record.temporaryDevice += 1;
         }, {"report.pdf"}, {".vantrello-move-abc"}, false, true},
        {"source's volume not mounted now", [&](MoveFixture &f, JournalRecord &record) {
             // The published copy is complete, but the source cannot be shown to be the recorded
             // file while the devices differ, so nothing is removed yet.
             publish(f, "the report");
             record.sourceIdentity.device += 1;
         }, {"report.pdf"}, {"report.pdf"}, false, true},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const SettleMode mode : {SettleMode::report, SettleMode::quiet}) {
            // Settling changes both the files and the journal, so each mode starts from a new
            // fixture.
            MoveFixture f;
            JournalRecord record = f.record();
            // Comes before the record is left, because a case may also edit the record, for
            // instance to give it an inode or another device.
            c.interrupt(f, record);
            leaveRecord(record, f.journal);
            const SettleReport report = settleInterruptedOperations(mode, f.journal);
            EXPECT_EQ(folderEntries(f.dir.filePath("Downloads")), c.downloads);
            EXPECT_EQ(folderEntries(f.dir.filePath("Sorted")), c.sorted);
            for (const QString &folder : {QStringLiteral("Downloads"), QStringLiteral("Sorted")}) {
                for (const QString &name : folderEntries(f.dir.filePath(folder))) {
                    // When the move is not reported, whichever report.pdf remains must hold the
                    // original bytes. Reported cases are left out, as their two files may differ.
                    if (name == QLatin1String("report.pdf") && !c.reported) {
                        EXPECT_EQ(fileContents(f.dir.filePath(folder + "/" + name)), "the report");
                    }
                }
            }
            // Both modes must leave the files in the same state; they differ only in whether the
            // two places are told.
            const bool told = c.reported && mode == SettleMode::report;
            EXPECT_EQ(report.unsettled, told ? (QStringList{f.source, f.destination}) : QStringList());
            EXPECT_EQ(report.leftAlone, c.leftAlone ? QStringList{f.temporary} : QStringList());
            // A quiet run keeps the record of a move in two places, so that a later reporting run
            // can still tell the user. Once reported, the record goes.
            const bool stays = c.waits || (c.reported && mode == SettleMode::quiet);
            EXPECT_EQ(folderEntries(f.journal).size(), stays ? 1 : 0);
            EXPECT_EQ(report.waiting, stays ? 1 : 0);
        }
    }
}

TEST(OperationJournalTest, HiddenOutputsGoAndHiddenRenamesGetTheirNameBack)
{
    TestDir dir;
    const QString journal = dir.filePath("journal");
    const quint64 device = deviceOf(dir.createDir("Pictures"));

    JournalRecord output;
    output.kind = JournalRecord::Kind::output;
    output.temporary = QFile::encodeName(dir.filePath("Pictures/")) + hiddenOutputName("photo");
    output.temporaryDevice = device;
    // The copy is made before its inode is read. Without a recorded inode, a hidden output that is
    // not empty would be left alone.
    QFile::copy(dir.createFile("half.jpg", "half a photo"), QFile::decodeName(output.temporary));
    output.temporaryInode = identityOf(QFile::decodeName(output.temporary))->inode;
    leaveRecord(output, journal);

    // A case-only rename stopped between its two steps; a second one whose
    // old name was taken meanwhile.
    const auto renameRecord = [&](const QString &from, const QString &to, const QString &hidden) {
        // No inode is recorded here, and the hidden file is still given its name back: for a
        // rename it is the user's only copy, so it is moved and not deleted.
        JournalRecord record;
        record.kind = JournalRecord::Kind::rename;
        record.source = QFile::encodeName(dir.filePath(from));
        record.destination = QFile::encodeName(dir.filePath(to));
        record.temporary = QFile::encodeName(dir.filePath(hidden));
        record.temporaryDevice = device;
        return record;
    };
    const QString first = "Pictures/.vantrello-rename-00000000-0000-0000-0000-000000000001";
    const QString second = "Pictures/.vantrello-rename-00000000-0000-0000-0000-000000000002";
    dir.createFile(first, "beach");
    dir.createFile(second, "notes");
    // Takes the old name of the second rename. Renaming back would overwrite this file, so the
    // hidden one gets its new name, Notes.txt, instead.
    dir.createFile("Pictures/notes.txt", "new notes");
    leaveRecord(renameRecord("Pictures/beach.png", "Pictures/Beach.png", first), journal);
    leaveRecord(renameRecord("Pictures/notes.txt", "Pictures/Notes.txt", second), journal);

    const SettleReport report = settleInterruptedOperations(SettleMode::report, journal);
    // One output and two renames.
    EXPECT_EQ(report.settled, 3);
    EXPECT_TRUE(report.unsettled.isEmpty());
    // Notes.txt and notes.txt are two files here, which needs a file system that tells case apart.
    // Capitals sort first in the expected list.
    EXPECT_EQ(folderEntries(dir.filePath("Pictures")), (QStringList{"Notes.txt", "beach.png", "notes.txt"}));
    EXPECT_EQ(fileContents(dir.filePath("Pictures/beach.png")), "beach");
    EXPECT_EQ(fileContents(dir.filePath("Pictures/Notes.txt")), "notes");
    EXPECT_EQ(fileContents(dir.filePath("Pictures/notes.txt")), "new notes");
    EXPECT_TRUE(folderEntries(journal).isEmpty());
}

// A journal entry names a hidden output; whatever is at that name now is
// removed only when it is the file the step made there.
TEST(OperationJournalTest, OnlyTheHiddenFileTheStepMadeIsRemoved)
{
    struct Case
    {
        const char *name;
        // Puts a file at the hidden name (before or after the record is
        // left) and may record its inode.
        std::function<void(const QString &hidden, JournalRecord &record)> before;
        // Runs once the record is in the journal, so what it makes can have no inode recorded
        // there.
        std::function<void(const QString &hidden)> after;
        bool removed;
    };
    const auto make = [](const QString &hidden, const QByteArray &bytes) {
        QFile file(hidden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    };
    const QList<Case> cases = {
        {"the file the step made and recorded",
         [&](const QString &hidden, JournalRecord &record) {
             // The file has to exist before its inode can be read.
             make(hidden, "half a photo");
             record.temporaryInode = identityOf(hidden)->inode;
         },
         {}, true},
        {"a file of the user's under a name of our pattern, nothing recorded",
         [&](const QString &hidden, JournalRecord &) { make(hidden, "my own dot file"); }, {}, false},
        {"another file than the one recorded",
         [&](const QString &hidden, JournalRecord &record) {
             make(hidden, "half a photo");
             // One higher than the real inode, as if the recorded file had been replaced by
             // another under the same name.
             record.temporaryInode = identityOf(hidden)->inode + 1;
         },
         {}, false},
        {"made after the record and stopped before recording it: still empty", {},
         [&](const QString &hidden) { make(hidden, ""); }, true},
        {"made after the record but not empty, nothing recorded", {},
         [&](const QString &hidden) { make(hidden, "written by someone"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString journal = dir.filePath("journal");
        JournalRecord record;
        record.kind = JournalRecord::Kind::output;
        record.temporary = QFile::encodeName(dir.createDir("Pictures")) + '/' + hiddenOutputName("photo");
        record.temporaryDevice = deviceOf(dir.filePath("Pictures"));
        const QString hidden = QFile::decodeName(record.temporary);
        // Several cases leave one of the two functions empty, and calling an empty std::function
        // throws.
        if (c.before)
            c.before(hidden, record);
        leaveRecord(record, journal);
        if (c.after)
            c.after(hidden);
        const SettleReport report = settleInterruptedOperations(SettleMode::report, journal);
        EXPECT_EQ(QFile::exists(hidden), !c.removed);
        // A file that is kept is named in the report, but the record is dropped either way, so it
        // is not looked at again at the next settle.
        EXPECT_EQ(report.leftAlone, c.removed ? QStringList() : QStringList{hidden});
        EXPECT_TRUE(report.unsettled.isEmpty());
        EXPECT_TRUE(folderEntries(journal).isEmpty());
    }
}

// A real hidden file: its inode is in the journal from the moment it is
// made, and it goes at the next settle.
TEST(OperationJournalTest, TheHiddenFileIsRecordedWhenItIsMade)
{
    TestDir dir;
    const QString journal = dir.filePath("journal");
    JournalRecord record;
    record.kind = JournalRecord::Kind::output;
    record.temporary = QFile::encodeName(dir.createDir("Pictures")) + '/' + hiddenOutputName("photo");
    record.temporaryDevice = deviceOf(dir.filePath("Pictures"));
    // The entry is written before the hidden file is made, so no moment passes in which the file
    // exists without a record naming it.
    JournalEntry entry(record, journal);
    ASSERT_TRUE(entry.isWritten());
    // O_EXCL makes the call fail if something is already at the name, so the inode recorded below
    // belongs to a file made here.
    const int fd = ::open(record.temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // With bytes in it the file can be removed only through its recorded inode; an empty one would
    // go even if nothing had been recorded.
    ASSERT_EQ(::write(fd, "half", 4), 4);
    ASSERT_TRUE(entry.recordTemporary(fd));
    ::close(fd);
    // The process dies here: only a copy of its entry, unlocked, is left.
    const QStringList names = folderEntries(journal);
    // Recording the inode must leave one entry, not add a second beside the first.
    ASSERT_EQ(names.size(), 1);
    ASSERT_TRUE(QFile::copy(journal + "/" + names.first(), journal + "/entry-left"));
    // Ends the entry and takes away its own file, so the settle finds just the copy and counts 1.
    entry.end();
    const SettleReport report = settleInterruptedOperations(SettleMode::report, journal);
    EXPECT_EQ(report.settled, 1);
    EXPECT_TRUE(report.leftAlone.isEmpty());
    EXPECT_TRUE(folderEntries(dir.filePath("Pictures")).isEmpty());
}

TEST(OperationJournalTest, StepsUnderWayAreLeftAloneAndEndWithoutTrace)
{
    MoveFixture f;
    {
        // The entry lives to the end of the block and so holds its record during the settle, which
        // must pass it over.
        const JournalEntry running(f.record(), f.journal);
        ASSERT_TRUE(running.isWritten());
        f.dir.createFile("Sorted/.vantrello-move-abc", "being copied");
        const SettleReport report = settleInterruptedOperations(SettleMode::report, f.journal);
        EXPECT_EQ(report.settled + report.waiting, 0);
        EXPECT_EQ(folderEntries(f.dir.filePath("Sorted")), QStringList{".vantrello-move-abc"});
        // The records name the user's files, so the folder and the entry are open to their owner
        // alone.
        EXPECT_EQ(modeOf(f.journal), 0700u);
        ASSERT_EQ(folderEntries(f.journal).size(), 1);
        EXPECT_EQ(modeOf(f.journal + "/" + folderEntries(f.journal).first()), 0600u);
    }
    // Leaving the block destroyed the entry, and its file went with it, without a call to end().
    EXPECT_TRUE(folderEntries(f.journal).isEmpty());
}

// What settling would refuse to read back is never written, so a step it
// could not settle never begins.
TEST(OperationJournalTest, ARecordWithDotStepsIsNotWritten)
{
    MoveFixture f;
    const QByteArray sorted = QFile::encodeName(f.dir.filePath("Sorted"));
    const struct
    {
        const char *what;
        std::function<void(JournalRecord &)> change;
    } cases[] = {
        {"\".\" in the destination and hidden name",
         [&](JournalRecord &r) {
             // Destination and hidden name change together, so the two stay side by side and the
             // dot step alone is the reason for the refusal.
             r.destination = sorted + "/./report.pdf";
             r.temporary = sorted + "/./.vantrello-move-abc";
         }},
        {"\"..\" in the destination and hidden name",
         [&](JournalRecord &r) {
             r.destination = sorted + "/../Sorted/report.pdf";
             r.temporary = sorted + "/../Sorted/.vantrello-move-abc";
         }},
        {"\"..\" in the source", [&](JournalRecord &r) { r.source = sorted + "/../Downloads/report.pdf"; }},
        {"a hidden name not of ours", [&](JournalRecord &r) { r.temporary = sorted + "/report-copy"; }},
    };
    for (const auto &c : cases) {
        JournalRecord record = f.record();
        c.change(record);
        const JournalEntry entry(record, f.journal);
        EXPECT_FALSE(entry.isWritten()) << c.what;
        // The caller gets an error code as from a failed system call, and no file is left in the
        // journal.
        EXPECT_EQ(entry.error(), EINVAL) << c.what;
        EXPECT_TRUE(folderEntries(f.journal).isEmpty()) << c.what;
    }
    // The unchanged record is accepted, which shows that the refusals above come from the changes
    // and not from the fixture.
    const JournalEntry plain(f.record(), f.journal);
    EXPECT_TRUE(plain.isWritten());
}

TEST(OperationJournalTest, CorruptAndHostileJournalFilesAreDroppedTouchingNothingElse)
{
    MoveFixture f;
    const QString precious = f.dir.createFile("precious.txt", "keep me");
    // Begins like one of the program's hidden names, but the space in the rest does not fit the
    // pattern, so it counts as the user's file.
    const QString hiddenOfUser = f.dir.createFile("Sorted/.vantrello-move-my copy", "the user's own");
    // The files are put in by hand before any JournalEntry exists that could make the folder.
    QDir().mkpath(f.journal);
    const auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile file(f.journal + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Complete records but for what makes them hostile.
    const quint64 device = deviceOf(f.dir.filePath("Sorted"));
    // Takes the real device and the real identity of the source, so that a record is refused for
    // its kind or its paths and not for stale numbers. Paths are written in base64, since a file
    // name may hold bytes that JSON text cannot. The source must exist, as its identity is used
    // unchecked.
    const auto record = [&](const char *kind, const QByteArray &source, const QByteArray &temporary) {
        const auto path = [](const QByteArray &p) { return '"' + p.toBase64() + '"'; };
        const auto number = [](quint64 n) { return '"' + QByteArray::number(n) + '"'; };
        const FileIdentity identity = *identityOf(QFile::decodeName(source));
        return "{\"kind\":\"" + QByteArray(kind) + "\",\"source\":" + path(source) + ",\"destination\":"
            + path(QFile::encodeName(f.destination)) + ",\"temporary\":" + path(temporary)
            + ",\"temporaryDevice\":" + number(device) + ",\"sourceDevice\":" + number(identity.device)
            + ",\"sourceInode\":" + number(identity.inode) + ",\"sourceLength\":" + number(identity.length)
            + ",\"sourceModified\":" + number(identity.modifiedNs) + ",\"sourceChanged\":"
            + number(identity.changedNs) + "}";
    };
    const QByteArray source = QFile::encodeName(f.source);
    const QString outside = f.dir.createFile(".x.vantrello-abcdef", "outside the folder named");
    const QString elsewhere = f.dir.createFile(".vantrello-move-abc", "not beside the destination");
    put("entry-garbage", "\x00\xff not a record");
    // Cut after 60 bytes, so the JSON object is never closed.
    put("entry-truncated", record("output", source, QFile::encodeName(f.temporary)).left(60));
    // Well-formed JSON, but over 100 KiB long and without the fields of a record.
    put("entry-huge", "{\"kind\":\"output\",\"pad\":\"" + QByteArray(100 * 1024, 'x') + "\"}");
    // Records that name a user's file as the hidden file, or step out of
    // the folder they name.
    put("entry-names-a-user-file", record("output", source, QFile::encodeName(precious)));
    put("entry-not-our-pattern", record("move", source, QFile::encodeName(hiddenOfUser)));
    // Resolves to the file made above beside Sorted, though the text of the path begins with
    // Sorted.
    put("entry-dot-dot",
        record("output", source, QFile::encodeName(f.dir.filePath("Sorted")) + "/../.x.vantrello-abcdef"));
    // The name fits the pattern of a move, but the file lies one folder above the destination,
    // where a move never puts its hidden copy.
    put("entry-elsewhere", record("move", source, QFile::encodeName(f.dir.filePath(".vantrello-move-abc"))));
    put("entry-unknown-kind", record("delete", source, QFile::encodeName(f.temporary)));
    // The link itself is to be removed; its target must be neither read as a record nor deleted.
    ASSERT_EQ(::symlink(QFile::encodeName(precious).constData(),
                        QFile::encodeName(f.journal + "/entry-link").constData()),
              0);
    // Opening a FIFO for reading normally blocks until someone writes to it, so a settle that
    // opened it like a plain file would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.journal + "/entry-fifo").constData(), 0600), 0);
    // Leftovers under the pending- prefix are cleared as well, while the next file, with neither
    // prefix, has to stay.
    put("pending-never-finished", "{\"kind\":");
    put("unrelated", "left alone");

    const SettleReport report = settleInterruptedOperations(SettleMode::report, f.journal);
    // A dropped file counts neither as settled nor as waiting.
    EXPECT_EQ(report.settled + report.waiting, 0);
    EXPECT_TRUE(report.unsettled.isEmpty());
    EXPECT_EQ(folderEntries(f.journal), QStringList{"unrelated"});
    EXPECT_EQ(fileContents(precious), "keep me");
    EXPECT_EQ(fileContents(hiddenOfUser), "the user's own");
    EXPECT_EQ(fileContents(f.source), "the report");
    EXPECT_EQ(fileContents(outside), "outside the folder named");
    EXPECT_EQ(fileContents(elsewhere), "not beside the destination");
}

} // namespace
