#pragma once

#include "app/WindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <memory>

// A store over records that the test builds field by field (download
// origins, tags, odd names), and one view under test that goes before the
// store.
class ViewsFixture : public WindowFixture
{
protected:
    void destroyViews() override { m_view.reset(); }

    // Derives the name, extension and downloads flag from the path: "Downloads/A.PDF" gives
    // "A.PDF", "pdf" and true. A name without a dot gets an empty extension, where section() alone
    // would return the whole name. No file is written.
    FileItem::Fields fields(const QString &relativePath, FileCategory category, qint64 size = 4096) const
    {
        FileItem::Fields fields;
        fields.path = m_home.filePath(relativePath);
        fields.name = relativePath.section(QLatin1Char('/'), -1);
        fields.ext = fields.name.contains(QLatin1Char('.')) ? fields.name.section(QLatin1Char('.'), -1).toLower()
                                                            : QString();
        fields.category = category;
        fields.size = size;
        fields.created = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
        fields.modified = fields.created;
        fields.typeDescription = QStringLiteral("Some kind");
        fields.isInDownloads = relativePath.startsWith(QLatin1String("Downloads/"));
        return fields;
    }

    LibraryStore &makeLibraryOf(const QList<FileItem> &items, const QHash<QString, FolderProblem> &problems = {})
    {
        m_scanItems = std::make_shared<QList<FileItem>>(items);
        // The scan shares this list, so a test that edits *m_scanItems changes what the next
        // refresh finds; pointing m_scanItems at another list would not.
        auto scanned = m_scanItems;
        LibraryStore &store = makeStore([&](LibraryStore::Services &services) {
            services.scan = [scanned, problems](const QStringList &) { return ScanResult{*scanned, problems}; };
        });
        EXPECT_TRUE(refreshAndWait());
        return store;
    }

    // Takes ownership. The previous view is destroyed at the assignment, after the new one is
    // already visible, and the returned pointer holds until the next show() or teardown.
    template <typename View>
    View *show(std::unique_ptr<View> view, QSize size = QSize(1000, 800))
    {
        View *raw = view.get();
        raw->resize(size);
        raw->show();
        m_view = std::move(view);
        return raw;
    }

    // Writes the widget as screenshots/<name>-<look>.png next to the test
    // program, for reviewers to look at.
    void grabScreenshot(QWidget *view, const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        ASSERT_TRUE(drawnWithPictures(view));
        const QImage image = view->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString path = folder + QLatin1Char('/') + name + QLatin1Char('-') + lookString(m_app->look())
            + QStringLiteral(".png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }

    std::unique_ptr<QWidget> m_view;
};
