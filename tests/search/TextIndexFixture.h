#pragma once

#include "TextFixtures.h"

#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/TextCacheFile.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/search/TextIndex.h"
#include "support/TempHome.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

inline const QDateTime kBase = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);

// A temporary home with a library of files and a text index over it whose
// cache lives in the home.

class TextIndexFixture : public ::testing::Test
{
protected:
    TextIndexFixture()
        : m_defaults(m_home.filePath(QStringLiteral(".config/Vantrello/defaults.json")))
        , m_cachePath(m_home.filePath(QStringLiteral(".local/share/Vantrello/text-cache.json")))
    {
    }

    std::unique_ptr<TextIndex> makeIndex()
    {
        auto index = std::make_unique<TextIndex>(m_defaults, m_cachePath, ReaderPool::shared());
        index->setLibraryItemsSource([this] { return m_library; });
        // Written as soon as the event loop turns; tests wait for the
        // writes, never for time.
        index->setWriteDelays(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !index->isLoading(); }, 30'000));
        return index;
    }

    // A text file of the library with its record.
    FileItem addText(const QString &name, const QByteArray &bytes, const QDateTime &modified = kBase,
                     FileCategory category = FileCategory::documents)
    {
        const FileItem item = textTestItem(m_home.createFile(name, bytes), category, -1, modified);
        m_library.append(item);
        return item;
    }

    // Starts a run over `items` and waits until its files are chosen.
    static void update(TextIndex &index, const QList<FileItem> &items)
    {
        index.update(items);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !index.isChoosingWork(); }, 30'000));
    }

    // Each file read passes through this thread's event loop, which the
    // wait turns only every few milliseconds: a thousand files take tens of
    // seconds on a shared core. The bound only stops a run that hangs.
    static bool finishRun(TextIndex &index)
    {
        return QTest::qWaitFor([&] { return !index.isChoosingWork() && !index.isRunning(); }, 120'000);
    }

    // The cache file as it is on disk now.
    std::optional<DecodedTextCache> cacheFile() const
    {
        QFile file(m_cachePath);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return decodeTextCacheFile(file.readAll());
    }

    // The cache file once everything the index changed has been written.
    std::optional<TextCache> savedCache(TextIndex &index) const
    {
        if (!index.writeCache(QDeadlineTimer(30'000)))
            return std::nullopt;
        // The writer's reports of what it did, so that they do not surface
        // later.
        QCoreApplication::processEvents();
        const std::optional<DecodedTextCache> decoded = cacheFile();
        return decoded ? std::optional<TextCache>(decoded->cache) : std::nullopt;
    }

    TempHome m_home;
    Defaults m_defaults;
    QString m_cachePath;
    QList<FileItem> m_library;
};

