#pragma once

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/store/LibraryStore.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

// A real store over a temporary home with two roots (Documents, Downloads),
// short waits, text reading off, and the services outside the library
// replaced by recorders.
class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_roots = {m_home.mkdir(QStringLiteral("Documents")), m_home.mkdir(QStringLiteral("Downloads"))};
        m_defaults = std::make_unique<Defaults>(m_home.filePath(QStringLiteral(".config/Vantrello/defaults.json")));
        m_defaults->setValue(QStringLiteral("roots"), QJsonArray::fromStringList(m_roots));
        m_defaults->setValue(QStringLiteral("ocrEnabled"), false);
    }

    void TearDown() override
    {
        m_store.reset();
        // Background work of the store (its text reading too) may still
        // call the recorders.
        waitForBackgroundWork(QDeadlineTimer::Forever);
    }

    LibraryStore::Services services()
    {
        LibraryStore::Services services;
        services.defaults = m_defaults.get();
        services.textCachePath = m_home.filePath(QStringLiteral(".local/share/Vantrello/text-cache.json"));
        services.readers = &ReaderPool::shared();
        services.refreshDelay = std::chrono::milliseconds(100);
        services.collectionsDelay = std::chrono::milliseconds(20);
        services.watcherLatency = std::chrono::milliseconds(100);
        services.cardsChanged = [this] { ++m_cardsChanged; };
        services.autoSortTick = [this](const QList<FileItem> &items) { m_autoSorted.append(items); };
        services.recordSample = [this](const QList<FileItem> &, const QStringList &roots, const QDateTime &) {
            QMutexLocker lock(&m_sampleMutex);
            m_sampledRoots.append(roots);
        };
        services.copyText = [this](const QString &text) { m_copiedTexts.append(text); };
        services.copyFiles = [this](const QStringList &paths) { m_copiedFiles.append(paths); };
        return services;
    }

    LibraryStore &makeStore(const std::function<void(LibraryStore::Services &)> &adjust = {})
    {
        LibraryStore::Services adjusted = services();
        if (adjust)
            adjust(adjusted);
        m_store = std::make_unique<LibraryStore>(std::move(adjusted));
        return *m_store;
    }

    // Runs the event loop until the condition holds; false after a minute,
    // a bound only a fault reaches, also on a loaded machine with two cores.
    static bool waitFor(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(condition, 60'000);
    }

    // Lets queued work run for a while; for checking that nothing more happens.
    static void settle(int milliseconds = 400) { QTest::qWait(milliseconds); }

    // Starts a refresh and waits until its scan has been installed.
    bool refreshAndWait()
    {
        QSignalSpy finished(m_store.get(), &LibraryStore::scanFinished);
        m_store->refresh();
        return waitFor([&] { return finished.count() >= 1; });
    }

    // Moves the files to the Trash through the store and waits for the move
    // to end; absent when it did not end (see waitFor).
    std::optional<TrashOutcome> trashAndWait(const QStringList &paths, TrashCheck check = {})
    {
        std::optional<TrashOutcome> outcome;
        m_store->moveToTrash(paths, std::move(check), [&outcome](const TrashOutcome &ended) { outcome = ended; });
        if (!waitFor([&] { return outcome.has_value(); }))
            return std::nullopt;
        return outcome;
    }

    QStringList snapshotNames() const
    {
        QStringList names;
        for (const FileItem &item : m_store->snapshot().items())
            names.append(item.name());
        names.sort();
        return names;
    }

    std::optional<FileItem> itemNamed(const QString &name) const
    {
        for (const FileItem &item : m_store->snapshot().items()) {
            if (item.name() == name)
                return item;
        }
        return std::nullopt;
    }

    TempHome m_home;
    QStringList m_roots;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<LibraryStore> m_store;

    int m_cardsChanged = 0;
    QList<QList<FileItem>> m_autoSorted;
    QMutex m_sampleMutex;
    QList<QStringList> m_sampledRoots;
    QStringList m_copiedTexts;
    QList<QStringList> m_copiedFiles;
};
