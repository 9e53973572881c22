#pragma once

#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/UndoRecordFile.h"
#include "store/StoreFixture.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <memory>

// A store whose scan returns records made by the test (so counts, tags,
// dates and folder problems are exactly what the test says), with its own
// AppState and AutoSorter over the fixture's settings.
class WindowFixture : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_app = std::make_unique<AppState>(*m_defaults);
        m_sorter = std::make_unique<AutoSorter>(*m_defaults, sortUndoRecordPath());
    }

    void TearDown() override
    {
        m_sorter.reset();
        // Views go before the store they show (StoreFixture::TearDown).
        destroyViews();
        StoreFixture::TearDown();
        m_app.reset();
    }

    virtual void destroyViews() {}

    struct Sketch
    {
        Sketch(const QString &relativePath, FileCategory category, int daysOld = 10, const QStringList &tags = {},
             bool screenshot = false)
            : relativePath(relativePath), category(category), daysOld(daysOld), tags(tags), screenshot(screenshot)
        {
        }

        QString relativePath; // below the temporary home, e.g. "Documents/a.pdf"
        FileCategory category;
        int daysOld;
        QStringList tags;
        bool screenshot;
    };

    FileItem record(const Sketch &sketch) const
    {
        FileItem::Fields fields;
        fields.path = m_home.filePath(sketch.relativePath);
        fields.name = sketch.relativePath.section(QLatin1Char('/'), -1);
        fields.ext = fields.name.section(QLatin1Char('.'), -1).toLower();
        fields.category = sketch.category;
        fields.size = 4096;
        fields.created = QDateTime::currentDateTimeUtc().addDays(-sketch.daysOld);
        fields.modified = fields.created;
        fields.tags = sketch.tags;
        fields.isScreenshot = sketch.screenshot;
        fields.isInDownloads = sketch.relativePath.startsWith(QLatin1String("Downloads/"));
        return FileItem(fields);
    }

    // Makes the store over these records and waits for its first scan.
    LibraryStore &makeLibrary(const QList<Sketch> &sketches, const QHash<QString, FolderProblem> &problems = {},
                              const std::function<void(LibraryStore::Services &)> &adjust = {})
    {
        QList<FileItem> items;
        for (const Sketch &sketch : sketches)
            items.append(record(sketch));
        m_scanItems = std::make_shared<QList<FileItem>>(items);
        auto scanned = m_scanItems;
        LibraryStore &store = makeStore([&](LibraryStore::Services &services) {
            services.scan = [scanned, problems](const QStringList &) { return ScanResult{*scanned, problems}; };
            if (adjust)
                adjust(services);
        });
        EXPECT_TRUE(refreshAndWait());
        return store;
    }

    // Clicks the centre of a row of an item view.
    static void clickRow(QAbstractItemView *view, const QModelIndex &index)
    {
        ASSERT_TRUE(index.isValid());
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // Paints `view` until the pictures it shows are all made, so that what
    // it shows next is whole: views ask for the pictures of what they paint,
    // and those arrive later from worker threads.
    static bool drawnWithPictures(QWidget *view)
    {
        ThumbnailLoader &loader = ThumbnailLoader::shared();
        // A picture that arrives may make room for more rows and so more
        // pictures; a view shows a few screens' worth at most.
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents();
            view->grab();
            if (loader.pendingCount() == 0)
                return true;
            if (!waitFor([&] { return loader.pendingCount() == 0; }))
                return false;
        }
        return false;
    }

    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AutoSorter> m_sorter;
    // What the next scan returns; a test may change it before a refresh.
    std::shared_ptr<QList<FileItem>> m_scanItems;
};
