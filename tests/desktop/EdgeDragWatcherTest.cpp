#include "Vantrello/desktop/EdgeDragWatcher.h"
#include "Vantrello/platform/Defaults.h"
#include "support/TempHome.h"
#include "support/TimersDue.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two screens side by side; the fake pointer is set by the test.
class EdgeDragWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_defaults = std::make_unique<Defaults>(m_home.filePath(QStringLiteral(".config/Vantrello/defaults.json")));
    }

    std::unique_ptr<EdgeDragWatcher> makeWatcher(bool pointerReadable = true)
    {
        EdgeDragWatcher::Services services;
        services.poll = [this, pointerReadable]() -> std::optional<PointerState> {
            if (!pointerReadable)
                return std::nullopt;
            return m_pointer;
        };
        services.screens = [] { return QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}; };
        services.panelVisible = [this] { return m_visible; };
        services.open = [this](const QRect &screen, int y) {
            m_opened.append({screen, y});
            m_visible = true;
        };
        services.shelfEmpty = [this] { return m_empty; };
        services.hide = [this] {
            ++m_hidden;
            m_hiddenAfter = m_sinceRelease.elapsed();
            m_visible = false;
        };
        return std::make_unique<EdgeDragWatcher>(*m_defaults, std::move(services));
    }

    // A press that drags something new to `position`.
    void drag(EdgeDragWatcher &watcher, QPoint position, bool files = true)
    {
        m_pointer.leftPressed = true;
        m_pointer.dragOwned = true;
        m_pointer.carriesFiles = files;
        m_pointer.position = position;
        watcher.tick();
    }

    void release(EdgeDragWatcher &watcher)
    {
        m_pointer.leftPressed = false;
        m_sinceRelease.start();
        watcher.tick();
    }

    // Past the moment the shelf would hide after the last release.
    static bool pastTheHideDelay()
    {
        return passedTimersDueWithin(EdgeDragWatcher::emptyHideDelay + std::chrono::milliseconds(100));
    }

    TempHome m_home;
    std::unique_ptr<Defaults> m_defaults;
    PointerState m_pointer;
    bool m_visible = false;
    bool m_empty = true;
    int m_hidden = 0;
    QElapsedTimer m_sinceRelease;
    qint64 m_hiddenAfter = -1; // ms from the last release to the last hide
    QList<std::pair<QRect, int>> m_opened;
};

TEST_F(EdgeDragWatcherTest, PollsOnlyWhileTheSettingIsOnAndThePointerReadable)
{
    auto watcher = makeWatcher();
    EXPECT_TRUE(watcher->watching()); // missing key counts as on
    m_defaults->setValue(QStringLiteral("shelfEdgeDrag"), false);
    EXPECT_FALSE(watcher->watching());
    m_defaults->setValue(QStringLiteral("shelfEdgeDrag"), QStringLiteral("no"));
    EXPECT_TRUE(watcher->watching()); // not a Boolean: on
    EXPECT_FALSE(makeWatcher(false)->watching());
}

TEST_F(EdgeDragWatcherTest, AFileDragAtTheRightEdgeOpensOncePerDrag)
{
    auto watcher = makeWatcher();
    m_pointer.dragChanges = 1;
    drag(*watcher, {1000, 500});
    drag(*watcher, {1915, 500}); // 5 px from the edge: not yet
    EXPECT_TRUE(m_opened.isEmpty());
    drag(*watcher, {1916, 300});
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0], std::make_pair(QRect(0, 0, 1920, 1080), 300));
    drag(*watcher, {1919, 600}); // visible: left alone
    EXPECT_EQ(m_opened.size(), 1);

    // The shelf got a file: it stays open after the release.
    m_empty = false;
    release(*watcher);
    ASSERT_TRUE(pastTheHideDelay());
    EXPECT_EQ(m_hidden, 0);

    // A press after the finished drag, same selection: nothing.
    m_visible = false;
    drag(*watcher, {1919, 600});
    release(*watcher);
    EXPECT_EQ(m_opened.size(), 1);

    // A text drag, then a new file drag on the second screen.
    m_pointer.dragChanges = 2;
    drag(*watcher, {3199, 100}, false);
    release(*watcher);
    EXPECT_EQ(m_opened.size(), 1);
    m_pointer.dragChanges = 3;
    drag(*watcher, {3197, 100});
    ASSERT_EQ(m_opened.size(), 2);
    EXPECT_EQ(m_opened[1].first, QRect(1920, 0, 1280, 1024));
}

TEST_F(EdgeDragWatcherTest, AnEmptyShelfOpenedByADragHidesAfterTheRelease)
{
    auto watcher = makeWatcher();
    m_pointer.dragChanges = 7;
    drag(*watcher, {1919, 500});
    ASSERT_EQ(m_opened.size(), 1);
    release(*watcher);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_hidden == 1; }, 60'000));
    // Not before the delay, however late the machine ran the hide.
    EXPECT_GE(m_hiddenAfter, EdgeDragWatcher::emptyHideDelay.count());

    // Files arriving within the delay keep it open.
    m_visible = false;
    m_pointer.dragChanges = 8;
    drag(*watcher, {1919, 500});
    release(*watcher);
    m_empty = false;
    ASSERT_TRUE(pastTheHideDelay());
    EXPECT_EQ(m_hidden, 1);
}

} // namespace
