#include "Vantrello/app/search/LibrarySearch.h"
#include "Vantrello/platform/Background.h"
#include "app/ViewsFixture.h"

#include <QThreadPool>

#include <atomic>

namespace {

class LibrarySearchTest : public ViewsFixture
{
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

} // namespace
