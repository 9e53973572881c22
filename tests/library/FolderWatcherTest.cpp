#include "Vantrello/library/FolderWatcher.h"
#include "Vantrello/platform/InotifyWatcher.h"

#include "support/TestDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr auto kLatency = 300ms;

// Runs the event loop until `done` holds or the deadline passes; returns
// whether it holds. The default deadline is one only a fault reaches, also
// on a loaded machine.
template <typename Condition>
bool waitFor(Condition done, std::chrono::milliseconds limit = 60s)
{
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// Runs the event loop for a while: long enough for a batch that would come to
// have come (several latencies).
void settle()
{
    waitFor([] { return false; }, kLatency * 4);
}

class FolderWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = m_dir.createDir(QStringLiteral("root"));
        m_dir.createDir(QStringLiteral("root/sub/deeper"));
        m_dir.createDir(QStringLiteral("root/.hidden/inside"));
        m_dir.createDir(QStringLiteral("root/node_modules/pkg"));
        m_dir.createDir(QStringLiteral("root/Tool.app/Contents"));
        m_dir.createDir(QStringLiteral("root/Kit.framework/Headers"));
        m_dir.createDir(QStringLiteral("other"));
    }

    // A watcher whose first walk is over.
    std::unique_ptr<FolderWatcher> watch(const QStringList &paths, int maxFolders = 0)
    {
        auto watcher = std::make_unique<FolderWatcher>(paths, [this] { ++m_calls; }, kLatency, maxFolders);
        EXPECT_TRUE(walked(*watcher));
        return watcher;
    }

    static bool walked(const FolderWatcher &watcher)
    {
        return waitFor([&] { return !watcher.isWalking(); });
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    void touch(const QString &relative) { m_dir.createFile(relative, "x"); }

    TestDir m_dir;
    QString m_root;
    int m_calls = 0;
};

TEST_F(FolderWatcherTest, WithoutPathsNothingIsWatched)
{
    const auto watcher = watch({});
    EXPECT_FALSE(watcher->isWatching());
    EXPECT_EQ(watcher->watchedFolderCount(), 0);
    touch(QStringLiteral("root/a.txt"));
    settle();
    EXPECT_EQ(m_calls, 0);
}

TEST_F(FolderWatcherTest, WatchesTheTreeButNotHiddenSkippedOrPackageInsides)
{
    const auto watcher = watch({m_root});
    ASSERT_TRUE(watcher->isWatching());
    EXPECT_TRUE(watcher->coversEverything());
    // root, sub, sub/deeper and the kept package itself.
    EXPECT_EQ(watcher->watchedFolderCount(), 4);

    for (const char *relative : {"root/.hidden/inside/a.txt", "root/node_modules/pkg/a.js",
                                 "root/Tool.app/Contents/Info", "root/Kit.framework/Headers/a.h"})
        touch(QString::fromLatin1(relative));
    settle();
    EXPECT_EQ(m_calls, 0) << "changes below unwatched folders are not reported";
}

TEST_F(FolderWatcherTest, ChangesBeforeCreationAreNotReported)
{
    touch(QStringLiteral("root/before.txt"));
    const auto watcher = watch({m_root});
    settle();
    EXPECT_EQ(m_calls, 0);
}

TEST_F(FolderWatcherTest, NewFileInANestedFolderIsOneCall)
{
    const auto watcher = watch({m_root, path(QStringLiteral("other"))});
    touch(QStringLiteral("root/sub/deeper/new.txt"));
    ASSERT_TRUE(waitFor([&] { return m_calls == 1; }));
    settle();
    EXPECT_EQ(m_calls, 1);

    touch(QStringLiteral("other/second.txt"));
    ASSERT_TRUE(waitFor([&] { return m_calls == 2; })) << "every root is watched";
}

TEST_F(FolderWatcherTest, BurstIsCoalescedIntoOneCall)
{
    const auto watcher = watch({m_root});
    for (int i = 0; i < 200; ++i)
        touch(QStringLiteral("root/sub/burst-%1.txt").arg(i));
    QFile::rename(path(QStringLiteral("root/sub/burst-0.txt")), path(QStringLiteral("root/renamed.txt")));
    QFile::remove(path(QStringLiteral("root/sub/burst-1.txt")));
    ASSERT_TRUE(waitFor([&] { return m_calls >= 1; }));
    settle();
    EXPECT_EQ(m_calls, 1);
}

// A burst of 10,000 kernel events (5,000 files made and closed, 250 new
// folders among them) queued while the owner's thread was busy: taken in
// slices of bounded size, and still one call, one walk per new folder.
TEST_F(FolderWatcherTest, TenThousandEventsAreTakenInSlicesAndBecomeOneCall)
{
    const auto watcher = watch({m_root});
    const int before = watcher->watchedFolderCount();
    QList<qsizetype> slices;
    for (InotifyWatcher *inotify : watcher->findChildren<InotifyWatcher *>())
        QObject::connect(inotify, &InotifyWatcher::eventsArrived,
                         [&](const QList<InotifyEvent> &events) { slices.append(events.size()); });
    const QByteArray sub = QFile::encodeName(path(QStringLiteral("root/sub")));
    for (int i = 0; i < 4'750; ++i) {
        const int fd = ::open((sub + "/flood-" + QByteArray::number(i)).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(::mkdir((sub + "/folder-" + QByteArray::number(i)).constData(), 0755), 0);

    ASSERT_TRUE(waitFor([&] { return m_calls == 1 && !watcher->isWalking(); }));
    settle();
    EXPECT_EQ(m_calls, 1);
    EXPECT_EQ(watcher->watchedFolderCount(), before + 250);
    EXPECT_TRUE(watcher->coversEverything());
    qsizetype events = 0;
    for (const qsizetype slice : std::as_const(slices)) {
        EXPECT_LE(slice, InotifyWatcher::kEventsPerBatch);
        events += slice;
    }
    EXPECT_EQ(events, 4'750 * 2 + 250);
    EXPECT_GE(slices.size(), events / InotifyWatcher::kEventsPerBatch);
}

TEST_F(FolderWatcherTest, NewSubfoldersAreWatchedAsTheyAppear)
{
    const auto watcher = watch({m_root});
    const int before = watcher->watchedFolderCount();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("root/new/inner/deep"))));
    ASSERT_TRUE(waitFor([&] { return m_calls == 1; }));
    ASSERT_TRUE(walked(*watcher));
    EXPECT_EQ(watcher->watchedFolderCount(), before + 3);

    touch(QStringLiteral("root/new/inner/deep/file.txt"));
    ASSERT_TRUE(waitFor([&] { return m_calls == 2; }));

    // Of a new package only the package itself is watched.
    const int beforePackage = watcher->watchedFolderCount();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("root/New.app/Contents/MacOS"))));
    ASSERT_TRUE(waitFor([&] { return m_calls == 3; }));
    settle();
    ASSERT_TRUE(walked(*watcher));
    EXPECT_EQ(watcher->watchedFolderCount(), beforePackage + 1);
    EXPECT_EQ(m_calls, 3);

    // A new hidden folder is a change of its parent, but not watched itself.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("root/.cache/x"))));
    ASSERT_TRUE(waitFor([&] { return m_calls == 4; }));
    touch(QStringLiteral("root/.cache/x/file.txt"));
    settle();
    EXPECT_EQ(m_calls, 4);
}

TEST_F(FolderWatcherTest, FolderMovedAwayIsNoLongerWatched)
{
    const auto watcher = watch({m_root});
    ASSERT_TRUE(QDir().rename(path(QStringLiteral("root/sub")), path(QStringLiteral("other/sub"))));
    ASSERT_TRUE(waitFor([&] { return m_calls == 1; }));
    EXPECT_EQ(watcher->watchedFolderCount(), 1 + 1); // root and the package
    touch(QStringLiteral("other/sub/deeper/after.txt"));
    settle();
    EXPECT_EQ(m_calls, 1);
}

TEST_F(FolderWatcherTest, RunningOutOfWatchesKeepsTheCoveredFoldersWorking)
{
    const auto watcher = watch({m_root, path(QStringLiteral("other"))}, 2);
    EXPECT_TRUE(watcher->isWatching());
    EXPECT_FALSE(watcher->coversEverything());
    EXPECT_EQ(watcher->watchedFolderCount(), 2);
    touch(QStringLiteral("root/new.txt"));
    ASSERT_TRUE(waitFor([&] { return m_calls == 1; }));
}

TEST_F(FolderWatcherTest, LostEventsCountAsAChangeAndMissedFoldersAreWatched)
{
    const auto watcher = watch({m_root});
    // More events than the kernel queues (16,384 by default) while the event
    // loop is not running; a folder made meanwhile is only learnt of by
    // looking again.
    for (int i = 0; i < 10'000; ++i)
        touch(QStringLiteral("root/sub/churn-%1.txt").arg(i));
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("root/late"))));
    ASSERT_TRUE(waitFor([&] { return m_calls == 1; }));
    settle();
    EXPECT_EQ(m_calls, 1);
    ASSERT_TRUE(walked(*watcher));
    touch(QStringLiteral("root/late/file.txt"));
    ASSERT_TRUE(waitFor([&] { return m_calls == 2; }));
}

TEST_F(FolderWatcherTest, DestroyingStopsWatchingAndDropsAPendingBatch)
{
    auto watcher = watch({m_root});
    touch(QStringLiteral("root/a.txt"));
    // Let the event arrive so that a batch is pending, then go.
    waitFor([] { return false; }, kLatency / 3);
    watcher.reset();
    touch(QStringLiteral("root/b.txt"));
    settle();
    EXPECT_EQ(m_calls, 0);
}

// The walk of a large tree runs on a worker: creating the watcher returns at
// once, the tree is covered when the walk reports its end, and a watcher may
// go while its walk is still under way.
TEST_F(FolderWatcherTest, TheTreeIsWalkedOffTheOwnersThread)
{
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 25; ++j)
            ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("root/many/%1/%2").arg(i).arg(j))));
    }
    auto watcher = std::make_unique<FolderWatcher>(QStringList{m_root}, [this] { ++m_calls; }, kLatency);
    EXPECT_TRUE(watcher->isWalking()) << "the walk is not done inside the constructor";
    int finished = 0;
    QObject::connect(watcher.get(), &FolderWatcher::walksFinished, [&] { ++finished; });
    ASSERT_TRUE(walked(*watcher));
    EXPECT_EQ(finished, 1);
    // root, sub, sub/deeper, the kept package, many, 40 and 40 × 25 folders.
    EXPECT_EQ(watcher->watchedFolderCount(), 4 + 1 + 40 + 1000);
    touch(QStringLiteral("root/many/39/24/last.txt"));
    ASSERT_TRUE(waitFor([&] { return m_calls == 1; }));

    for (int round = 0; round < 5; ++round) {
        auto brief = std::make_unique<FolderWatcher>(QStringList{m_root}, [this] { ++m_calls; }, kLatency);
        EXPECT_TRUE(brief->isWalking());
        brief.reset();
    }
    settle();
    EXPECT_EQ(m_calls, 1);
}

TEST_F(FolderWatcherTest, HandlerMayDestroyTheWatcher)
{
    std::unique_ptr<FolderWatcher> watcher;
    watcher = std::make_unique<FolderWatcher>(QStringList{m_root}, [&] {
        ++m_calls;
        watcher.reset();
    }, kLatency);
    ASSERT_TRUE(walked(*watcher));
    touch(QStringLiteral("root/a.txt"));
    ASSERT_TRUE(waitFor([&] { return m_calls == 1; }));
    EXPECT_EQ(watcher, nullptr);
}

} // namespace
