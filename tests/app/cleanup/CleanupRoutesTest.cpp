/*
 * Checks that sidebar choices, the button on the home page and a deep link each bring the detail
 * router to the right page. Every test starts from router(), which loads an empty library and
 * shows a DetailRouter, then changes the AppState or clicks, and looks at the type of
 * currentPage().
 */
#include "app/cleanup/CleanupPagesFixture.h"

#include "Vantrello/app/cleanup/CleanupView.h"
#include "Vantrello/app/cleanup/DuplicatesView.h"
#include "Vantrello/app/cleanup/StorageView.h"
#include "Vantrello/app/library/HomeView.h"
#include "Vantrello/app/shell/DeepLinkRouter.h"
#include "Vantrello/app/shell/DetailRouter.h"

namespace {

using Kind = SidebarItem::Kind;

class CleanupRoutesTest : public CleanupPagesFixture
{
protected:
    // The store has to exist before the router is built on it. No records are needed, because the
    // tests look at page types and not at contents.
    DetailRouter *router()
    {
        makeLibraryOf({});
        return show(std::make_unique<DetailRouter>(*m_store, *m_app));
    }
};

TEST_F(CleanupRoutesTest, TheDestinationsShowTheirPages)
{
    DetailRouter *detail = router();
    m_app->setSidebar(SidebarItem::of(Kind::duplicates));
    EXPECT_NE(qobject_cast<DuplicatesView *>(detail->currentPage()), nullptr);
    m_app->setSidebar(SidebarItem::of(Kind::storage));
    EXPECT_NE(qobject_cast<StorageView *>(detail->currentPage()), nullptr);
    m_app->setSidebar(SidebarItem::of(Kind::cleanup));
    EXPECT_NE(qobject_cast<CleanupView *>(detail->currentPage()), nullptr);
}

TEST_F(CleanupRoutesTest, TheHomeTeaserAndTheLinkReachTheCleanUpPage)
{
    DetailRouter *detail = router();
    ASSERT_NE(qobject_cast<HomeView *>(detail->currentPage()), nullptr);
    QAbstractButton *review = button(detail->currentPage(), QStringLiteral("Review suggestions"));
    ASSERT_NE(review, nullptr);
    QTest::mouseClick(review, Qt::LeftButton);
    EXPECT_NE(qobject_cast<CleanupView *>(detail->currentPage()), nullptr);

    // The link (and the reminder's tap, which does the same) leaves a typed
    // search for the page.
    m_app->setSidebar(SidebarItem::of(Kind::storage));
    // Starts from the storage page with a search typed, so the link has both to leave the search
    // and to change the destination for the check to pass.
    m_app->setQuery(QStringLiteral("pdfs"));
    handleDeepLink(QStringLiteral("vantrello://cleanup"), programDeepLinkTargets(*m_app, *m_store));
    EXPECT_NE(qobject_cast<CleanupView *>(detail->currentPage()), nullptr);
}

} // namespace
