#include "store/StoreFixture.h"
#include "Vantrello/platform/Background.h"

#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/search/TextCacheFile.h"
#include "Vantrello/search/TextIndex.h"

#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>

#include <atomic>

namespace {

using QuittingTest = StoreFixture;

// Quitting while a file is being read: reading stops, what was taken in is
// on disk, and the program is told to end at once instead of waiting for the
// file in the thread pool's teardown.
TEST_F(QuittingTest, NeverWaitsForAFileBeingRead)
{
    QList<FileItem> items;
    for (int i = 0; i < 11; ++i) {
        FileItem::Fields fields;
        fields.path = m_home.createFile(QStringLiteral("Documents/%1.txt").arg(i), "words");
        fields.name = QStringLiteral("%1.txt").arg(i);
        fields.ext = QStringLiteral("txt");
        fields.category = FileCategory::documents;
        fields.size = 5;
        // The last one, read last, is the slow one.
        fields.modified = QDateTime::fromSecsSinceEpoch(1'700'000'000 - i, Qt::UTC);
        items.append(FileItem(std::move(fields)));
    }
    const QString slow = items.last().path();
    LibraryStore &store = makeStore();
    TextIndex &index = store.textIndex();
    index.setMaxParallelReads(1);
    std::atomic_bool entered = false;
    QSemaphore release;
    const auto letGo = qScopeGuard([&] { release.release(); });
    index.setReader([&](const FileItem &item, bool, const CancellationToken &) {
        if (item.path() == slow) {
            entered = true;
            release.acquire();
        }
        return TextCacheEntry{item.modified(), QStringLiteral("words"), std::nullopt};
    });
    index.setEnabled(true);
    index.update(items);
    ASSERT_TRUE(waitFor([&] { return entered && index.processed() == 10; }));

    EXPECT_FALSE(finishBackgroundWork(store, QDeadlineTimer(500)));
    EXPECT_FALSE(index.isRunning());
    QFile file(index.cacheFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<DecodedTextCache> saved = decodeTextCacheFile(file.readAll());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->cache.size(), 10);
    EXPECT_FALSE(saved->cache.contains(slow));

    // Once nothing runs, the program ends the ordinary way.
    release.release();
    backgroundPool().waitForDone();
    EXPECT_TRUE(finishBackgroundWork(store, QDeadlineTimer(30'000)));
}

} // namespace
