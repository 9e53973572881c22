// "Rename…" on a selection of 3,000 files in the main window, asked for
// again and again while the library works in the background: the sheet
// shows every time, and however one went, the next one shows.
#include "Vantrello/app/fileops/RenameRowsModel.h"
#include "Vantrello/app/fileops/RenameSheet.h"
#include "Vantrello/app/library/SelectionBar.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "app/WindowFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace {

constexpr int kFiles = 3'000;

class RenameRequests : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        QList<Sketch> sketches;
        for (int i = 0; i < kFiles; ++i)
            sketches.append({QStringLiteral("Pictures/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')),
                             FileCategory::images, i % 400});
        makeLibrary(sketches);
    }

    void destroyViews() override { m_window.reset(); }

    // A turn of the event loop, with the deletions it owes done.
    static void runOneTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MainWindow &makeWindow()
    {
        m_window = std::make_unique<MainWindow>(*m_store, *m_app);
        m_window->show();
        m_app->setSidebar(SidebarItem::ofCategory(FileCategory::images));
        selectAll();
        return *m_window;
    }

    void selectAll()
    {
        QSet<QString> all;
        for (const FileItem &item : m_store->snapshot().items())
            all.insert(item.path());
        m_app->setSelection(all);
    }

    // Clicks "Rename…" in the selection bar, or in its "More" menu when the
    // bar folded it there.
    void clickRename()
    {
        auto *bar = m_window->findChild<SelectionBar *>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        for (QPushButton *button : bar->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Rename…") && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        auto *more = bar->findChild<QToolButton *>(QStringLiteral("moreActions"));
        ASSERT_NE(more, nullptr);
        for (QAction *action : more->menu()->actions()) {
            if (action->text() == QStringLiteral("Rename…")) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no Rename…";
    }

    RenameSheet *sheet() const { return qobject_cast<RenameSheet *>(m_window->renameSheet()); }

    // The sheet as the user sees it: shown over the window, for these many files.
    ::testing::AssertionResult sheetShows(int files)
    {
        if (!QTest::qWaitFor([&] { return sheet() && sheet()->isVisible(); }, 10'000))
            return ::testing::AssertionFailure() << "no sheet shows";
        if (!QTest::qWaitForWindowExposed(sheet()))
            return ::testing::AssertionFailure() << "the sheet is not on the screen";
        if (m_window->isMinimized() || !m_window->isVisible())
            return ::testing::AssertionFailure() << "the sheet shows without its window";
        if (sheet()->titleLabel()->text() != renameTitle(files) || sheet()->rowsModel()->rowCount() != files)
            return ::testing::AssertionFailure() << "the sheet shows " << sheet()->rowsModel()->rowCount() << " files";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(RenameRequests, TheSheetShowsEveryTimeHoweverTheLastOneWent)
{
    makeWindow();
    const struct
    {
        const char *label;
        std::function<void(RenameSheet *)> goes;
    } ways[] = {
        {"Cancel", [](RenameSheet *open) { QTest::mouseClick(open->cancelButton(), Qt::LeftButton); }},
        {"Escape", [](RenameSheet *open) { QTest::keyClick(open, Qt::Key_Escape); }},
        {"closed by the window manager", [](RenameSheet *open) { open->close(); }},
        {"hidden", [](RenameSheet *open) { open->hide(); }},
        {"the request withdrawn", [this](RenameSheet *) { m_app->setRenameItems(std::nullopt); }},
    };
    // Every way twice: once with "Rename…" clicked in the same turn of the
    // event loop (as when both clicks wait in the queue of a busy window),
    // once after the event loop ran; each time while the library is being
    // scanned again in the background.
    for (const bool sameTurn : {true, false}) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(way.label) + (sameTurn ? ", Rename… in the same turn" : ""));
            m_store->refresh();
            clickRename();
            ASSERT_TRUE(sheetShows(kFiles));
            way.goes(sheet());
            EXPECT_EQ(sheet(), nullptr);
            EXPECT_FALSE(m_app->renameItems().has_value());
            if (!sameTurn)
                runOneTurn();
            clickRename();
            ASSERT_TRUE(sheetShows(kFiles));
            sheet()->reject();
            ASSERT_TRUE(waitFor([&] { return !m_store->isScanning(); }));
            selectAll();
        }
    }
}

TEST_F(RenameRequests, ARequestMadeWhileTheSheetIsOpenShowsWhenItCloses)
{
    makeWindow();
    clickRename();
    ASSERT_TRUE(sheetShows(kFiles));
    // From elsewhere (the inspector's button, a page's action) meanwhile.
    const FileItem one = m_store->snapshot().items().first();
    m_app->setRenameItems(QList<FileItem>{one});
    ASSERT_TRUE(sheetShows(kFiles)); // the open one keeps its files
    sheet()->reject();
    ASSERT_TRUE(sheetShows(1));
    EXPECT_EQ(sheet()->rowsModel()->rows().first().item.path(), one.path());
    sheet()->reject();
    EXPECT_FALSE(m_app->renameItems().has_value());
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(RenameRequests, TheSheetBringsItsWindowBackAndGoesWithIt)
{
    MainWindow &window = makeWindow();
    window.showMinimized();
    clickRename();
    ASSERT_TRUE(sheetShows(kFiles));

    // The window closed with its sheet open: the request ends with them, and
    // the next window shows no sheet until one is asked for.
    m_window.reset();
    EXPECT_FALSE(m_app->renameItems().has_value());
    makeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    runOneTurn();
    EXPECT_EQ(sheet(), nullptr);
    clickRename();
    EXPECT_TRUE(sheetShows(kFiles));

    // A request made while no window is there shows over the next one, once
    // that window is on the screen.
    sheet()->reject();
    m_window.reset();
    m_app->setRenameItems(m_store->snapshot().items().mid(0, 2));
    m_window = std::make_unique<MainWindow>(*m_store, *m_app);
    EXPECT_TRUE(sheet() == nullptr || !sheet()->isVisible());
    m_window->show();
    EXPECT_TRUE(sheetShows(2));
}

} // namespace
