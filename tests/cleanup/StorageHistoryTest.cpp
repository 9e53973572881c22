/*
 * Checks how files under chosen root folders become byte totals per folder, how such totals are
 * kept on disk as a daily history, and how that history turns into points per root. The first
 * three tests pass plain values in and compare the results. The rest share a fixture with a
 * temporary home, where recordSample takes up the stored history, adds or replaces a sample and
 * writes it back, and loadStorageHistory reads the file again. Several tests therefore compare the
 * returned list with a fresh load.
 */
#include "Vantrello/cleanup/StorageHistory.h"
#include "Vantrello/platform/DataFiles.h"
#include "Vantrello/platform/DateCoding.h"

#include "support/RecordFields.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A wall clock reading in the machine's own zone, returned in UTC. One sample is kept per local
// day, so fixed UTC times could fall on different days depending on where the test runs.
QDateTime localTime(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toUTC();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(StorageHistory, FolderKeyTable)
{
    const QStringList docsAndDownloads = {"/Users/me/Documents", "/Users/me/Downloads"};
    // One root inside the other: the longer match wins, so a file in Documents/Taxes is keyed by
    // Documents/Taxes and not by Documents, the outer root's folder.
    const QStringList nested = {"/Users/me", "/Users/me/Documents"};
    // Roots named Applications are not split by subfolder. Games/Chess.app below one counts to the
    // root itself, where an ordinary root would give a key ending in Games.
    const QStringList apps = {"/Applications", "/Users/me/Applications"};
    const QStringList equalLength = {"/a/one", "/a/one"};
    struct Case
    {
        QStringList roots;
        const char *path;
        // The key is the root plus one folder level, or the root itself for a file lying directly
        // in it. No value means the path is under none of the roots, or is the root itself.
        std::optional<QString> key;
    };
    const Case cases[] = {
        {docsAndDownloads, "/Users/me/Documents/Taxes/2023/a.pdf", "/Users/me/Documents/Taxes"},
        {docsAndDownloads, "/Users/me/Documents/notes.txt", "/Users/me/Documents"},
        {docsAndDownloads, "/Users/me/Downloads/x/y/z", "/Users/me/Downloads/x"},
        {docsAndDownloads, "/Users/me/Documents", std::nullopt},   // the root itself
        {docsAndDownloads, "/Users/me/DocumentsOld/a", std::nullopt},
        {docsAndDownloads, "/Users/me/Desktop/a.png", std::nullopt},
        {apps, "/Applications/Editor.app/Contents/Info.plist", "/Applications"},
        {apps, "/Applications/Tool.AppImage", "/Applications"},
        {apps, "/Users/me/Applications/Games/Chess.app", "/Users/me/Applications"},
        {nested, "/Users/me/Documents/Taxes/a.pdf", "/Users/me/Documents/Taxes"},
        {nested, "/Users/me/Music/song.mp3", "/Users/me/Music"},
        {nested, "/Users/me/top.txt", "/Users/me"},
        {{"/Users/me/Doc"}, "/Users/me/Documents/a.pdf", std::nullopt},
        {equalLength, "/a/one/b/c", "/a/one/b"},
        {{}, "/a/b", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(folderKey(QString::fromUtf8(c.path), c.roots), c.key) << c.path;
}

TEST(StorageHistory, FolderUsageSumsPerKeyLargestFirst)
{
    // Roots and paths are compared after "." and ".." are resolved.
    const QStringList roots = {"/home/me/Documents/./", "/home/me/Downloads"};
    // Taxes adds up 100 + 50 + 5 = 155 over three files, the last one reached by way of Downloads.
    // The file elsewhere and the one whose path equals a root have no key, so 7777 and 3 are
    // counted nowhere.
    const QList<FileItem> items = {
        sizedRecord("/home/me/Documents/Taxes/2023/a.pdf", 100),
        sizedRecord("/home/me/Documents/Taxes/b.pdf", 50),
        sizedRecord("/home/me/Documents/notes.txt", 10),
        sizedRecord("/home/me/Downloads/big.iso", 1000),
        sizedRecord("/home/me/Downloads/../Documents/Taxes/c.pdf", 5),
        sizedRecord("/elsewhere/d.txt", 7777),
        sizedRecord("/home/me/Documents", 3),
    };
    const QList<FolderUsage> usage = folderUsage(items, roots);
    const QList<FolderUsage> expected = {
        {"/home/me/Downloads", 1000, 1},
        {"/home/me/Documents/Taxes", 155, 3},
        {"/home/me/Documents", 10, 1},
    };
    EXPECT_EQ(usage, expected);
    EXPECT_TRUE(folderUsage({}, roots).isEmpty());
}

TEST(StorageHistory, RootHistoryTakesTheFirstMatchingRoot)
{
    const QDateTime day1 = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    const QDateTime day2 = day1.addDays(1);
    // Day 1 gives /Users/me 100 + 5 = 105, and the 9 bytes of the removed root fall away.
    const QList<StorageSample> samples = {
        {day1, {{"/Users/me/Documents/Taxes", 100}, {"/Users/me/Music", 5}, {"/Removed/root/x", 9}}},
        {day2, {{"/Users/me/Documents", 7}, {"/Other", 1}}},
    };

    // Outer root first: the inner root's folders go to the outer line.
    QList<RootPoint> points = rootHistory(samples, {"/Users/me", "/Users/me/Documents", "/Other"});
    // Points run by date and then in the order of the roots. A root without a matching folder in a
    // sample gets no point rather than a zero, so two samples and three roots give three points,
    // not six.
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0].root, "/Users/me");
    EXPECT_EQ(points[0].bytes, 105);
    EXPECT_EQ(points[0].date, day1);
    EXPECT_EQ(points[1].root, "/Users/me");
    EXPECT_EQ(points[1].bytes, 7);
    EXPECT_EQ(points[2].root, "/Other"); // a key equal to the root counts
    EXPECT_EQ(points[2].bytes, 1);
    EXPECT_EQ(points[2].date, day2);
    EXPECT_NE(points[0].id, points[1].id);

    // Inner root first: it takes its own folders.
    points = rootHistory(samples, {"/Users/me/Documents", "/Users/me"});
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0].root, "/Users/me/Documents");
    EXPECT_EQ(points[0].bytes, 100);
    EXPECT_EQ(points[1].root, "/Users/me");
    EXPECT_EQ(points[1].bytes, 5);
    EXPECT_EQ(points[2].bytes, 7);

    // A removed root's samples give no point.
    EXPECT_TRUE(rootHistory(samples, {"/Nowhere"}).isEmpty());
}

// Members are initialised in the order they are declared. The temporary home has to come first, so
// that the history path is resolved inside it, and root before library, which builds its paths
// from it.
class StorageHistoryFile : public ::testing::Test
{
protected:
    TempHome home;
    const QString root = home.mkdir("Documents");
    const QString path = storageHistoryPath();
    const QList<FileItem> library = {sizedRecord(root + "/Taxes/a.pdf", 300), sizedRecord(root + "/b.txt", 20)};
};

TEST_F(StorageHistoryFile, FirstRecordingWritesOneSampleAndReadsBack)
{
    EXPECT_EQ(path, dataFolderPath() + "/storage-history.json");
    EXPECT_TRUE(path.startsWith(home.path()));
    EXPECT_TRUE(loadStorageHistory(path).isEmpty());

    // The time has a fraction of 250 ms, so the equality after reading back holds only if
    // fractions of a second survive the file.
    const QDateTime when = QDateTime(QDate(2026, 12, 16), QTime(10, 30, 15, 250), Qt::UTC);
    const QList<StorageSample> result = recordSample(library, {root}, when);
    const QList<StorageSample> expected = {{when, {{root + "/Taxes", 300}, {root, 20}}}};
    EXPECT_EQ(result, expected);
    EXPECT_EQ(loadStorageHistory(path), expected);

    // The stored form: an array of {"date": seconds since 2001, "folders": {key: integer}}.
    const QJsonArray array = QJsonDocument::fromJson(readAll(path)).array();
    ASSERT_EQ(array.size(), 1);
    EXPECT_DOUBLE_EQ(array[0]["date"].toDouble(), referenceSeconds(when));
    EXPECT_EQ(array[0]["folders"][root + "/Taxes"].toInteger(), 300);
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(StorageHistoryFile, OneSamplePerLocalDayTheLaterWins)
{
    recordSample(library, {root}, localTime(2026, 3, 10, 9, 0));
    // Replaces the morning's sample whole. Nothing is merged: the Taxes entry of 300 bytes is gone
    // and the root's 1 byte is all that stays.
    recordSample({sizedRecord(root + "/b.txt", 1)}, {root}, localTime(2026, 3, 10, 23, 59));
    const QList<StorageSample> afterSameDay = loadStorageHistory(path);
    ASSERT_EQ(afterSameDay.size(), 1);
    EXPECT_EQ(afterSameDay[0].date, localTime(2026, 3, 10, 23, 59));
    EXPECT_EQ(afterSameDay[0].folders, (QMap<QString, qint64>{{root, 1}}));

    // Two minutes later, but past local midnight, so it is a second sample.
    recordSample(library, {root}, localTime(2026, 3, 11, 0, 1));
    EXPECT_EQ(loadStorageHistory(path).size(), 2);

    // A clock set back: the sample is sorted into place, and only a sample
    // of its own day is replaced.
    const QList<StorageSample> result = recordSample(library, {root}, localTime(2026, 3, 1, 12, 0));
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0].date, localTime(2026, 3, 1, 12, 0));
    EXPECT_EQ(result[2].date, localTime(2026, 3, 11, 0, 1));
    EXPECT_EQ(loadStorageHistory(path), result);
}

TEST_F(StorageHistoryFile, KeepsTheNewest400)
{
    QJsonArray array;
    const QDateTime first = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    for (int day = 0; day < 400; ++day) {
        array.append(QJsonObject{{"date", referenceSeconds(first.addDays(day))},
                                 {"folders", QJsonObject{{root, day}}}});
    }
    ASSERT_TRUE(writeFileAtomically(path, QJsonDocument(array).toJson()));
    ASSERT_EQ(loadStorageHistory(path).size(), 400);

    // The new sample is the 401st, so day 0 is dropped and day 1 becomes the first. The limit goes
    // by number, not by age: the gap of 101 days after day 399 removes nothing more.
    const QDateTime newDay = first.addDays(500);
    const QList<StorageSample> result = recordSample(library, {root}, newDay);
    ASSERT_EQ(result.size(), 400);
    EXPECT_EQ(result.first().date, first.addDays(1));
    EXPECT_EQ(result.last().date, newDay);
    EXPECT_EQ(loadStorageHistory(path), result);
}

TEST_F(StorageHistoryFile, NothingUnderTheRootsWritesNothing)
{
    const QList<FileItem> outside = {sizedRecord("/elsewhere/a", 5)};
    // A sample without folders is not stored, and the call returns the history as it stands:
    // nothing here, the one stored sample further down.
    EXPECT_TRUE(recordSample(outside, {root}, QDateTime::currentDateTimeUtc()).isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    const QByteArray stored = R"([{"date":10,"folders":{"/x":1}}])";
    ASSERT_TRUE(writeFileAtomically(path, stored));
    const QList<StorageSample> result = recordSample(outside, {root}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].date, dateFromReferenceSeconds(10));
    // Compared as bytes, because a rewrite with the same content could still change the layout.
    EXPECT_EQ(readAll(path), stored);
}

TEST_F(StorageHistoryFile, ReadsWhatItDoesNotWriteItself)
{
    // Members in any order, unknown members, escaped slashes, fractions of a second.
    ASSERT_TRUE(writeFileAtomically(
        path, R"([{"folders":{"\/a\/b":12,"/a/c":9007199254740993},"extra":[1],"date":1.5}])"));
    const QList<StorageSample> samples = loadStorageHistory(path);
    ASSERT_EQ(samples.size(), 1);
    EXPECT_EQ(samples[0].date, dateFromReferenceSeconds(1.5));
    EXPECT_EQ(samples[0].folders.value("/a/b"), 12);
    // This is 2^53 + 1, which a double can't hold: read as one it would become 9007199254740992.
    EXPECT_EQ(samples[0].folders.value("/a/c"), 9007199254740993LL);
}

TEST_F(StorageHistoryFile, UndecodableFileIsKeptAsideNotLost)
{
    const QByteArray cases[] = {
        "not json",
        R"({"date":1,"folders":{}})",                      // not an array
        R"([{"date":1}])",                                 // a member missing
        R"([{"date":"1","folders":{}}])",                  // date of the wrong type
        R"([{"date":1,"folders":{"/a":1.5}}])",            // bytes with a fraction
        R"([{"date":1,"folders":{"/a":"12"}}])",           // bytes as text
        R"([{"date":1,"folders":{}}, 7])",                 // one bad element spoils the file
    };
    // The cases run in one home, so each later round overwrites the good history the previous one
    // left, and the files set aside pile up.
    for (const QByteArray &corrupt : cases) {
        ASSERT_TRUE(writeFileAtomically(path, corrupt));
        EXPECT_TRUE(loadStorageHistory(path).isEmpty()) << corrupt.constData();

        const QDateTime when = QDateTime::currentDateTimeUtc();
        const QList<StorageSample> result = recordSample(library, {root}, when);
        ASSERT_EQ(result.size(), 1) << corrupt.constData();
        EXPECT_EQ(loadStorageHistory(path), result);

        // The unreadable history is still there, byte for byte.
        const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                      .entryList({"storage-history.json.corrupt*"}, QDir::Files, QDir::Time);
        ASSERT_FALSE(aside.isEmpty());
        // Earlier rounds leave their own files under the same pattern, so the matches are searched
        // for this round's bytes instead of trusting the first name.
        bool found = false;
        for (const QString &name : aside)
            found |= readAll(QFileInfo(path).absolutePath() + "/" + name) == corrupt;
        EXPECT_TRUE(found) << corrupt.constData();
    }
}

} // namespace
