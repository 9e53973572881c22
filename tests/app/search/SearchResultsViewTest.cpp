/*
 * Drives the search results page through real widgets: a query is set on the application state,
 * and the page's chips, results, header and empty state are compared with what a small fixed
 * library should give. The order of calls matters: makeFiles() comes first because the views are
 * built on *m_store, then showRouter() or showWindow() puts a view on show, and then a query
 * brings up the page that page() returns. A search ends some time after the change that started
 * it, so new results are read after finished(), while the state during a search is checked before
 * the event loop runs again. The last two tests build filter chips alone, without a library.
 */
#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/search/AddFilterMenu.h"
#include "Vantrello/app/search/ChipRow.h"
#include "Vantrello/app/search/FilterChip.h"
#include "Vantrello/app/search/SearchResultsView.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/PageHeader.h"
#include "Vantrello/app/shell/SidebarModel.h"
#include "Vantrello/app/shell/SidebarView.h"
#include "Vantrello/search/TextCacheFile.h"
#include "Vantrello/search/TextIndex.h"
#include "app/ViewsFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include "support/ItemNames.h"

namespace {

using Kind = SidebarItem::Kind;

// Adds the helpers for the search page to ViewsFixture, which supplies the home directory, the
// store, the application state and the items a scan reports. The helpers go through m_router, so
// the same checks work in a bare router and in a whole window.
class SearchResultsViewTest : public ViewsFixture
{
protected:
    // m_router points into a view that the base class is about to destroy. It is cleared first so
    // that no dangling pointer is left behind.
    void destroyViews() override
    {
        m_router = nullptr;
        ViewsFixture::destroyViews();
    }

    // Two PDFs, a photo, a note whose text mentions the passport, a scan.
    LibraryStore &makeFiles(const TextCache &cachedTexts = {})
    {
        // What the text index read before: it loads the cache when the
        // store makes it.
        m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), encodeTextCache(cachedTexts));
        // The sizes add up to round decimal megabytes: the two PDFs make 2 + 20 = 22 MB and the
        // two images 5 + 3 = 8 MB, which the header texts are compared with. The order of this
        // list is also the order in which the tests expect results.
        LibraryStore &store = makeLibraryOf({
            FileItem(fields("Documents/invoice-march.pdf", FileCategory::documents, 2'000'000)),
            FileItem(fields("Documents/invoice-big.pdf", FileCategory::documents, 20'000'000)),
            FileItem(fields("Downloads/holiday.png", FileCategory::images, 5'000'000)),
            FileItem(fields("Documents/notes.txt", FileCategory::documents, 1'000)),
            FileItem(fields("Documents/scan.jpg", FileCategory::images, 3'000'000)),
        });
        // The cache is read beside the scan, not before it.
        EXPECT_TRUE(waitFor([&] { return !store.textIndex().isLoading(); }));
        return store;
    }

    // Shows the detail area alone, for tests that need no sidebar. show() takes over ownership, so
    // a plain pointer is kept for page(). The store must exist by now, because it is dereferenced
    // here.
    DetailRouter &showRouter()
    {
        m_router = show(std::make_unique<DetailRouter>(*m_store, *m_app));
        return *m_router;
    }

    // Shows a whole window, for tests that look at the sidebar or leave the search page. The
    // router is taken from inside the window, so page() and search() work as they do with
    // showRouter().
    MainWindow &showWindow()
    {
        MainWindow *window = show(std::make_unique<MainWindow>(*m_store, *m_app), QSize(1240, 800));
        m_router = window->router();
        return *window;
    }

    // Null when the router shows a page of another type, as it does after the ask row is clicked,
    // so tests check the result before they use it. One of the two show functions must have run,
    // since m_router is dereferenced.
    SearchResultsView *page() const { return qobject_cast<SearchResultsView *>(m_router->currentPage()); }

    // Types a query and waits for the page's search to complete.
    SearchResultsView *search(const QString &query)
    {
        // The page is there as soon as the query is set, so it can be fetched without waiting.
        // What it found comes later.
        m_app->setQuery(query);
        SearchResultsView *shown = page();
        EXPECT_NE(shown, nullptr) << qPrintable(query);
        if (shown) {
            EXPECT_TRUE(finished(shown)) << qPrintable(query);
        }
        return shown;
    }

    // The condition holds whenever no search is running, so this belongs after the change that
    // starts one. Called before it, the wait would end at once and say nothing about the new
    // results.
    static bool finished(SearchResultsView *view)
    {
        return waitFor([view] { return !view->isSearching(); });
    }

    // Reads the chips the row really holds, in their order. For a very long query these are fewer
    // than activeFilters(), because chips that do not fit are not made.
    static QStringList chipTexts(const SearchResultsView *view)
    {
        QStringList texts;
        for (const FilterChip *chip : view->chips())
            texts.append(chip->text());
        return texts;
    }

    // Clicks the first chip with this text and returns at once, because the click changes which
    // chips exist and the list being walked may be out of date. A label that no chip has fails the
    // test, so a misspelt one cannot pass unnoticed. The chip must have a remove button, as those
    // on the results page do.
    static void removeChip(SearchResultsView *view, const QString &label)
    {
        for (FilterChip *chip : view->chips()) {
            if (chip->text() == label) {
                QTest::mouseClick(chip->removeButton(), Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no chip " << qPrintable(label);
    }

    // Asks whether the widget is hidden within the page, whether or not the page itself is on
    // screen. A null widget counts as not shown, so parts that a page may lack can be asked about
    // without a check.
    static bool shows(const SearchResultsView *view, const QWidget *widget)
    {
        return widget && widget->isVisibleTo(const_cast<SearchResultsView *>(view));
    }

    // Looks the search up by name in the application state and then asks the sidebar's model for
    // its row. An invalid index means that no saved search has the name or that the model has no
    // row for it.
    QModelIndex savedRow(MainWindow &window, const QString &name) const
    {
        for (const SavedSearch &saved : m_app->savedSearches()) {
            if (saved.name == name)
                return window.sidebar()->model()->indexOf(SidebarItem::ofSaved(saved));
        }
        return {};
    }

    // Not owned: it belongs to the view on show and is null until a show function has run.
    DetailRouter *m_router = nullptr;
};

// Runs several queries in turn on one page and checks that chips, list, header totals and content
// agree after each. The last query finds nothing, which leaves the page ready for the checks of
// the empty state.
TEST_F(SearchResultsViewTest, TypedQueriesShowTheirChipsResultsAndTotals)
{
    makeFiles();
    showRouter();
    struct Case
    {
        QString query;
        QStringList chips;   // in the parser's order
        QStringList results; // in library order
        QString info;
    };
    // In "pdfs over 10 MB" the size was typed last, yet its chip comes first. Of the two PDFs the
    // one of 2 MB fails the limit and the one of 20 MB passes, hence one file and 20 MB.
    const QList<Case> cases{
        {"pdfs", {"PDF"}, {"invoice-march.pdf", "invoice-big.pdf"}, "2 files · 22 MB"},
        {"pdfs over 10 MB", {"Over 10 MB", "PDF"}, {"invoice-big.pdf"}, "1 file · 20 MB"},
        {"images in downloads", {"In Downloads", "Images"}, {"holiday.png"}, "1 file · 5 MB"},
        // Nothing understood: no chips, nothing found.
        {"show me all files", {}, {}, "0 files · Zero KB"},
    };
    SearchResultsView *first = nullptr;
    for (const Case &c : cases) {
        SearchResultsView *view = search(c.query);
        ASSERT_NE(view, nullptr);
        // A live search keeps its page while the query changes.
        if (!first)
            first = view;
        EXPECT_EQ(view, first);
        EXPECT_EQ(view->query(), c.query);
        EXPECT_EQ(chipTexts(view), c.chips) << qPrintable(c.query);
        EXPECT_EQ(namesOf(view->results()), c.results) << qPrintable(c.query);
        EXPECT_EQ(view->header()->title(), QStringLiteral("Search"));
        EXPECT_EQ(view->header()->info(), c.info) << qPrintable(c.query);
        // The content is one widget at a time: the collection when something was found, the empty
        // state when nothing was. The cast gives both branches of the conditional the same type.
        EXPECT_EQ(view->content(), c.results.isEmpty() ? static_cast<QWidget *>(view->emptyState())
                                                       : view->collectionView());
    }
    SearchResultsView *view = page();
    // "Understood:" stays alone; the empty state names the query.
    auto *understood = view->findChild<QLabel *>(QStringLiteral("understood"));
    ASSERT_NE(understood, nullptr);
    EXPECT_TRUE(shows(view, understood));
    EXPECT_EQ(understood->text(), QStringLiteral("Understood:"));
    EXPECT_EQ(view->emptyState()->title(), QStringLiteral("No Results for “show me all files”"));
    EXPECT_TRUE(shows(view, view->emptyState()));
    // No chip has been taken out, so there is nothing to reset, even though the page is empty.
    EXPECT_FALSE(shows(view, view->resetButton()));
    // The live page offers saving and adding filters.
    ASSERT_NE(view->saveSearchButton(), nullptr);
    EXPECT_EQ(view->saveSearchButton()->text(), QStringLiteral("Save Search"));
    EXPECT_EQ(view->saveSearchButton()->toolTip(), QStringLiteral("Keep this search in the sidebar"));
    EXPECT_TRUE(shows(view, view->addFilterMenu()));
}

// Follows the set of removed labels through removal, reset and a change of query. The chips change
// within the click, while the results change when the search it starts has ended, so the two are
// checked at different moments.
TEST_F(SearchResultsViewTest, RemovedChipsSearchAgainUntilResetOrANewQuery)
{
    makeFiles();
    showRouter();
    SearchResultsView *view = search(QStringLiteral("pdfs over 10 MB"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(namesOf(view->results()), QStringList({"invoice-big.pdf"}));

    removeChip(view, QStringLiteral("Over 10 MB"));
    EXPECT_EQ(view->removed(), QSet<QString>({"Over 10 MB"}));
    EXPECT_EQ(chipTexts(view), QStringList({"PDF"}));
    EXPECT_TRUE(shows(view, view->resetButton()));
    // The search has started before the click returns. That is why finished() can be called next
    // without the risk that it passes on the old results.
    EXPECT_TRUE(view->isSearching());
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(namesOf(view->results()), QStringList({"invoice-march.pdf", "invoice-big.pdf"}));

    // Every chip removed: nothing is found.
    removeChip(view, QStringLiteral("PDF"));
    EXPECT_TRUE(chipTexts(view).isEmpty());
    ASSERT_TRUE(finished(view));
    EXPECT_TRUE(view->results().isEmpty());
    EXPECT_EQ(view->content(), view->emptyState());

    // Reset brings every chip back and hides itself.
    QTest::mouseClick(view->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(view->removed().isEmpty());
    EXPECT_EQ(chipTexts(view), QStringList({"Over 10 MB", "PDF"}));
    EXPECT_FALSE(shows(view, view->resetButton()));
    // Both filters count again, so the invoice of 2 MB, which came in when the size chip was
    // removed, drops out once more.
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(namesOf(view->results()), QStringList({"invoice-big.pdf"}));

    // A new query brings removed chips back too.
    removeChip(view, QStringLiteral("PDF"));
    ASSERT_TRUE(finished(view));
    // The PDF chip was removed just before, and the new query has one too. Had the removal carried
    // over, "Over 1 MB" alone would let in the images of 5 and 3 MB, and four files would be found
    // where two are expected.
    m_app->setQuery(QStringLiteral("pdfs over 1 MB"));
    EXPECT_EQ(page(), view);
    EXPECT_TRUE(view->removed().isEmpty());
    EXPECT_FALSE(shows(view, view->resetButton()));
    // The new query's chips come with its results, parsed after the wait.
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(chipTexts(view), QStringList({"Over 1 MB", "PDF"}));
    EXPECT_EQ(namesOf(view->results()), QStringList({"invoice-march.pdf", "invoice-big.pdf"}));
}

// Removal goes by label and not by chip. "big" and "large" each give a filter that reads "Over 100
// MB", so one click takes out both and no filter is left.
TEST_F(SearchResultsViewTest, RemovingAChipHidesEveryFilterWithItsLabel)
{
    makeFiles();
    showRouter();
    SearchResultsView *view = search(QStringLiteral("big large files"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(chipTexts(view), QStringList({"Over 100 MB", "Over 100 MB"}));
    removeChip(view, QStringLiteral("Over 100 MB"));
    EXPECT_TRUE(chipTexts(view).isEmpty());
    EXPECT_TRUE(view->activeFilters().isEmpty());
}

// Tells a page's first search from later ones. At first there is nothing to show and the busy
// indicator takes the place of the content; later the old results stay until the new ones replace
// them.
TEST_F(SearchResultsViewTest, FirstSearchShowsProgressLaterOnesKeepTheResults)
{
    makeFiles();
    showRouter();
    m_app->setQuery(QStringLiteral("pdfs"));
    SearchResultsView *view = page();
    ASSERT_NE(view, nullptr);
    // The event loop has not run since the query was set, so this sees the page before results can
    // have arrived.
    EXPECT_TRUE(view->isSearching());
    EXPECT_EQ(view->content(), view->busyIndicator());
    EXPECT_TRUE(shows(view, view->busyIndicator()));
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(view->content(), view->collectionView());

    // Made after the first search has ended, so that one is not counted.
    QSignalSpy finishedSearches(view, &SearchResultsView::searchFinished);
    m_app->setQuery(QStringLiteral("pdfs over 10 MB"));
    // Set with no event loop in between, so this query overtakes the one above while that one is
    // still waiting or running.
    m_app->setQuery(QStringLiteral("images"));
    EXPECT_TRUE(view->isSearching());
    // These are still the files of "pdfs", the last search that completed, although two newer
    // queries have been set.
    EXPECT_EQ(namesOf(view->results()), QStringList({"invoice-march.pdf", "invoice-big.pdf"}));
    EXPECT_EQ(view->content(), view->collectionView());
    EXPECT_EQ(view->collectionView()->items().size(), 2);
    ASSERT_TRUE(finished(view));
    // The overtaken query never shows its results.
    EXPECT_EQ(finishedSearches.count(), 1);
    EXPECT_EQ(namesOf(view->results()), QStringList({"holiday.png", "scan.jpg"}));
    // Two files were listed before as well, so the names above are what prove that the list was
    // replaced.
    EXPECT_EQ(view->collectionView()->items().size(), 2);
    EXPECT_EQ(view->header()->info(), QStringLiteral("2 files · 8 MB"));
}

// A scan may have changed what a query finds, so the page repeats its search after one, whether or
// not any file differs.
TEST_F(SearchResultsViewTest, AFinishedScanSearchesAgain)
{
    makeFiles();
    showRouter();
    SearchResultsView *view = search(QStringLiteral("pdfs"));
    ASSERT_NE(view, nullptr);
    // Empty until the signal arrives, which tells a scan that never reported from a page that was
    // not searching.
    std::optional<bool> searchingAfterScan;
    // Qt calls slots in the order they were connected. This one is connected once the page exists,
    // so it looks after the slots made along with the page have run.
    QObject::connect(m_store.get(), &LibraryStore::lastScanChanged, view,
            [&] { searchingAfterScan = view->isSearching(); });

    // Nothing changed in the files: it still searches.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(searchingAfterScan, std::optional<bool>(true));
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(namesOf(view->results()), QStringList({"invoice-march.pdf", "invoice-big.pdf"}));

    // A new file is found by the search that follows the scan.
    m_scanItems->append(FileItem(fields("Downloads/ticket.pdf", FileCategory::documents, 1'000)));
    // The new item reaches the store through this scan, not through the append, so the page cannot
    // find it earlier.
    ASSERT_TRUE(refreshAndWait());
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(namesOf(view->results()), QStringList({"invoice-march.pdf", "invoice-big.pdf", "ticket.pdf"}));
}

// Texts come in one by one, and a search for each would be wasteful, so the page waits for a round
// count. Here 49 cached texts and the note make 50, which starts a search; the next one makes 51
// and does not.
TEST_F(SearchResultsViewTest, EveryFiftiethTextSearchesAgain)
{
    // 49 texts read before, none of them the note's.
    TextCache cache;
    // These files are never created and are not in the library. They count because they are in the
    // cache, which is all the test needs to stand one short of fifty.
    for (int i = 0; i < 49; ++i)
        cache.insert(m_home.filePath(QStringLiteral("Documents/old%1.txt").arg(i)),
                     {QDateTime(QDate(2026, 3, 2), QTime(9, 30)), QStringLiteral("something else"), std::nullopt});
    makeFiles(cache);
    // The cache is read in the background.
    ASSERT_TRUE(waitFor([&] { return m_store->textIndex().texts().size() == 49; }));
    showRouter();
    SearchResultsView *view = search(QStringLiteral("passport"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(chipTexts(view), QStringList({"“passport”"}));
    // The note is in the library, but its text has not been read yet, so the word in it cannot be
    // found.
    EXPECT_TRUE(view->results().isEmpty());

    // Reads one file (the 50th text) and tells whether the page was
    // searching again when the text came in.
    const auto readText = [&](const QString &relativePath, const QByteArray &contents) {
        // The index reads the contents from disk, so the file has to exist before its text is
        // asked for.
        m_home.createFile(relativePath, contents);
        const FileItem item(fields(relativePath, FileCategory::documents));
        std::optional<bool> searching;
        // The callback may run later and writes to a local variable by reference, which is why the
        // lambda waits for it before returning.
        m_store->textIndex().text(item, view, [&](const QString &) { searching = view->isSearching(); });
        EXPECT_TRUE(waitFor([&] { return searching.has_value(); }));
        // A text that never came gives false, but by then the wait above has already failed the
        // test, so a false here cannot hide it.
        return searching.value_or(false);
    };

    EXPECT_TRUE(readText(QStringLiteral("Documents/notes.txt"), "passport number 1234"));
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(namesOf(view->results()), QStringList({"notes.txt"}));
    // The 51st text does not search again.
    EXPECT_FALSE(readText(QStringLiteral("Documents/more.txt"), "more words"));
    EXPECT_EQ(m_store->textIndex().texts().size(), 51);
}

// A whole page of text may be pasted as a query. It must filter by all its words and still make no
// more chip widgets than the row can show.
TEST_F(SearchResultsViewTest, APastedPageShowsTheChipsThatFitAndFindsWhatItsWordsFind)
{
    makeFiles();
    showRouter();
    // The same word typed once sets the standard. The list is kept by value because the next query
    // replaces what the page holds.
    const QList<FileItem> pdfs = search(QStringLiteral("invoice"))->results();
    // This name hides the page() helper within the test, so the view is taken from search() below.
    QString page;
    // The words alternate, starting with "Invoice, " at 0 and "invoice " at 1. Neither the capital
    // nor the comma may change what a word finds.
    for (int i = 0; i < 5000; ++i)
        page += i % 2 ? QStringLiteral("invoice ") : QStringLiteral("Invoice, ");
    SearchResultsView *view = search(page);
    ASSERT_NE(view, nullptr);
    // Repeated words are not merged: 5000 words give 5000 filters, whatever the row shows of them.
    EXPECT_EQ(view->activeFilters().size(), 5000);
    const qsizetype shown = view->chips().size();
    EXPECT_GT(shown, 0);
    // A loose upper bound, since the number that fits depends on the font and the width.
    EXPECT_LT(shown, 40);
    EXPECT_EQ(view->findChildren<FilterChip *>().size(), shown) << "chips were made that do not show";
    // The label counts the filters without a chip. With 8 chips shown it stands for 5000 - 8 =
    // 4992, and %L1 writes the number with the locale's digit grouping.
    EXPECT_EQ(view->chipRow()->moreLabel()->text(), QStringLiteral("+%L1 more").arg(5000 - shown));
    EXPECT_TRUE(shows(view, view->addFilterMenu()));
    EXPECT_EQ(view->results(), pdfs);
    // The texts that repeat the query are cut to what a line can show.
    EXPECT_LT(view->emptyState()->title().size(), 400);
}

// The menu edits the query text and nothing else; the page then searches as if the phrase had been
// typed, and stays the same page.
TEST_F(SearchResultsViewTest, AddFilterAppendsItsPhraseToTheQuery)
{
    makeFiles();
    showRouter();
    SearchResultsView *view = search(QStringLiteral("invoices"));
    ASSERT_NE(view, nullptr);
    AddFilterMenu *add = view->addFilterMenu();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add Filter"));
    EXPECT_TRUE(add->autoRaise());

    // Sections headed by the groups, each with its phrases, in order.
    QStringList entries;
    // A group's heading is the text of its separator. The brackets set headings apart from
    // phrases, so one list checks grouping and order together.
    for (const QAction *action : add->menu()->actions())
        entries.append(action->isSeparator() ? QStringLiteral("[") + action->text() + QStringLiteral("]")
                                             : action->text());
    EXPECT_EQ(entries, QStringList({"[Type]", "images", "pdfs", "screenshots", "videos", "documents", "installers",
                                    "apps", "[Date]", "today", "yesterday", "past 7 days", "this month", "this year",
                                    "older than 6 months", "[Size]", "over 10 MB", "over 100 MB", "over 1 GB",
                                    "under 1 MB", "[Where]", "in downloads", "in desktop", "in documents"}));

    QSignalSpy queryChanges(m_app.get(), &AppState::queryChanged);
    for (QAction *action : add->menu()->actions()) {
        // The whole text is compared, because "over 100 MB" begins with the same characters.
        if (action->text() == QStringLiteral("over 10 MB"))
            action->trigger();
    }
    // The blank and the phrase arrive in one change, so no half-made query is seen in between.
    EXPECT_EQ(queryChanges.count(), 1);
    EXPECT_EQ(m_app->query(), QStringLiteral("invoices over 10 MB"));
    EXPECT_EQ(page(), view);
    ASSERT_TRUE(finished(view));
    EXPECT_TRUE(chipTexts(view).contains(QStringLiteral("Over 10 MB")));

    // A blank goes in even after a blank; nothing checks for repeats.
    m_app->setQuery(QStringLiteral("pdfs "));
    add->appendPhrase(QStringLiteral("pdfs"));
    EXPECT_EQ(m_app->query(), QStringLiteral("pdfs  pdfs"));
}

// Follows a search from the live page into the sidebar, then saves the same query a second time.
// It needs the window, since the row in the sidebar's model is checked too.
TEST_F(SearchResultsViewTest, SaveSearchKeepsItInTheSidebarOnce)
{
    makeFiles();
    MainWindow &window = showWindow();
    const QString question = QStringLiteral("where is my passport?");
    SearchResultsView *live = search(question);
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live->saveSearchButton(), nullptr);
    QTest::mouseClick(live->saveSearchButton(), Qt::LeftButton);

    // The saved search is chosen in the sidebar and its own page shows.
    ASSERT_EQ(m_app->savedSearches().size(), 1);
    const SavedSearch saved = m_app->savedSearches().constFirst();
    // The name is the query with its first letter in upper case; the query itself stays as it was
    // typed.
    EXPECT_EQ(saved.name, QStringLiteral("Where is my passport?"));
    EXPECT_EQ(saved.query, question);
    EXPECT_TRUE(savedRow(window, saved.name).isValid());
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofSaved(saved));
    // A query that is set takes the page over from the sidebar's choice, as the second search
    // below does, so it has to be emptied for the saved page to show.
    EXPECT_TRUE(m_app->query().isEmpty());
    SearchResultsView *savedPage = page();
    ASSERT_NE(savedPage, nullptr);
    EXPECT_EQ(savedPage->title(), std::optional<QString>(saved.name));
    // On a saved search its name stands where the live page says "Search".
    EXPECT_EQ(savedPage->header()->title(), saved.name);
    EXPECT_EQ(savedPage->query(), question);
    // No saving, adding or asking on a saved search, even for a question.
    EXPECT_EQ(savedPage->saveSearchButton(), nullptr);
    EXPECT_EQ(savedPage->addFilterMenu(), nullptr);
    // shows() is false for a missing row as well as for a hidden one, so either way of leaving it
    // out passes.
    EXPECT_FALSE(shows(savedPage, savedPage->askRow()));
    // Its chips can still be removed and reset.
    ASSERT_TRUE(finished(savedPage));
    // The chips come with the results, so there is something to remove once the search has ended.
    ASSERT_FALSE(savedPage->chips().isEmpty());
    const QStringList chips = chipTexts(savedPage);
    removeChip(savedPage, chips.constFirst());
    // Exactly one fewer, which holds because the labels differ here: removal by label would take
    // out equal ones together.
    EXPECT_EQ(chipTexts(savedPage).size(), chips.size() - 1);
    QTest::mouseClick(savedPage->resetButton(), Qt::LeftButton);
    EXPECT_EQ(chipTexts(savedPage), chips);

    // Saving the same query again changes nothing: the text and page stay.
    SearchResultsView *again = search(QStringLiteral("  ") + question);
    ASSERT_NE(again, nullptr);
    // The two blanks in front are trimmed before the query is compared with the saved ones, so it
    // counts as saved already. The query is then left alone, blanks included, and the live page is
    // not exchanged for the saved one.
    QTest::mouseClick(again->saveSearchButton(), Qt::LeftButton);
    EXPECT_EQ(m_app->savedSearches().size(), 1);
    EXPECT_EQ(m_app->query(), QStringLiteral("  ") + question);
    EXPECT_EQ(page(), again);
}

// Checks when the page offers to ask instead of search, and where that offer leads.
TEST_F(SearchResultsViewTest, AQuestionOffersTheAskPage)
{
    makeFiles();
    showWindow();
    struct Case
    {
        QString query;
        bool asks;
    };
    // A question mark is not needed, as "what was the total" shows, and a question word alone is
    // not enough, as "where passport" shows.
    const QList<Case> cases{
        {"where is my passport?", true},
        {"what was the total", true},
        {"pdfs over 10 MB", false},
        {"where passport", false},
    };
    for (const Case &c : cases) {
        // There is no wait for the search: the ask row follows the query at once and does not
        // depend on what is found.
        m_app->setQuery(c.query);
        SearchResultsView *view = page();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(shows(view, view->askRow()), c.asks) << qPrintable(c.query);
    }

    // The tags check that the row repeats the text as typed, with the markup neither taken out nor
    // escaped.
    const QString question = QStringLiteral("When does my <b>passport</b> expire");
    m_app->setQuery(question);
    SearchResultsView *view = page();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(shows(view, view->askRow()));
    EXPECT_EQ(view->askRow()->text(), QStringLiteral("Ask Vantrello: “") + question + QStringLiteral("”"));
    QTest::mouseClick(view->askRow(), Qt::LeftButton);
    EXPECT_EQ(m_app->sidebar(), SidebarItem::of(Kind::ask));
    EXPECT_TRUE(m_app->query().isEmpty());
    // The router has moved on to a page of another type, for which page() gives null.
    EXPECT_EQ(page(), nullptr);
}

// The callback decides: a chip that is given one has a remove button that calls it, and a chip
// without one is for reading.
TEST(FilterChip, ShowsTheLabelAndOffersRemovalOnlyOnTheResultsPage)
{
    const SearchFilter filter = SearchFilter::textFilter(QStringLiteral("<i>lease</i>"));
    int removals = 0;
    FilterChip removable(filter, Look::playful, [&] { ++removals; });
    removable.show();
    EXPECT_EQ(removable.text(), filter.label());
    auto *label = removable.findChild<QLabel *>(QStringLiteral("chipLabel"));
    ASSERT_NE(label, nullptr);
    // The label repeats what the user typed. As rich text, the tags would be taken for markup and
    // vanish from the chip.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    ASSERT_NE(removable.removeButton(), nullptr);
    EXPECT_EQ(removable.removeButton()->toolTip(), QStringLiteral("Remove this filter"));
    QTest::mouseClick(removable.removeButton(), Qt::LeftButton);
    EXPECT_EQ(removals, 1);

    const FilterChip readOnly(SearchFilter::minSizeFilter(10'000'000));
    EXPECT_EQ(readOnly.text(), QStringLiteral("Over 10 MB"));
    EXPECT_EQ(readOnly.removeButton(), nullptr);
}

// Reads the fill from the painted pixels: the minimal look takes it from the text colour, the
// playful look from the highlight colour.
TEST(FilterChip, FillFollowsTheLook)
{
    const SearchFilter filter = SearchFilter::minSizeFilter(10'000'000);
    // A point inside the capsule, left of the symbol.
    const auto fillOf = [](FilterChip &chip) {
        // No layout sizes these chips, so they get their preferred size before they are painted.
        chip.resize(chip.sizeHint());
        // Halfway down, the rounded end of a capsule reaches furthest out, so a point 4 pixels
        // from the edge is already on the fill.
        return chip.grab().toImage().pixelColor(4, chip.height() / 2);
    };
    FilterChip minimal(filter, Look::minimal, [] {});
    FilterChip playful(filter, Look::playful, [] {});
    FilterChip readOnly(filter);
    // With a pure red highlight and pure blue text, the stronger channel tells which of the two
    // was used, even if the fill is blended with the background.
    QPalette palette = minimal.palette();
    palette.setColor(QPalette::Highlight, QColor(255, 0, 0));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    for (FilterChip *chip : {&minimal, &playful, &readOnly})
        chip->setPalette(palette);
    const QColor minimalFill = fillOf(minimal);
    const QColor playfulFill = fillOf(playful);
    EXPECT_GT(minimalFill.blue(), minimalFill.red());
    EXPECT_GT(playfulFill.red(), playfulFill.blue());
    // A chip made without a look is filled as a playful one.
    EXPECT_EQ(fillOf(readOnly), playfulFill);
}

} // namespace
