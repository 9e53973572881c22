/*
 * Checks how a file page presents its files: the header's info line, the empty state, the optional
 * action button, and the router that swaps pages as the sidebar changes. Most tests first build a
 * library through the fixture, then a FileBrowser or a DetailRouter on m_store and m_app, and read
 * the result back from the header, named child widgets and the app's file selection. The store has
 * to exist before a page or router is built on it. The last test writes pictures instead of
 * comparing values.
 */
#include "app/CollectionFixture.h"

#include "Vantrello/app/library/FileBrowser.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/PageHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

namespace {

// The parts are joined with " · ", and a missing subtitle drops out together with its separator.
TEST(PageHeader, InfoLineJoinsSubtitleCountAndSize)
{
    struct Case
    {
        std::optional<QString> subtitle;
        qsizetype count;
        qint64 size;
        QString expected;
    };
    // Sizes use decimal units and are rounded, so 1'500 bytes read "2 KB", and zero reads "Zero
    // KB". A null optional leaves the subtitle out, but an empty QString still counts as one,
    // which is why the last case begins with the separator.
    const QList<Case> cases{
        {QStringLiteral("Files over 250 MB"), 1, 300'000'000, "Files over 250 MB · 1 file · 300 MB"},
        {std::nullopt, 12'400, 1'500, "12,400 files · 2 KB"},
        {std::nullopt, 0, 0, "0 files · Zero KB"},
        {QString(), 2, 1, " · 2 files · 1 byte"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageHeader::infoLine(c.subtitle, c.count, c.size), c.expected);
}

class FilePage : public CollectionFixture
{
protected:
    // The router was built on the store and the app, so it goes before the base class takes its
    // own things down.
    void destroyViews() override
    {
        m_router.reset();
        CollectionFixture::destroyViews();
    }

    std::unique_ptr<DetailRouter> m_router;
};

TEST_F(FilePage, EmptyPagePromisesFilesOnlyUntilTheScanIsDone)
{
    // A store whose first scan is held back until the test lets it go.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The flag is held by shared pointer and captured by value, so a scan still polling it keeps
    // it alive even after the test body has returned.
    makeStore([release](LibraryStore::Services &services) {
        services.scan = [release](const QStringList &) {
            while (!release->load())
                QThread::msleep(5);
            return ScanResult{};
        };
    });
    // Let go also when the test stops early, or the scan would never end.
    const std::shared_ptr<void> letGo(nullptr, [release](void *) { release->store(true); });
    // The spy is connected before refresh(), so the signal cannot slip past it.
    QSignalSpy finished(m_store.get(), &LibraryStore::scanFinished);
    m_store->refresh();
    // The page is built while the scan is still held back, which is the only time the promise of
    // coming files should show.
    FileBrowser page(*m_store, *m_app, QStringLiteral("Images"), std::nullopt, {});
    page.show();
    auto *description = page.findChild<QLabel *>(QStringLiteral("emptyDescription"));
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->isVisible());
    EXPECT_EQ(description->text(), QStringLiteral("Files will appear as soon as the scan finds them."));
    release->store(true);
    // wait() runs the event loop, which lets the result of the scan reach the store and the page;
    // ten seconds is only the upper limit.
    ASSERT_TRUE(finished.wait(10'000));
    EXPECT_TRUE(waitFor([&] { return !description->isVisible(); }));
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("emptyTitle"))->text(), QStringLiteral("Nothing here yet"));
}

TEST_F(FilePage, EmptyPageShowsTheEmptyStateAndAnActionButtonWhenGiven)
{
    makeLibrary({});
    // Declared before the page, because the action keeps a reference to it.
    bool ran = false;
    // The title carries markup on purpose: the header must give back the same characters and no
    // label may be set to rich text.
    FileBrowser page(*m_store, *m_app, QStringLiteral("<b>Title</b>"), std::nullopt, {},
                     FileBrowser::Action{QStringLiteral("Rename 3 with Vantrello…"), [&ran] { ran = true; }});
    page.show();
    EXPECT_TRUE(page.showsEmptyState());
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("emptyTitle"))->text(), QStringLiteral("Nothing here yet"));
    EXPECT_EQ(page.header()->title(), QStringLiteral("<b>Title</b>"));
    EXPECT_EQ(page.header()->info(), QStringLiteral("0 files · Zero KB"));
    for (QLabel *label : page.findChildren<QLabel *>())
        EXPECT_NE(label->textFormat(), Qt::RichText);
    auto *action = page.findChild<QPushButton *>(QStringLiteral("pageAction"));
    ASSERT_NE(action, nullptr);
    action->click();
    EXPECT_TRUE(ran);

    // Without an action there is no button at all, not a hidden one. The library is still empty
    // here, so the two files counted come from the list handed to the page.
    FileBrowser plain(*m_store, *m_app, QStringLiteral("Plain"), std::nullopt, records(2));
    EXPECT_EQ(plain.findChild<QPushButton *>(QStringLiteral("pageAction")), nullptr);
    EXPECT_FALSE(plain.showsEmptyState());
    EXPECT_EQ(plain.header()->info(), QStringLiteral("2 files · 8 KB"));
}

TEST_F(FilePage, RouterShowsFilePagesThatFollowTheLibrary)
{
    // c.png lies in Documents but has the images category, so it shows that the documents page
    // goes by category and not by folder.
    makeLibrary({{QStringLiteral("Documents/a.pdf"), FileCategory::documents, 3, {QStringLiteral("<b>x</b>")}},
                 {QStringLiteral("Documents/b.pdf"), FileCategory::documents, 4},
                 {QStringLiteral("Documents/c.png"), FileCategory::images, 5}});
    m_router = std::make_unique<DetailRouter>(*m_store, *m_app);
    m_router->resize(900, 600);
    m_router->show();

    m_app->setSidebar(SidebarItem::ofCategory(FileCategory::documents));
    // No event loop runs between setting the sidebar and this line, so the router has to change
    // its page at once.
    auto *page = qobject_cast<FileBrowser *>(m_router->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->header()->title(), QStringLiteral("Documents"));
    EXPECT_EQ(page->header()->info(), QStringLiteral("2 files · 8 KB"));
    // The page on show also publishes its files to the app's file selection, in step with the
    // header.
    EXPECT_EQ(m_app->fileSelection().visibleURLs().size(), 2);

    m_app->setSidebar(SidebarItem::ofTag(QStringLiteral("<b>x</b>")));
    // Ask the router again after each sidebar change; the earlier pointer belongs to the page for
    // the earlier item.
    page = qobject_cast<FileBrowser *>(m_router->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->header()->title(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(page->header()->info(), QStringLiteral("Tagged in Files · 1 file · 4 KB"));
    EXPECT_EQ(m_app->fileSelection().visibleURLs(), QStringList{m_home.filePath(QStringLiteral("Documents/a.pdf"))});

    // The file leaves the library: the page follows.
    m_scanItems->removeFirst();
    // The page pointer is kept across this refresh on purpose: the same page must update itself,
    // going from one file to the empty state.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->header()->info(), QStringLiteral("Tagged in Files · 0 files · Zero KB"));
    EXPECT_TRUE(m_app->fileSelection().visibleURLs().isEmpty());

    m_app->setSidebar(SidebarItem::ofCategory(FileCategory::music));
    page = qobject_cast<FileBrowser *>(m_router->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->showsEmptyState());
}

// Not a check: pictures of a grid page and a list page in both looks, for
// reviewers, under the build folder (screens/).
TEST_F(FilePage, GrabsPagesForReview)
{
    makeLibrary({});
    QList<FileItem> items;
    // Six categories for fourteen files, taken in turn: file 6 is an image again, like file 0.
    const QList<FileCategory> categories{FileCategory::images, FileCategory::documents, FileCategory::code,
                                         FileCategory::videos, FileCategory::archives, FileCategory::music};
    for (int i = 0; i < 14; ++i) {
        FileItem::Fields fields;
        fields.name = i == 3 ? QStringLiteral("Notes.app") : QStringLiteral("File number %1.txt").arg(i);
        fields.path = m_home.filePath(QStringLiteral("Documents/") + fields.name);
        // The part after the last dot, so "Notes.app" gives "app" and the others give "txt".
        fields.ext = fields.name.section(QLatin1Char('.'), -1);
        fields.category = categories.at(i % categories.size());
        // Sizes grow with the square of the position, from 1000 bytes for the first file to
        // 196,000 for the last.
        fields.size = 1000 * (i + 1) * (i + 1);
        fields.modified = QDateTime::currentDateTimeUtc().addSecs(-3600 * i);
        fields.isScreenshot = i == 1;
        // Files 2, 6 and 10 get a source; files 0, 5 and 10 get five tags below. File 10 therefore
        // shows both together.
        if (i % 4 == 2)
            fields.sourceName = QStringLiteral("github.com");
        if (i % 5 == 0)
            fields.tags = {QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Green"),
                           QStringLiteral("Work"), QStringLiteral("Home")};
        items.append(FileItem(fields));
    }
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    // Saving a picture does not create folders, so this must come first; mkpath also succeeds when
    // the folder is already there.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (ViewMode mode : {ViewMode::grid, ViewMode::list}) {
        for (Look look : {Look::playful, Look::minimal}) {
            m_app->setViewMode(mode);
            m_app->setLook(look);
            // A new page for each of the four pairs of mode and look, built after both are set and
            // gone at the end of the round.
            FileBrowser page(*m_store, *m_app, QStringLiteral("Documents"), QStringLiteral("A page for review"), items);
            page.resize(900, 640);
            page.show();
            m_app->setSelection({items.at(0).path(), items.at(2).path()});
            ASSERT_TRUE(drawnWithPictures(&page));
            const QString name = QStringLiteral("%1/%2-%3.png").arg(folder, viewModeString(mode), lookString(look));
            // Only an EXPECT, so one picture that cannot be saved does not keep the rest from
            // being made.
            EXPECT_TRUE(page.grab().save(name)) << qPrintable(name);
        }
    }
}

} // namespace
