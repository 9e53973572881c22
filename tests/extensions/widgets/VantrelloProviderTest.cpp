/*
 * Runs a provider against a record file in the test's own home and compares the entries it hands
 * out. A record gets there either through SharedData::write or as raw bytes put at the record's
 * path, which lets a test store text that is not valid. The provider takes its clock as an
 * argument, so the expected dates can be exact. Where no usable record exists, snapshot falls back
 * to the sample while timeline shows the empty record, and the tests check both sides of that
 * split.
 */
#include "VantrelloProvider.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Held in UTC, so the expected dates do not depend on the time zone of the machine.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(11, 54), Qt::UTC);

// A clock that moves one minute on every reading, so a test sees which
// reading a date was taken from.
struct SteppingClock
{
    // Shared by copies of the clock: the provider is given a copy, and its readings must go on
    // counting from one number. The pointer also lets the const call operator advance it. The
    // first reading gives 11:54, the second 11:55.
    std::shared_ptr<int> readings = std::make_shared<int>(0);
    QDateTime operator()() const { return kNow.addSecs(60 * (*readings)++); }
};

// Returns an equal record on each call, so a test can write one and compare with another. The
// second download has neither source nor thumb, which takes the absent values through the file as
// well.
SharedData published()
{
    SharedData data;
    data.downloads = {
        {QStringLiteral("report.pdf"), QStringLiteral("/home/me/Downloads/report.pdf"), QStringLiteral("Gmail"),
         kNow.addSecs(-600), QStringLiteral("0123456789abcdef0123.png")},
        {QStringLiteral("Tool"), QStringLiteral("/home/me/Downloads/Tool.app"), std::nullopt, kNow.addDays(-2),
         std::nullopt},
    };
    data.reclaimable = 1'234'567;
    data.fileCount = 42;
    data.totalSize = 9'876'543'210LL;
    data.updated = kNow.addSecs(-30);
    return data;
}

class VantrelloProviderTest : public ::testing::Test
{
protected:
    // Bypasses SharedData::write. The folder is made first because QFile does not create it, and
    // Truncate removes what an earlier case left. A failed open ends only this helper, not the
    // test that called it.
    void plant(const QByteArray &bytes)
    {
        QDir().mkpath(*SharedData::containerPath());
        QFile file(*SharedData::widgetDataPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    TempHome m_home;
};

// The sample's dates count back from the entry's own date (0, 3600 and 7200 seconds), so this fits
// only a provider whose clock stands still at now.
void expectSample(const VantrelloEntry &entry, const QDateTime &now)
{
    EXPECT_EQ(entry.date, now);
    ASSERT_EQ(entry.data.downloads.size(), 3);
    const QList<SharedData::Download> expected = {
        {"Invoice October.pdf", "/", "Gmail", now, std::nullopt},
        {"Screenshot.png", "/", std::nullopt, now.addSecs(-3600), std::nullopt},
        {"Design v2.fig", "/", "Slack", now.addSecs(-7200), std::nullopt},
    };
    EXPECT_EQ(entry.data.downloads, expected);
    EXPECT_EQ(entry.data.reclaimable, 3'200'000'000LL);
    EXPECT_EQ(entry.data.fileCount, 12'400);
    EXPECT_EQ(entry.data.totalSize, 48'000'000'000LL);
    EXPECT_EQ(entry.data.updated, now);
}

TEST_F(VantrelloProviderTest, NeverPublished)
{
    const VantrelloProvider provider([] { return kNow; });
    expectSample(provider.placeholder(), kNow);
    // Previews show the sample; the widgets themselves show the empty record.
    expectSample(provider.snapshot(), kNow);
    const VantrelloTimeline timeline = provider.timeline();
    ASSERT_EQ(timeline.entries.size(), 1);
    EXPECT_EQ(timeline.entries[0].date, kNow);
    EXPECT_EQ(timeline.entries[0].data, SharedData::empty());
    EXPECT_TRUE(SharedData::empty().downloads.isEmpty());
    EXPECT_EQ(SharedData::empty().reclaimable, 0);
    EXPECT_EQ(SharedData::empty().fileCount, 0);
    // This date marks a record that was never written; snapshot goes by it when it chooses the
    // sample.
    EXPECT_EQ(SharedData::empty().updated, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST_F(VantrelloProviderTest, APublishedRecordComesOutExactly)
{
    SharedData::write(published());
    const VantrelloProvider provider([] { return kNow; });
    const VantrelloEntry snapshot = provider.snapshot();
    EXPECT_EQ(snapshot.date, kNow);
    EXPECT_EQ(snapshot.data, published());
    const VantrelloTimeline timeline = provider.timeline();
    ASSERT_EQ(timeline.entries.size(), 1);
    EXPECT_EQ(timeline.entries[0].data, published());
    EXPECT_FALSE(timeline.entries[0].data.downloads[1].source);
    EXPECT_FALSE(timeline.entries[0].data.downloads[1].thumb);
}

TEST_F(VantrelloProviderTest, TheTimelineAsksAgainHalfAnHourAfterLoading)
{
    SharedData::write(published());
    SteppingClock clock;
    const VantrelloTimeline timeline = VantrelloProvider(clock).timeline();
    ASSERT_EQ(timeline.entries.size(), 1);
    // The entry is dated by the first reading, 11:54. The reload counts from the second, 11:55,
    // and so falls at 12:25; counting from the first would give 12:24.
    EXPECT_EQ(timeline.entries[0].date, kNow);
    // The second reading (after loading) plus 1800 s.
    EXPECT_EQ(timeline.reloadAfter, kNow.addSecs(60 + 1800));
}

TEST_F(VantrelloProviderTest, ADistantPastRecordIsTakenAsNeverWritten)
{
    SharedData data = published();
    // Only the date changes. The downloads and sizes stay, so the date alone must make the preview
    // fall back to the sample.
    data.updated = SharedData::empty().updated;
    SharedData::write(data);
    const VantrelloProvider provider([] { return kNow; });
    expectSample(provider.snapshot(), kNow);
    // The timeline shows what is there.
    EXPECT_EQ(provider.timeline().entries[0].data, data);
}

TEST_F(VantrelloProviderTest, UnreadableRecordsGiveTheEmptyRecord)
{
    const QByteArray good = *published().toJson();
    QByteArray wrongCount = good;
    wrongCount.replace("\"fileCount\":42", "\"fileCount\":\"42\"");
    // A replace that finds nothing leaves the bytes as they were, and the case would then test a
    // good record. The same guard follows each edit below.
    ASSERT_NE(wrongCount, good);
    QByteArray noTotal = good;
    noTotal.replace("\"totalSize\":9876543210,", "");
    ASSERT_NE(noTotal, good);
    QByteArray badThumb = good;
    badThumb.replace("\"thumb\":\"0123456789abcdef0123.png\"", "\"thumb\":7");
    ASSERT_NE(badThumb, good);
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"truncated", good.left(good.size() / 2)},
        {"empty file", QByteArray()},
        {"fileCount is text", wrongCount},
        {"totalSize missing", noTotal},
        {"thumb of another type", badThumb},
        {"a list, not an object", "[]"},
        {"not JSON", "\x00\xff garbage"},
    };
    const VantrelloProvider provider([] { return kNow; });
    for (const auto &[name, bytes] : cases) {
        plant(bytes);
        EXPECT_EQ(VantrelloProvider::loadSharedData(), SharedData::empty()) << name;
        EXPECT_EQ(provider.timeline().entries[0].data, SharedData::empty()) << name;
        expectSample(provider.snapshot(), kNow);
    }
}

TEST_F(VantrelloProviderTest, NoContainerGivesTheEmptyRecord)
{
    SharedData::write(published());
    for (const char *group : {"", "$(APP_GROUP)", ".hidden"}) {
        qputenv("VantrelloAppGroup", group);
        EXPECT_EQ(VantrelloProvider::loadSharedData(), SharedData::empty()) << group;
    }
    // The record stayed on disk during the loop, so reading it again shows that the group names
    // caused the empty results. The variable belongs to the whole process and would otherwise
    // reach later tests.
    qunsetenv("VantrelloAppGroup");
    EXPECT_EQ(VantrelloProvider::loadSharedData(), published());
}

TEST_F(VantrelloProviderTest, ARecordPathThatIsNoFileIsNotOpened)
{
    // A FIFO would block a reader until some writer came.
    QDir().mkpath(*SharedData::containerPath());
    // Asserted because without the FIFO the path would simply be missing, which gives the empty
    // record too.
    ASSERT_EQ(::mkfifo(QFile::encodeName(*SharedData::widgetDataPath()).constData(), 0600), 0);
    EXPECT_EQ(VantrelloProvider::loadSharedData(), SharedData::empty());
}

} // namespace
