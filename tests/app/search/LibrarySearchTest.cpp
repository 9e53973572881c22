#include "Vantrello/app/search/LibrarySearch.h"
#include "Vantrello/app/search/QuickSearchView.h"
#include "Vantrello/app/search/SearchResultsView.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/search/TextIndex.h"
#include "app/ViewsFixture.h"

#include <QLineEdit>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>

namespace {

// Holds every thread of the pool of `priority` until released or gone, so
// that the work queued there meanwhile waits.
class HeldPool
{
public:
    explicit HeldPool(TaskPriority priority)
    {
        const int threads = poolFor(priority).maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            // The semaphores are shared: a held task may still be leaving
            // them when the hold is gone.
            runInBackground(priority, &m_context, [gate = m_gate] {
                gate->started.release();
                gate->open.acquire();
            }, [] {});
        }
        m_gate->threads = threads;
        EXPECT_TRUE(m_gate->started.tryAcquire(threads, 60'000));
    }
    ~HeldPool() { release(); }
    void release()
    {
        m_gate->open.release(std::exchange(m_gate->threads, 0));
    }

private:
    struct Gate
    {
        QSemaphore started;
        QSemaphore open;
        int threads = 0;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    QObject m_context;
};

QStringList sortedNames(const QList<FileItem> &items)
{
    QStringList names;
    for (const FileItem &item : items)
        names.append(item.name());
    names.sort();
    return names;
}

class LibrarySearchTest : public ViewsFixture
{
protected:
    void TearDown() override
    {
        // The store's work must be able to end.
        m_keys.reset();
        ViewsFixture::TearDown();
    }

    // A library whose search keys are made, then a file's text read while
    // the pool that makes the keys is held: the keys of the records of now
    // and of the texts before are made, those of the texts of now are not.
    // "passport-scan.pdf" holds the word in its name, "letter.txt" in the
    // text just read.
    void readTextWhileKeysWait()
    {
        m_scanItems = std::make_shared<QList<FileItem>>(
            QList<FileItem>{record({QStringLiteral("Documents/passport-scan.pdf"), FileCategory::documents}),
                            record({QStringLiteral("Documents/letter.txt"), FileCategory::documents}),
                            record({QStringLiteral("Documents/notes.txt"), FileCategory::documents})});
        makeStore([scanned = m_scanItems](LibraryStore::Services &services) {
            services.scan = [scanned](const QStringList &) { return ScanResult{*scanned, {}}; };
        });
        // The keys of the first scan are made before the pool is held (a
        // task queued on it before may wait behind the holding ones).
        QSignalSpy made(m_store.get(), &LibraryStore::searchKeysMade);
        ASSERT_TRUE(refreshAndWait());
        ASSERT_TRUE(waitFor([&] { return made.count() >= 1; }));
        m_keys.emplace(TaskPriority::Utility);
        const QString letter = QStringLiteral("Documents/letter.txt");
        m_home.createFile(letter, "Please bring your passport number.");
        bool read = false;
        m_store->textIndex().text(*itemNamed(QStringLiteral("letter.txt")), m_store.get(),
                                  [&](const QString &) { read = true; });
        ASSERT_TRUE(waitFor([&] { return read; }));
        ASSERT_TRUE(m_store->textIndex().texts().contains(m_home.filePath(letter)));
        ASSERT_TRUE(waitFor([&] { return !m_store->searchSources().current; }));
    }

    // Every answer of one search, in order, once one over the sources of
    // now came.
    QList<LibrarySearchResult> searchNow(const QString &query)
    {
        // Shared: the answers come through the event loop.
        auto answers = std::make_shared<QList<LibrarySearchResult>>();
        searchLibrary(*m_store, query, QDateTime::currentDateTime(), {}, m_store.get(), CancellationToken(), nullptr,
                      [answers](const LibrarySearchResult &found) { answers->append(found); });
        EXPECT_TRUE(waitFor([&] { return !answers->isEmpty() && !answers->last().fromEarlierKeys; }));
        return *answers;
    }

    // The pool where the search keys are made, while held.
    std::optional<HeldPool> m_keys;
};

// Pastes in quick succession: a search that a newer one took over before
// its worker began reads nothing; only the newest is worked out and shown.
TEST_F(LibrarySearchTest, ASearchTakenOverBeforeItRunsDoesNoWork)
{
    makeLibraryOf({record({QStringLiteral("Documents/a.pdf"), FileCategory::documents}),
                   record({QStringLiteral("Documents/b.txt"), FileCategory::documents})});
    std::atomic<int> worked{0};
    QList<LibrarySearchResult> shown;
    const auto finish = [&worked](QList<FileItem> found) {
        ++worked;
        return found;
    };
    const auto show = [&shown](const LibrarySearchResult &result) { shown.append(result); };
    CancellationToken older;
    CancellationToken newest;
    older.cancel();
    searchLibrary(*m_store, QStringLiteral("pdfs"), QDateTime::currentDateTime(), {}, m_store.get(), older, finish,
                  show);
    searchLibrary(*m_store, QStringLiteral("txt"), QDateTime::currentDateTime(), {}, m_store.get(), newest, finish,
                  show);
    ASSERT_TRUE(waitFor([&] { return shown.size() == 1; }));
    userPool().waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(worked.load(), 1);
    ASSERT_EQ(shown.size(), 1);
    ASSERT_EQ(shown[0].found.size(), 1);
    EXPECT_EQ(shown[0].found[0].name(), QStringLiteral("b.txt"));
}

// A search while the keys of newer texts are being made answers at once
// over the records of now and the texts whose keys are made, then, without
// waiting for the store to make the keys of now, over the texts of now: it
// finds the text just read.
TEST_F(LibrarySearchTest, ASearchBeforeTheKeysOfNewTextsAreMadeAnswersFromTheOlderThenRefinesAtOnce)
{
    readTextWhileKeysWait();
    const QList<LibrarySearchResult> answers = searchNow(QStringLiteral("passport"));
    ASSERT_EQ(answers.size(), 2);
    EXPECT_TRUE(answers[0].fromEarlierKeys);
    EXPECT_EQ(sortedNames(answers[0].found), QStringList{QStringLiteral("passport-scan.pdf")});
    EXPECT_FALSE(answers[1].fromEarlierKeys);
    EXPECT_EQ(sortedNames(answers[1].found), QStringList({"letter.txt", "passport-scan.pdf"}));
    EXPECT_FALSE(m_store->searchSources().current);
}

// Whatever the query, the quick answer is what a plain search over the
// records of now with the texts and labels whose keys are made finds, and
// the refined one what it finds over the texts and labels of now, in the
// same order.
TEST_F(LibrarySearchTest, TheQuickAndTheRefinedAnswerAreThoseOfAPlainSearchOverTheirTexts)
{
    readTextWhileKeysWait();
    const LibraryStore::SearchSources older = m_store->searchSources();
    const LibraryStore::SearchSources now = m_store->currentSearchSources();
    ASSERT_FALSE(older.current);
    const auto paths = [](const QList<FileItem> &items) {
        QStringList list;
        for (const FileItem &item : items)
            list.append(item.path());
        return list;
    };
    for (const QString query : {QStringLiteral("passport"), QStringLiteral("\"your passport\""),
                                QStringLiteral("documents passport"), QStringLiteral("txt"),
                                QStringLiteral("letter bring")}) {
        SCOPED_TRACE(query.toStdString());
        const QList<LibrarySearchResult> answers = searchNow(query);
        ASSERT_EQ(answers.size(), 2);
        const QDateTime at = QDateTime::currentDateTime();
        const QList<SearchFilter> filters = SearchFilter::parse(query, at);
        EXPECT_EQ(answers[0].parsed, filters);
        EXPECT_EQ(paths(answers[0].found),
                  paths(SearchFilter::apply(filters, older.items, older.texts, older.labels)));
        EXPECT_EQ(paths(answers[1].found), paths(SearchFilter::apply(filters, now.items, now.texts, now.labels)));
    }
}

// Records that changed (a tag given) while keys are being made are never
// answered from keys of the records before: the search reads the records,
// texts and labels of now and its answer is final.
TEST_F(LibrarySearchTest, ChangedRecordsAreNeverAnsweredFromOlderKeys)
{
    readTextWhileKeysWait();
    const QString notes = m_home.filePath(QStringLiteral("Documents/notes.txt"));
    m_store->replaceItems({{notes, {QStringLiteral("Passport")}}});
    ASSERT_TRUE(waitFor([&] { return !m_store->item(notes)->tags().isEmpty(); }));
    const LibraryStore::SearchSources sources = m_store->searchSources();
    EXPECT_TRUE(sources.current);
    EXPECT_TRUE(sources.items.isSharedWith(m_store->snapshot().items()));
    const QList<LibrarySearchResult> answers = searchNow(QStringLiteral("passport"));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(sortedNames(answers[0].found), QStringList({"letter.txt", "notes.txt", "passport-scan.pdf"}));
}

// The panel shows the quick rows, then the rows found over the texts of now
// in their place, while the store still makes their keys; a text typed
// between the two drops the refine, and only the rows of the new text show.
TEST_F(LibrarySearchTest, ThePanelRefinesItsQuickRowsAndDropsARefineTypedOver)
{
    readTextWhileKeysWait();
    auto *view = show(std::make_unique<QuickSearchView>(*m_store, *m_app, [] {}), QSize(700, 470));
    QList<QStringList> shown;
    QObject::connect(view, &QuickSearchView::resultsChanged, view, [&] { shown.append(sortedNames(view->results())); });
    QTest::keyClicks(view->field(), QStringLiteral("passport"));
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 2; }));
    EXPECT_EQ(shown, QList<QStringList>({{"passport-scan.pdf"}, {"letter.txt", "passport-scan.pdf"}}));

    // Another text read, and the user types over the quick rows of a new
    // search as soon as they show: its refine, which would find that text,
    // never shows.
    m_home.createFile(QStringLiteral("Documents/notes.txt"), "passport renewal");
    bool read = false;
    m_store->textIndex().text(*itemNamed(QStringLiteral("notes.txt")), m_store.get(),
                              [&](const QString &) { read = true; });
    ASSERT_TRUE(waitFor([&] { return read && !m_store->searchSources().current; }));
    shown.clear();
    bool typedOver = false;
    QObject::connect(view, &QuickSearchView::resultsChanged, view, [&] {
        if (std::exchange(typedOver, true))
            return;
        view->field()->selectAll();
        QTest::keyClicks(view->field(), QStringLiteral("scan"));
    });
    view->field()->selectAll();
    QTest::keyClicks(view->field(), QStringLiteral("passport "));
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 3; }));
    settle();
    // The quick rows of "passport " (over the texts keyed before either was
    // read), then those of "scan", quick and refined.
    EXPECT_EQ(shown, QList<QStringList>(3, {"passport-scan.pdf"}));
    EXPECT_EQ(view->chipLabels(), QStringList{"“scan”"});
}

// On the results page too, a query typed over the quick answer of the one
// before drops that one's refine: what shows from then on is only ever
// found for the query on show.
TEST_F(LibrarySearchTest, TheResultsPageNeverShowsTheRefineOfAQueryTypedOver)
{
    readTextWhileKeysWait();
    auto *page = show(std::make_unique<SearchResultsView>(*m_store, *m_app, QString(), std::nullopt), QSize(900, 600));
    QList<std::pair<QString, QStringList>> shown;
    QObject::connect(page, &SearchResultsView::searchFinished, page, [&] {
        shown.append({page->query(), sortedNames(page->results())});
        if (page->query() == QStringLiteral("passport"))
            page->setQuery(QStringLiteral("scan"));
    });
    page->setQuery(QStringLiteral("passport"));
    // The quick answer of "passport", then those of "scan", quick and
    // refined; then whatever else may still come in.
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 3; }));
    userPool().waitForDone();
    QCoreApplication::sendPostedEvents();
    const QStringList scanFound{QStringLiteral("passport-scan.pdf")};
    EXPECT_EQ(shown.first(), std::make_pair(QStringLiteral("passport"), scanFound));
    for (qsizetype i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], std::make_pair(QStringLiteral("scan"), scanFound));
    EXPECT_EQ(shown.size(), 3);
}

} // namespace
