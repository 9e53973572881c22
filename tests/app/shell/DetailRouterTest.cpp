/*
 * Checks how the app picks the page beside the sidebar. One table test calls detailRoute directly
 * with a search text and a sidebar item and compares the whole route it returns. The remaining
 * tests build a DetailRouter on the fixture's store and app, change the query or the sidebar on
 * m_app, and then look at currentPage(); the router is given nothing else and has to follow m_app.
 * The never-opened page gets its files later than it appears, so those tests wait for items()
 * before they read its browser.
 */
#include "Vantrello/app/library/FileBrowser.h"

#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/library/NeverOpenedView.h"
#include "Vantrello/app/library/SelectionBar.h"
#include "Vantrello/app/search/SearchResultsView.h"
#include "Vantrello/app/shell/DetailRoute.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/PageHeader.h"
#include "app/WindowFixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

using Kind = SidebarItem::Kind;
using Page = DetailRoute::Page;

// The order of precedence is the trimmed search text, then the sidebar item, then home when there
// is neither. So " \t pdfs  " over Clean Up gives a search for "pdfs", while "   " trims to
// nothing and leaves Clean Up in place.
TEST(DetailRoute, SearchTextWinsOverTheDestination)
{
    const SavedSearch saved{QUuid::createUuid(), QStringLiteral("Invoices"), QStringLiteral("invoices")};
    struct Case
    {
        QString query;
        std::optional<SidebarItem> sidebar;
        DetailRoute expected;
    };
    // After the page come the title, the subtitle and the text the page works on, which is a query
    // or a folder path. A location uses its last path part as the title, so /media/usb/Photos
    // becomes "Photos".
    const QList<Case> cases{
        {" \t pdfs  ", SidebarItem::of(Kind::cleanup), {Page::searchResults, "Search Results", "pdfs", "pdfs"}},
        {"   ", SidebarItem::of(Kind::cleanup), {Page::cleanup, "Clean Up", {}, {}}},
        // Line breaks are not trimmed.
        {"\n", SidebarItem::of(Kind::home), {Page::searchResults, "Search Results", "\n", "\n"}},
        {"", std::nullopt, {Page::home, "Home", {}, {}}},
        {"", SidebarItem::of(Kind::home), {Page::home, "Home", {}, {}}},
        {"", SidebarItem::ofSaved(saved), {Page::searchResults, "Invoices", "invoices", "invoices"}},
        {"", SidebarItem::ofTag("<i>Red</i>"), {Page::fileBrowser, "<i>Red</i>", "Tagged in Files", {}}},
        {"", SidebarItem::ofCategory(FileCategory::other), {Page::fileBrowser, "Other", {}, {}}},
        {"", SidebarItem::ofCollection(SmartCollection::tickets),
         {Page::fileBrowser, "Tickets & Bookings", "Boarding passes, train and event tickets, bookings", {}}},
        {"", SidebarItem::of(Kind::large), {Page::fileBrowser, "Large Files", "Files over 250 MB", {}}},
        {"", SidebarItem::of(Kind::screenshots),
         {Page::fileBrowser, "Screenshots", "Text inside them is searchable", {}}},
        {"", SidebarItem::of(Kind::recents), {Page::fileBrowser, "Recents", "Recently added or changed", {}}},
        {"", SidebarItem::of(Kind::neverOpened), {Page::neverOpened, "Never Opened", {}, {}}},
        {"", SidebarItem::ofLocation("/media/usb/Photos"),
         {Page::location, "Photos", "/media/usb/Photos", "/media/usb/Photos"}},
    };
    for (const Case &c : cases) {
        const DetailRoute route = detailRoute(c.query, c.sidebar);
        // Most rows have an empty query, so a failure also prints the title and subtitle that came
        // back; the query alone would not tell which row it was.
        EXPECT_EQ(route, c.expected) << qPrintable(c.query) << " -> " << qPrintable(route.title) << " | "
                                     << qPrintable(route.subtitle);
    }
}

class DetailRouterTest : public WindowFixture
{
protected:
    // The router is built on the fixture's m_store and m_app. Resetting it here lets the fixture
    // decide when it goes; the member's own destructor would run only after TearDown.
    void destroyViews() override { m_router.reset(); }

    // The router has to be shown, because isVisible() on a page or label is true only when its
    // parents are visible too. A second call would destroy the first router and leave references
    // to it dangling.
    DetailRouter &makeRouter()
    {
        m_router = std::make_unique<DetailRouter>(*m_store, *m_app);
        m_router->resize(800, 600);
        m_router->show();
        return *m_router;
    }

    // The names the page's file view shows, in its order (newest first).
    QStringList listedNames(NeverOpenedView *page) const
    {
        QStringList names;
        // A page without a browser gives an empty list, so a comparison fails with a readable
        // message instead of a crash.
        if (!page->browser())
            return names;
        for (const FileItem &item : page->browser()->collectionView()->sorted())
            names.append(item.name());
        return names;
    }

    std::unique_ptr<DetailRouter> m_router;
};

TEST_F(DetailRouterTest, SearchPagesFollowTheQueryAndTheSavedSearch)
{
    makeLibrary({{"Documents/a.pdf", FileCategory::documents, 10}});
    DetailRouter &router = makeRouter();
    // The spy starts after the router is built, so it counts only replacements made below: 1 for
    // the saved search, 2 for the live page, 3 after the text is cleared and 4 when typing starts
    // again.
    QSignalSpy pageChanged(&router, &DetailRouter::pageChanged);

    // A saved search's page: its name (the user's text, shown plainly) as
    // title and its query.
    const SavedSearch saved{QUuid::createUuid(), QStringLiteral("<b>x</b>"), QStringLiteral("pdfs")};
    m_app->setSidebar(SidebarItem::ofSaved(saved));
    auto *savedPage = qobject_cast<SearchResultsView *>(router.currentPage());
    ASSERT_NE(savedPage, nullptr);
    EXPECT_EQ(savedPage->title(), std::optional<QString>(QStringLiteral("<b>x</b>")));
    EXPECT_EQ(savedPage->query(), QStringLiteral("pdfs"));
    // A QLabel guesses its format by default and would render <b> as bold. text() returns the raw
    // string either way, so the format needs a check of its own.
    for (QLabel *label : savedPage->findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << qPrintable(label->text());
        }
    }
    EXPECT_EQ(savedPage->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(), QStringLiteral("<b>x</b>"));

    // Typing makes a live search page for the trimmed text...
    m_app->setQuery(QStringLiteral(" \tpdfs "));
    auto *live = qobject_cast<SearchResultsView *>(router.currentPage());
    ASSERT_NE(live, nullptr);
    // The missing title is what tells a live search page from a saved search's page; the query can
    // be the same on both.
    EXPECT_FALSE(live->title().has_value());
    EXPECT_EQ(live->query(), QStringLiteral("pdfs"));
    EXPECT_EQ(pageChanged.count(), 2);

    // ...which stays in place while the query changes, even to the saved one's.
    live->removeFilter(QStringLiteral("PDF"));
    m_app->setQuery(QStringLiteral("pdfs today"));
    EXPECT_EQ(router.currentPage(), live);
    EXPECT_EQ(live->query(), QStringLiteral("pdfs today"));
    // The filter taken out above belonged to the earlier text, so the new text must start with
    // none removed.
    EXPECT_TRUE(live->removed().isEmpty());
    m_app->setQuery(QStringLiteral("pdfs"));
    EXPECT_EQ(router.currentPage(), live);
    EXPECT_EQ(pageChanged.count(), 2);

    // Clearing the text goes back to the saved search on a new page.
    m_app->setQuery(QString());
    // A deleted page's address can be used again, so the signal count below, not a comparison with
    // savedPage, shows that a page was made.
    auto *again = qobject_cast<SearchResultsView *>(router.currentPage());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->title(), std::optional<QString>(QStringLiteral("<b>x</b>")));
    EXPECT_EQ(pageChanged.count(), 3);

    // From a saved search's page, typing makes a live page.
    m_app->setQuery(QStringLiteral("images"));
    auto *typed = qobject_cast<SearchResultsView *>(router.currentPage());
    ASSERT_NE(typed, nullptr);
    EXPECT_FALSE(typed->title().has_value());
    EXPECT_EQ(pageChanged.count(), 4);
}

TEST_F(DetailRouterTest, NeverOpenedPageListsOldUnopenedDownloadsAndFollowsScans)
{
    // The number is the file's age. Only older.pdf and old.zip qualify; each of the others fails
    // on one point: fresh.pdf is too recent, Tool.AppImage is an app, and elsewhere.pdf lies
    // outside Downloads.
    makeLibrary({
        {"Downloads/older.pdf", FileCategory::documents, 30},
        {"Downloads/old.zip", FileCategory::archives, 5},
        {"Downloads/fresh.pdf", FileCategory::documents, 1},
        {"Downloads/Tool.AppImage", FileCategory::apps, 30},
        {"Documents/elsewhere.pdf", FileCategory::documents, 30},
    });
    DetailRouter &router = makeRouter();
    // Stands for the list of an earlier page, so that the empty list expected below proves the
    // page change cleared it.
    m_app->fileSelection().setVisibleURLs(QStringList{QStringLiteral("/left/over")});
    m_app->setSidebar(SidebarItem::of(Kind::neverOpened));
    auto *page = qobject_cast<NeverOpenedView *>(router.currentPage());
    ASSERT_NE(page, nullptr);
    // Until the first answer: the progress text, and nothing to select.
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("progressLabel"))->isVisible());
    EXPECT_TRUE(m_app->fileSelection().visibleURLs().isEmpty());

    // items() has no value until the answer comes; an empty list is already an answer.
    ASSERT_TRUE(waitFor([&] { return page->items().has_value(); }));
    // The file page: its title, the subtitle with the count and size, the
    // files as the window's grid, sorted, selectable, without an action.
    ASSERT_NE(page->browser(), nullptr);
    EXPECT_TRUE(page->browser()->isVisible());
    EXPECT_EQ(page->browser()->header()->title(), QStringLiteral("Never Opened"));
    EXPECT_EQ(page->browser()->header()->info(),
              QStringLiteral("Downloads and Desktop files you've never opened · 2 files · 8 KB"));
    EXPECT_EQ(page->browser()->findChild<QPushButton *>(QStringLiteral("pageAction")), nullptr);
    EXPECT_TRUE(page->browser()->collectionView()->isVisible());
    // Newest first puts old.zip (5) before older.pdf (30). The selection must know the same files
    // in the same order, by full path.
    EXPECT_EQ(listedNames(page), QStringList({"old.zip", "older.pdf"}));
    EXPECT_EQ(m_app->fileSelection().visibleURLs(),
              QStringList({m_home.filePath("Downloads/old.zip"), m_home.filePath("Downloads/older.pdf")}));
    m_app->setSelection({m_home.filePath("Downloads/old.zip"), m_home.filePath("Downloads/older.pdf")});
    EXPECT_TRUE(page->browser()->collectionView()->selectionBar()->isVisible());

    // A new scan replaces the list in place.
    m_scanItems->append(record({"Downloads/another.txt", FileCategory::documents, 3}));
    // The spy has to exist before the refresh, or the signal could be missed. Waiting for a count
    // of exactly 1 also expects a single change for the scan.
    QSignalSpy changed(page, &NeverOpenedView::itemsChanged);
    ASSERT_TRUE(refreshAndWait());
    ASSERT_TRUE(waitFor([&] { return changed.count() == 1; }));
    EXPECT_EQ(router.currentPage(), page);
    // another.txt, at age 3, sorts ahead of 5 and 30, and its 4 KB takes the total from 8 KB to 12
    // KB.
    EXPECT_EQ(listedNames(page), QStringList({"another.txt", "old.zip", "older.pdf"}));
    EXPECT_EQ(page->browser()->header()->info(),
              QStringLiteral("Downloads and Desktop files you've never opened · 3 files · 12 KB"));

    // Leaving for a page without a file list leaves nothing to select.
    m_app->setSidebar(SidebarItem::of(Kind::cleanup));
    EXPECT_TRUE(m_app->fileSelection().visibleURLs().isEmpty());

    // Coming back starts over with the progress text.
    m_app->setSidebar(SidebarItem::of(Kind::neverOpened));
    auto *again = qobject_cast<NeverOpenedView *>(router.currentPage());
    ASSERT_NE(again, nullptr);
    // The new page does not take over the old page's answer; it asks again and then finds 3 files,
    // since the scan still holds the added one.
    EXPECT_FALSE(again->items().has_value());
    ASSERT_TRUE(waitFor([&] { return again->items().has_value(); }));
    EXPECT_EQ(again->items()->size(), 3);
}

TEST_F(DetailRouterTest, NeverOpenedPageOfAnEmptyLibraryShowsTheEmptyState)
{
    makeLibrary({});
    DetailRouter &router = makeRouter();
    m_app->setSidebar(SidebarItem::of(Kind::neverOpened));
    auto *page = qobject_cast<NeverOpenedView *>(router.currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return page->items().has_value(); }));
    EXPECT_TRUE(page->items()->isEmpty());
    // The browser is made even for an empty answer, as it is what shows the empty state and the
    // header with its zero count.
    ASSERT_NE(page->browser(), nullptr);
    EXPECT_TRUE(page->browser()->showsEmptyState());
    EXPECT_EQ(page->browser()->header()->info(),
              QStringLiteral("Downloads and Desktop files you've never opened · 0 files · Zero KB"));
}

} // namespace
