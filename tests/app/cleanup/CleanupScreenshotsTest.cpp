// Grabs the Duplicates, Clean Up and Storage pages in both looks to PNG files
// under the build folder (screenshots/), for reviewers to look at.
#include "app/cleanup/CleanupPagesFixture.h"

#include "Vantrello/app/cleanup/CleanupView.h"
#include "Vantrello/app/cleanup/DuplicatesView.h"
#include "Vantrello/app/cleanup/StorageView.h"
#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/cleanup/StorageHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>

namespace {

// Sets up a library with known copies, fixed cards and a storage history, so that none of the
// three pages is grabbed empty. It fills the store itself instead of calling makeLibraryOf(),
// because it also replaces the card builder.
class CleanupScreenshots : public CleanupPagesFixture
{
protected:
    void library()
    {
        // The same bytes are written to several paths, the photo to two and the deck to three,
        // which gives the Duplicates page two groups to find.
        const QByteArray photo(240'000, 'p');
        const QByteArray deck(1'200'000, 'd');
        // Every file arrived in the last weeks, so the growth chart has bars.
        int age = 0;
        // Hides the fixture's file() to add an arrival date. Each call goes three days further
        // back, and a braced list is evaluated in order, so the first beach.jpg is 3 days old and
        // notes.txt, the eighth file, 24.
        auto file = [&](const QString &path, const QByteArray &bytes, FileCategory category = FileCategory::documents) {
            m_home.createFile(path, bytes);
            FileItem::Fields made = fields(path, category, bytes.size());
            made.added = QDateTime::currentDateTime().addDays(-(age += 3));
            return FileItem(made);
        };
        QList<FileItem> items = {
            file(QStringLiteral("Documents/Trips/beach.jpg"), photo, FileCategory::images),
            file(QStringLiteral("Downloads/beach.jpg"), photo, FileCategory::images),
            file(QStringLiteral("Documents/Work/deck.pdf"), deck),
            file(QStringLiteral("Documents/Old/deck.pdf"), deck),
            file(QStringLiteral("Downloads/deck (1).pdf"), deck),
            file(QStringLiteral("Downloads/setup.deb"), QByteArray(3'000'000, 's')),
            file(QStringLiteral("Downloads/empty.txt"), QByteArray()),
            file(QStringLiteral("Documents/Projects/notes.txt"), QByteArray(80'000, 'n')),
        };
        m_scanItems = std::make_shared<QList<FileItem>>(items);
        auto scanned = m_scanItems;
        makeStore([&](LibraryStore::Services &services) {
            services.scan = [scanned](const QStringList &) { return ScanResult{*scanned, {}}; };
            // Stands in for the real card rules: a file lands on a card by the end of its name,
            // whatever its age. The wording on the cards is therefore for show.
            services.buildCards = [](const QList<FileItem> &present, const QDateTime &) {
                QList<CleanupCard> cards;
                auto card = [&](const QString &id, const QString &title, const QString &symbol, QColor color,
                                const QString &detail, const QString &suffix) {
                    // CleanupCard takes the detail before the symbol, while this lambda receives
                    // it after the colour; keep the two orders apart when adding a card.
                    CleanupCard made{id, title, detail, symbol, color, {}};
                    for (const FileItem &item : present) {
                        if (item.name().endsWith(suffix))
                            made.items.append(item);
                    }
                    // A suffix that matches nothing yields no card.
                    if (!made.items.isEmpty())
                        cards.append(made);
                };
                card(QStringLiteral("installers"), QStringLiteral("Old installers"), QStringLiteral("shippingbox"),
                     QColor(0, 122, 255), QStringLiteral("Installers you already ran. The apps stay installed."),
                     QStringLiteral(".deb"));
                // Matches all three decks, also the two below Documents, so this card holds 3
                // items of 1,200,000 bytes each.
                card(QStringLiteral("forgotten"), QStringLiteral("Forgotten downloads"),
                     QStringLiteral("arrow.down.circle"), QColor(255, 149, 0),
                     QStringLiteral("Downloads you haven't opened in months."), QStringLiteral(".pdf"));
                card(QStringLiteral("empty"), QStringLiteral("Empty files"), QStringLiteral("doc"),
                     QColor(142, 142, 147), QStringLiteral("Files with nothing in them."), QStringLiteral("empty.txt"));
                return cards;
            };
        });
        // Connected once makeStore() has made m_store and before the refresh that sets off the
        // signal. The cards are waited for separately, as the end of the scan doesn't prove that
        // they are built.
        QSignalSpy cards(m_store.get(), &LibraryStore::cleanupCardsChanged);
        ASSERT_TRUE(refreshAndWait());
        ASSERT_TRUE(waitFor([&] { return cards.count() >= 1; }));
        // Records four samples of the same items, oldest first, before any StorageView is made.
        for (int day : {9, 6, 3, 1})
            recordSample(items, m_roots, QDateTime::currentDateTime().addDays(-day));
    }

    // Names its files as grabScreenshot() does, but waits a fixed time instead of asking the
    // thumbnail loader what is pending. A failed ASSERT leaves this helper alone; the test goes on
    // to its next picture.
    void grab(QWidget *view, const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        settle(300); // thumbnails arrive from worker threads
        const QImage image = view->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString path = folder + QLatin1Char('/') + name + QLatin1Char('-') + lookString(m_app->look())
            + QStringLiteral(".png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
};

TEST_F(CleanupScreenshots, DuplicatesCleanUpAndStorageInBothLooks)
{
    library();
    DuplicatesView *duplicates = show(std::make_unique<DuplicatesView>(*m_store, *m_app), QSize(1000, 700));
    m_store->dupes().scan(m_store->snapshot().items(), m_store->roots());
    // running() can also be false before a scan has begun, so lastRun() must be set as well before
    // the results count as there.
    ASSERT_TRUE(waitFor([&] { return !m_store->dupes().running() && m_store->dupes().lastRun(); }));
    // One Duplicates page serves both looks, so the scan runs once and the visible page has to
    // follow the change. The pages in the second loop are built anew for each look.
    for (Look look : {Look::playful, Look::minimal}) {
        m_app->setLook(look);
        grab(duplicates, QStringLiteral("duplicates"));
    }
    // Destroys the Duplicates page before the look changes again; the duplicates pointer must not
    // be used after this.
    m_view.reset();
    for (Look look : {Look::playful, Look::minimal}) {
        m_app->setLook(look);
        grab(show(std::make_unique<CleanupView>(*m_store, *m_app), QSize(1000, 700)), QStringLiteral("cleanup"));
        auto storage = std::make_unique<StorageView>(*m_store, *m_app);
        // Connected before the page is shown, so that a load that ends early is still counted.
        QSignalSpy loaded(storage.get(), &StorageView::loaded);
        StorageView *page = show(std::move(storage), QSize(1000, 1300));
        ASSERT_TRUE(waitFor([&] { return loaded.count() >= 1; }));
        grab(page, QStringLiteral("storage"));
    }
}

} // namespace
