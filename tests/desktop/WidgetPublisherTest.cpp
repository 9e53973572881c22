/*
 * Runs the widget publisher against a temporary home and reads back what it left there: the record
 * through SharedData::read and the pictures through a listing of the thumbs folder. The fixture
 * names an app group in the environment, supplies a thumbnailer that counts its calls, and has
 * helpers that schedule a request and wait for the published signal. Publishing starts from a
 * timer and does its work on the thread pool, so a test has to run the event loop before it looks
 * at results. Where exactly one publish is expected, the test waits on after the first signal, so
 * that a second one would be counted.
 */
#include "Vantrello/desktop/WidgetPublisher.h"
#include "Vantrello/library/LibrarySnapshot.h"
#include "shared/SharedData.h"
#include "support/TempHome.h"
#include "support/TimersDue.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// The name is what follows the last slash and the extension what follows the last dot, in lower
// case: "/d/photo.png" gives "photo.png" and "png". The modified time is set a day before the
// added time, so a mix-up of the two would show in a comparison.
FileItem download(const QString &path, const QDateTime &added, std::optional<QString> source = {})
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = path.section(u'/', -1);
    fields.ext = fields.name.section(u'.', -1).toLower();
    fields.added = added;
    fields.modified = added.addDays(-1);
    fields.sourceName = source;
    fields.isInDownloads = true;
    return FileItem(std::move(fields));
}

unsigned modeOf(const QString &path)
{
    // The mask leaves only the permission bits. A path that cannot be read gives 0, which equals
    // neither of the modes the tests expect, so a missing file fails the comparison too.
    struct stat info;
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
}

class WidgetPublisherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the thumbs folder is asked for, because the container's path is made from
        // this name.
        qputenv("VantrelloAppGroup", "group.test.vantrello");
        const std::optional<QString> thumbs = SharedData::thumbsFolderPath();
        ASSERT_TRUE(thumbs.has_value());
        m_thumbs = *thumbs;
    }
    void TearDown() override { qunsetenv("VantrelloAppGroup"); }

    // Pictures for images only; every other file has none.
    WidgetPublisher::Thumbnailer thumbnailer()
    {
        return [this](const QString &path) {
            // Counted before the extension is looked at, so the number is that of attempts,
            // including those that end in a null image.
            ++m_thumbnailsMade;
            QImage image;
            if (path.endsWith(".png")) {
                image = QImage(4, 4, QImage::Format_ARGB32);
                image.fill(Qt::red);
            }
            return image;
        };
    }

    bool publishAndWait(WidgetPublisher &publisher, const QList<FileItem> &downloads)
    {
        // The spy is connected before the request is scheduled, so the signal cannot slip past it.
        // The result is false when no publish came within a minute.
        QSignalSpy published(&publisher, &WidgetPublisher::published);
        WidgetPublisher::Request request;
        request.thumbsFolder = m_thumbs;
        request.downloads = downloads;
        request.reclaimable = 1234;
        request.fileCount = 56;
        request.totalSize = 7890;
        publisher.schedule(request);
        return published.wait(60'000);
    }

    // Past every publish that requests made so far could start (with a
    // publisher of this delay): its timer has fired, its work on the pool
    // is over and its signal delivered.
    static void allStartedPublishesDone(std::chrono::milliseconds delay)
    {
        // The order matters: before the timer fires, the pool may have nothing to wait for, and
        // the signal sent from a pool thread is delivered only once this thread handles its
        // events.
        ASSERT_TRUE(passedTimersDueWithin(delay + 100ms));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // Hidden entries and folders are listed as well, so anything left over beside the pictures
    // makes a comparison fail.
    QStringList thumbFiles() const { return QDir(m_thumbs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name); }

    TempHome m_home;
    QString m_thumbs;
    // Atomic because the thumbnailer may be called on a pool thread while the test reads the count
    // on its own.
    std::atomic<int> m_thumbnailsMade{0};
};

TEST(ThumbFileNameTest, IsTheStartOfThePathsDigestInHex)
{
    // The literal pins the name to 20 hex digits, the first 10 bytes of the digest. Another digest
    // or length would give every file a new name.
    EXPECT_EQ(thumbFileName("/home/me/Downloads/report.pdf"), "42d980351d2219190f89.png");
    EXPECT_EQ(thumbFileName("/a"), thumbFileName("/a"));
    EXPECT_NE(thumbFileName("/a"), thumbFileName("/b"));
}

TEST_F(WidgetPublisherTest, ABurstOfRequestsPublishesOnceWithThumbnailsWhereTheyCanBeMade)
{
    const QDateTime added = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QList<FileItem> downloads{download("/d/photo.png", added, "github.com"),
                                    download("/d/Calculator.app", added.addSecs(-60)),
                                    download("/d/report.pdf", added.addSecs(-120))};
    WidgetPublisher publisher(50ms, thumbnailer());
    QSignalSpy published(&publisher, &WidgetPublisher::published);
    WidgetPublisher::Request request;
    request.thumbsFolder = m_thumbs;
    // The three calls are made without a return to the event loop, so no timer can fire between
    // them. The last one carries all three downloads and 1000 + 2 = 1002 reclaimable, which tells
    // below that its request was the one published.
    for (int i = 0; i < 3; ++i) {
        request.downloads = downloads.first(i + 1);
        request.reclaimable = 1000 + i;
        publisher.schedule(request);
    }
    ASSERT_TRUE(published.wait(60'000));
    allStartedPublishesDone(50ms);
    EXPECT_EQ(published.count(), 1);

    const std::optional<SharedData> data = SharedData::read();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->reclaimable, 1002);
    ASSERT_EQ(data->downloads.size(), 3);
    EXPECT_EQ(data->downloads[0].name, "photo.png");
    EXPECT_EQ(data->downloads[0].source, std::optional<QString>("github.com"));
    EXPECT_EQ(data->downloads[0].added, added);
    EXPECT_EQ(data->downloads[0].thumb, std::optional<QString>(thumbFileName("/d/photo.png")));
    // The application loses its ".app" in the record, while the picture and the PDF keep their
    // extensions.
    EXPECT_EQ(data->downloads[1].name, "Calculator");
    EXPECT_EQ(data->downloads[1].thumb, std::nullopt);
    EXPECT_EQ(data->downloads[2].name, "report.pdf");
    // Only one file is expected for three downloads: a null image from the thumbnailer leaves no
    // file behind.
    EXPECT_EQ(thumbFiles(), QStringList{thumbFileName("/d/photo.png")});
    // Only the user may read what the widget shows.
    EXPECT_EQ(modeOf(m_thumbs), 0700u);
    EXPECT_EQ(modeOf(m_thumbs + "/" + thumbFileName("/d/photo.png")), 0600u);
}

TEST_F(WidgetPublisherTest, KeepsOnlyTheThumbnailsOfTheRecordAndNeverRemakesThem)
{
    const QDateTime added = QDateTime::currentDateTimeUtc();
    WidgetPublisher publisher(10ms, thumbnailer());
    ASSERT_TRUE(publishAndWait(publisher, {download("/d/a.png", added), download("/d/b.png", added)}));
    EXPECT_EQ(m_thumbnailsMade.load(), 2);
    // A file and a folder that belong to no download are put among the pictures; the next publish
    // has to remove both.
    QFile stray(m_thumbs + "/stray.txt");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    ASSERT_TRUE(QDir(m_thumbs).mkdir("folder"));

    ASSERT_TRUE(publishAndWait(publisher, {download("/d/b.png", added), download("/d/c.png", added)}));
    // Only c is new; b's picture is kept as it was.
    EXPECT_EQ(m_thumbnailsMade.load(), 3);
    // The names are digests, so their order does not follow that of the paths. Sorting puts them
    // in the order in which thumbFiles lists them.
    QStringList expected{thumbFileName("/d/b.png"), thumbFileName("/d/c.png")};
    expected.sort();
    EXPECT_EQ(thumbFiles(), expected);

    // An empty list is still published: the pictures go, and the record is written with no
    // downloads but with the totals of the request.
    ASSERT_TRUE(publishAndWait(publisher, {}));
    EXPECT_TRUE(thumbFiles().isEmpty());
    const std::optional<SharedData> data = SharedData::read();
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->downloads.isEmpty());
    EXPECT_EQ(data->fileCount, 56);
    EXPECT_EQ(data->totalSize, 7890);
}

TEST_F(WidgetPublisherTest, WithoutAValidAppGroupNothingIsStartedOrWritten)
{
    // A valid request, then requests without a container: these neither
    // write anything nor cancel the pending one.
    WidgetPublisher publisher(1s, thumbnailer());
    QSignalSpy published(&publisher, &WidgetPublisher::published);
    // The reclaimable size marks the request: 42 for this valid one, 7 for those that must be
    // ignored. The publisher's delay of a second keeps this one pending while the others are made.
    scheduleWidgetUpdate(publisher, LibrarySnapshot(), 42);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The names are empty, hold a slash or other characters unfit for a group, or begin with a
    // dot.
    for (const char *group : {"", "$(APP_GROUP)", ".hidden", "..", "a/b"}) {
        qputenv("VantrelloAppGroup", group);
        scheduleWidgetUpdate(publisher, LibrarySnapshot(), 7);
    }
    // The valid name is put back before the record is read, as SharedData::read is given no group
    // of its own.
    qputenv("VantrelloAppGroup", "group.test.vantrello");
    ASSERT_TRUE(published.wait(60'000));
    allStartedPublishesDone(1s);
    EXPECT_EQ(published.count(), 1);

    const std::optional<SharedData> record = SharedData::read();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->reclaimable, 42);
    // The listing includes hidden entries, so a folder made for ".hidden" would be seen here as
    // well.
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"group.test.vantrello"});
}

} // namespace
