#include "store/StoreFixture.h"
#include "Vantrello/platform/Background.h"

#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/platform/OperationsUnderWay.h"
#include "Vantrello/platform/QuitSummaries.h"
#include "Vantrello/search/TextCacheFile.h"
#include "Vantrello/search/TextIndex.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>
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

const OperationWords kTrashWords{QStringLiteral("moving %1 to the Trash"), QStringLiteral("moved")};

QWidget *quitWaitWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("quitWaitWindow") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Quit while a Trash move is under way: it is asked to stop after the file
// it is at, a small window says what quitting waits for while the event loop
// runs on, and once the move ended the program quits; what it left undone is
// kept for the next start.
TEST_F(QuittingTest, QuitWaitsForTheFileUnderWayWithAWindowThatSaysSo)
{
    OperationsUnderWay operations;
    const std::shared_ptr<OperationTicket> ticket = operations.begin(kTrashWords, 120);
    ticket->setDone(40);
    QString shown;
    // The operation's worker, seen from the main thread: it ends once asked
    // to stop, having finished its 41st file.
    QTimer worker;
    worker.setInterval(5);
    QObject::connect(&worker, &QTimer::timeout, [&] {
        if (QWidget *window = quitWaitWindow())
            shown = window->findChild<QLabel *>()->text();
        if (!shown.isEmpty() && ticket->stopRequested()) {
            worker.stop();
            operations.end(ticket, 41);
        }
    });
    worker.start();
    int quits = 0;

    quitWhenOperationsSettle(operations, [&] { ++quits; }, std::chrono::seconds(60));
    EXPECT_EQ(shown, QStringLiteral("Finishing the file being moved…"));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(quitWaitWindow(), nullptr);
    EXPECT_EQ(takeQuitSummaries(),
              QStringList{"Vantrello quit while moving 120 files to the Trash: 41 were moved, 79 were not."});
}

TEST_F(QuittingTest, QuitWaitsNoLongerThanItsLimitAndNotAtAllWithNothingUnderWay)
{
    OperationsUnderWay operations;
    int quits = 0;
    quitWhenOperationsSettle(operations, [&] { ++quits; }, std::chrono::seconds(60));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(takeQuitSummaries().isEmpty());

    // A file that takes longer than quitting waits (a large copy).
    const std::shared_ptr<OperationTicket> ticket = operations.begin(kTrashWords, 10);
    ticket->setDone(3);
    quitWhenOperationsSettle(operations, [&] { ++quits; }, std::chrono::milliseconds(100));
    EXPECT_EQ(quits, 2);
    EXPECT_TRUE(ticket->stopRequested());
    EXPECT_EQ(takeQuitSummaries(),
              QStringList{"Vantrello quit while moving 10 files to the Trash: 3 were moved, 7 were not."});
}

// Quit (the command, the tray's, or the desktop session ending) ends the
// program even while a window will not close, as the welcome sheet will not
// until it is finished: the event loop ends all the same, with the ordinary
// status.
TEST_F(QuittingTest, AQuitEndsTheRunAlsoWhenAWindowWillNotClose)
{
    class StubbornWindow : public QWidget
    {
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    StubbornWindow window;
    window.show();
    QTimer::singleShot(0, &window, &quitVantrello);
    // A run kept going ends here, with another status.
    QTimer keptRunning;
    keptRunning.setSingleShot(true);
    QObject::connect(&keptRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    keptRunning.start(60'000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
