// Grabs the home page, the inspector, the folder browser and the search page
// of a pasted text in both looks to PNG files under the build folder
// (screenshots/), for reviewers to look at.
#include "app/ViewsFixture.h"

#include "Vantrello/app/library/HomeView.h"
#include "Vantrello/app/library/InspectorPanel.h"
#include "Vantrello/app/library/LocationView.h"
#include "Vantrello/app/search/SearchResultsView.h"
#include "Vantrello/app/shell/DetailRouter.h"

#include <QSignalSpy>

namespace {

// Draws each view over a small library of real files and hands every one to show(), so a view
// lives just until the next replaces it. The AppState is shared by all of them and lasts through
// both looks, which is why the test has to undo its selection and its query itself.
class ViewScreenshots : public ViewsFixture
{
protected:
    void library()
    {
        QList<FileItem> items;
        const QList<std::pair<QString, FileCategory>> files = {
            {QStringLiteral("Downloads/Screenshot 2026-03-02.png"), FileCategory::images},
            {QStringLiteral("Downloads/invoice-march.pdf"), FileCategory::documents},
            {QStringLiteral("Downloads/setup.zip"), FileCategory::archives},
            {QStringLiteral("Documents/Projects/app/main.cpp"), FileCategory::code},
            {QStringLiteral("Documents/Projects/notes.txt"), FileCategory::documents},
            {QStringLiteral("Documents/Music/song.mp3"), FileCategory::music},
            {QStringLiteral("Documents/Trips/video.mp4"), FileCategory::videos},
            {QStringLiteral("Documents/report.pdf"), FileCategory::documents},
        };
        // Tripled before each use: 1,050,000 bytes for the screenshot, 3,150,000 for the invoice
        // and so on up to 2,296,350,000 for the report, more than a 32-bit int holds. The invoice
        // has to stay over 1 MB to fit the query pasted below. These sizes exist in the records
        // alone; the files on disk hold one short sentence.
        qint64 size = 350'000;
        for (const auto &[path, category] : files) {
            m_home.createFile(path, "Some text inside the file.");
            FileItem::Fields file = fields(path, category, size *= 3);
            // Gives the downloads an origin, so that "from example.com" in the pasted query has
            // records to match.
            if (path.startsWith(QLatin1String("Downloads/"))) {
                file.whereFrom = {QStringLiteral("https://example.com/files/") + file.name};
                file.sourceName = QStringLiteral("example.com");
                file.isScreenshot = category == FileCategory::images;
            }
            items.append(FileItem(file));
        }
        // The first root carries a permission problem, and the folder browser below opens that
        // same root. The call returns after the scan, so views made next find the records in the
        // store.
        makeLibraryOf(items, {{m_roots[0], FolderProblem::noPermission()}});
    }
};

TEST_F(ViewScreenshots, HomeInspectorAndFolderBrowserInBothLooks)
{
    library();
    // The look is set before the views are built, and it becomes part of each file name, so the
    // second round doesn't overwrite the pictures of the first.
    for (Look look : {Look::playful, Look::minimal}) {
        m_app->setLook(look);
        grabScreenshot(show(std::make_unique<HomeView>(*m_store, *m_app), QSize(1100, 1300)), QStringLiteral("home"));

        InspectorPanel *inspector = show(std::make_unique<InspectorPanel>(*m_store, *m_app), QSize(320, 900));
        m_app->setSelection({m_home.filePath(QStringLiteral("Downloads/invoice-march.pdf"))});
        // The grab must wait for the one-file state, or the picture could still show the panel as
        // it was before the selection.
        waitFor([&] { return inspector->state() == InspectorPanel::State::one; });
        grabScreenshot(inspector, QStringLiteral("inspector-one"));
        QSet<QString> all;
        for (const FileItem &item : m_store->snapshot().items())
            all.insert(item.path());
        m_app->setSelection(all);
        grabScreenshot(inspector, QStringLiteral("inspector-many"));
        // Without this, the views that follow and the next round would start with every file
        // selected.
        m_app->setSelection({});

        auto browser = std::make_unique<LocationView>(m_roots[0], *m_store, *m_app);
        // The spy is connected before the view is shown; a listing that finished early would
        // otherwise go unseen and the wait below would time out.
        QSignalSpy shown(browser.get(), &LocationView::listingShown);
        LocationView *page = show(std::move(browser), QSize(1000, 700));
        ASSERT_TRUE(waitFor([&] { return shown.count() >= 1; }));
        grabScreenshot(page, QStringLiteral("folder-browser"));

        // A pasted paragraph: the chips that fit, then the count of the rest.
        DetailRouter *router = show(std::make_unique<DetailRouter>(*m_store, *m_app), QSize(1000, 500));
        m_app->setQuery(QStringLiteral("pdfs over 1 MB from example.com in downloads, the invoice of March and "
                                       "the report we sent, with notes about the trip and the song"));
        // Asked for after the query is set, since the query is what brings the router to its
        // search page.
        auto *search = qobject_cast<SearchResultsView *>(router->currentPage());
        ASSERT_NE(search, nullptr);
        ASSERT_TRUE(waitFor([&] { return !search->isSearching(); }));
        grabScreenshot(router, QStringLiteral("search-pasted"));
        // Ends the search, so that the second round starts without one.
        m_app->setQuery(QString());
    }
}

} // namespace
