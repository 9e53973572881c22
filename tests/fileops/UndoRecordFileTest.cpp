/*
 * Checks how undo records are stored and loaded: a list of moves comes back unchanged, a move that
 * was under way is settled by where its file lies, and a file that isn't wholly valid loads as an
 * empty list. An empty result therefore stands for a missing, emptied or rejected record alike.
 * The tests store through storeUndoRecord or write the bytes themselves, then load from the same
 * path.
 */
#include "Vantrello/fileops/UndoRecordFile.h"
#include "support/TestDir.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The inode number 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992.
// The -5 checks that a negative time survives too.
const QList<RenameRecord> kRecords = {
    // Device and inode numbers beyond what a JSON number (a double) holds.
    {QStringLiteral("/home/ann/Downloads/x.pdf"), QStringLiteral("/home/ann/PDFs/x 2.pdf"),
     FileIdentity{FileIdentity::Type::regular, 0xFFFFFFFFFFFFFFF1ull, 9007199254740993ull, 12, 1700000000123456789,
                  1700000000987654321}},
    {QStringLiteral("/home/ann/Downloads/Tool.app"), QStringLiteral("/media/stick/Tool.app"),
     FileIdentity{FileIdentity::Type::directory, 2049, 3, 4096, -5, 7}},
};

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncating matters where one path takes case after case: a short one mustn't keep the tail
    // of a longer one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(UndoRecordFileTest, StoredRecordsComeBackWhole)
{
    TestDir dir;
    const QString path = dir.filePath(QStringLiteral("Vantrello/sort-undo.json"));
    EXPECT_TRUE(loadUndoRecord(path).isEmpty());
    ASSERT_TRUE(storeUndoRecord(path, kRecords));
    EXPECT_EQ(loadUndoRecord(path), kRecords);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(storeUndoRecord(path, {}));
    EXPECT_TRUE(loadUndoRecord(path).isEmpty());
}

// Moves stored as under way are settled at load by where their files are.
TEST(UndoRecordFileTest, MovesUnderWayCountAsMadeOnlyWhereTheFileIs)
{
    struct Case
    {
        const char *name;
        PendingMoves::Step step;
        bool fileAtNewPlace; // else at the old place
        bool named;          // the record names the move after loading
    };
    const QList<Case> cases = {
        {"about to be made, not made", PendingMoves::Step::moving, false, false},
        {"about to be made, made", PendingMoves::Step::moving, true, true},
        {"about to go back, gone back", PendingMoves::Step::movingBack, false, false},
        {"about to go back, not gone back", PendingMoves::Step::movingBack, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString record = dir.filePath(QStringLiteral("undo.json"));
        const QString from = dir.createFile(QStringLiteral("Downloads/a.pdf"), "a");
        const QString to = dir.filePath(QStringLiteral("PDFs/a.pdf"));
        dir.createDir(QStringLiteral("PDFs"));
        const QString done = dir.createFile(QStringLiteral("PDFs/done.pdf"), "done");
        const RenameRecord before{dir.filePath(QStringLiteral("Downloads/done.pdf")), done, *identityOf(done)};
        const bool moving = c.step == PendingMoves::Step::moving;
        if (!moving) {
            ASSERT_TRUE(QFile::rename(from, to));
        }
        const RenameRecord underWay{from, to, *identityOf(moving ? from : to)};
        // Just the second record is under way; before is a finished move and has to survive in
        // each case.
        ASSERT_TRUE(storeUndoRecord(record, {before, underWay}, {1, 1, c.step}));
        // !moving says whether the file is at the new place now. Where the case wants it
        // elsewhere, the step is carried out, as if the program had stopped just after it;
        // otherwise it stopped just before.
        if (c.fileAtNewPlace != !moving) {
            ASSERT_TRUE(moving ? QFile::rename(from, to) : QFile::rename(to, from));
        }
        const QList<RenameRecord> loaded = loadUndoRecord(record);
        ASSERT_EQ(loaded.size(), c.named ? 2 : 1);
        EXPECT_EQ(loaded.first(), before);
        if (c.named) {
            EXPECT_EQ(loaded[1].from, from);
            EXPECT_EQ(loaded[1].to, to);
            EXPECT_TRUE(stillIdentical(to, loaded[1].moved));
        }
    }
}

TEST(UndoRecordFileTest, CorruptOrHostileRecordsAreIgnoredWhole)
{
    TestDir dir;
    const QString path = dir.filePath(QStringLiteral("sort-undo.json"));
    ASSERT_TRUE(storeUndoRecord(path, kRecords));
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray valid = stored.readAll();
    const QByteArray entry =
        R"({"from":"/home/ann/a.pdf","to":"/home/ann/PDFs/a.pdf","type":"regular","device":"1","inode":"2",)"
        R"("length":"3","modified":"4","changed":"5"})";
    const auto record = [](const QByteArray &moves) { return R"({"format":1,"moves":[)" + moves + "]}"; };
    // The text to replace has to occur in entry exactly; without a match the valid record would be
    // left, would load, and the case would fail.
    const auto changed = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray made = entry;
        return record(made.replace(from, to));
    };
    // The unchanged entry loads, so the cases made from it are rejected for their one change. The
    // comma operator writes the file first and then yields its path.
    ASSERT_EQ(loadUndoRecord((write(path, record(entry)), path)).size(), 1);

    // One bad entry rejects the whole record: the case that appends 5 to a good move also loads
    // nothing. Numbers are stored as strings, so 2 without quotes is refused, as are "2abc", a
    // length of "-3", a relative path and a move onto itself.
    const QByteArray cases[] = {
        "",
        "not json",
        "[]",
        valid.left(valid.size() / 2),
        R"({"format":2,"moves":[]})" + QByteArray(),
        R"({"format":1,"moves":{}})",
        record(entry + ",5"),
        changed(R"("from":"/home/ann/a.pdf")", R"("from":"a.pdf")"),
        changed(R"("to":"/home/ann/PDFs/a.pdf")", R"("to":"/home/ann/a.pdf")"),
        changed(R"("to":"/home/ann/PDFs/a.pdf")", R"("to":"/home/ann/PDFs/a\u0000.pdf")"),
        changed(R"("inode":"2")", R"("inode":2)"),
        changed(R"("inode":"2")", R"("inode":"2abc")"),
        changed(R"("length":"3")", R"("length":"-3")"),
        changed(R"("type":"regular")", R"("type":"socket")"),
        changed(R"(,"changed":"5")", ""),
        // Larger than any record written here, even when it parses.
        record(entry) + QByteArray(33 * 1024 * 1024, ' '),
    };
    for (const QByteArray &bytes : cases) {
        write(path, bytes);
        EXPECT_TRUE(loadUndoRecord(path).isEmpty()) << bytes.left(200).toStdString();
    }
}

} // namespace
