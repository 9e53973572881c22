#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/platform/Defaults.h"
#include "support/TempHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kKey = QStringLiteral("shelfItems");

class ShelfStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_a = m_home.createFile(QStringLiteral("a.txt"), "a");
        m_b = m_home.createFile(QStringLiteral("b.txt"), "b");
        m_folder = m_home.mkdir(QStringLiteral("Folder"));
        m_defaults = std::make_unique<Defaults>(defaultsPath());
    }

    QString defaultsPath() const { return m_home.filePath(QStringLiteral(".config/Vantrello/defaults.json")); }
    // "shelfItems" as stored in the settings file.
    QStringList stored() const { return Defaults(defaultsPath()).stringListValue(kKey); }
    QString additionsPath() const { return m_home.filePath(QStringLiteral(".config/Vantrello/shelf-additions")); }
    QByteArray storedBytes() const
    {
        QFile file(defaultsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempHome m_home;
    QString m_a;
    QString m_b;
    QString m_folder;
    std::unique_ptr<Defaults> m_defaults;
};

TEST_F(ShelfStoreTest, LoadingKeepsExistingEntriesAndRewritesNothing)
{
    const QString gone = m_home.filePath(QStringLiteral("gone.txt"));
    struct Case
    {
        const char *name;
        QJsonValue value;
        QStringList loaded;
    };
    const QList<Case> cases = {
        {"missing", QJsonValue::Undefined, {}},
        {"paths in order, missing dropped", QJsonArray{m_b, gone, m_folder, m_a}, {m_b, m_folder, m_a}},
        {"not an array", QStringLiteral("/etc/passwd"), {}},
        {"array with a number", QJsonArray{m_a, 3}, {}},
        {"array of arrays", QJsonArray{QJsonArray{m_a}}, {}},
        {"object", QJsonObject{{"0", m_a}}, {}},
        {"empty array", QJsonArray{}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_defaults->setValue(kKey, c.value);
        ASSERT_TRUE(m_defaults->flush());
        const QByteArray before = storedBytes();
        Defaults defaults(defaultsPath());
        ShelfStore store(defaults);
        EXPECT_EQ(store.urls(), c.loaded);
        EXPECT_EQ(storedBytes(), before);
    }
}

TEST_F(ShelfStoreTest, AddAppendsOnceAndStoresInShelfItems)
{
    m_defaults->setValue(QStringLiteral("look"), QStringLiteral("minimal"));
    ShelfStore store(*m_defaults);
    QSignalSpy changed(&store, &ShelfStore::urlsChanged);
    const QString missing = m_home.filePath(QStringLiteral("missing.txt"));

    // One change for the whole batch, however many paths it appends; the
    // settings file comes to hold it as an array of paths beside the other
    // settings.
    store.add({m_b, m_a, m_b, missing});
    EXPECT_EQ(store.urls(), (QStringList{m_b, m_a, missing}));
    EXPECT_EQ(changed.count(), 1);
    const QJsonObject expected{{kKey, QJsonArray{m_b, m_a, missing}}, {QStringLiteral("look"), QStringLiteral("minimal")}};
    EXPECT_TRUE(QTest::qWaitFor([&] { return QJsonDocument::fromJson(storedBytes()).object() == expected; }));
    EXPECT_FALSE(QFile::exists(additionsPath()));
    {
        Defaults defaults(defaultsPath());
        EXPECT_EQ(ShelfStore(defaults).urls(), (QStringList{m_b, m_a}));
    }

    // A burst of adds is stored, at the latest when the burst's time is up;
    // nothing appended is nothing to tell.
    store.add({m_a});
    store.add({m_folder});
    store.add({});
    EXPECT_EQ(store.urls(), (QStringList{m_b, m_a, missing, m_folder}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored() == QStringList{m_b, m_a, missing, m_folder}; }));
    EXPECT_FALSE(QFile::exists(additionsPath()));
}

TEST_F(ShelfStoreTest, AddsRightBeforeAQuitAreStored)
{
    // Hostile and unusual names are stored as they are.
    const QString odd = m_home.createFile(QStringLiteral("new\nline, \"quoted\" é.txt"), "o");
    m_defaults->setValue(kKey, QJsonArray{m_a});
    ASSERT_TRUE(m_defaults->flush());
    QProcess adder;
    adder.start(QStringLiteral(VANTRELLO_TOOL_SHELF_ADDER), {defaultsPath(), m_b, m_a, odd, m_folder});
    ASSERT_TRUE(adder.waitForFinished(20000));
    EXPECT_EQ(adder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(adder.exitCode(), 0);
    EXPECT_EQ(stored(), (QStringList{m_a, m_b, odd, m_folder}));
}

TEST_F(ShelfStoreTest, AnEarlierRecordOfAdditionsIsFoldedInOnce)
{
    // Earlier versions appended additions to a record beside the settings;
    // a kill could cut its last path short, which is then not taken.
    const QString odd = m_home.createFile(QStringLiteral("new\nline, \"quoted\" é.txt"), "o");
    m_defaults->setValue(kKey, QJsonArray{m_a});
    ASSERT_TRUE(m_defaults->flush());
    {
        QFile record(additionsPath());
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        for (const QString &path : {m_b, m_a, odd})
            record.write(path.toUtf8() + '\0');
        record.write(QFile::encodeName(m_home.filePath(QStringLiteral("half"))));
    }
    Defaults defaults(defaultsPath());
    ShelfStore store(defaults);
    EXPECT_EQ(store.urls(), (QStringList{m_a, m_b, odd}));
    EXPECT_EQ(stored(), (QStringList{m_a, m_b, odd}));
    EXPECT_FALSE(QFile::exists(additionsPath()));

    // Folded once: the next start finds only "shelfItems".
    Defaults later(defaultsPath());
    EXPECT_EQ(ShelfStore(later).urls(), (QStringList{m_a, m_b, odd}));
}

TEST_F(ShelfStoreTest, RemovePruneAndClearKeepOrderAndTheFiles)
{
    ShelfStore store(*m_defaults);
    const QString doomed = m_home.createFile(QStringLiteral("doomed.txt"), "x");
    store.add({m_a, doomed, m_b});
    QSignalSpy changed(&store, &ShelfStore::urlsChanged);

    store.remove(m_home.filePath(QStringLiteral("never.txt")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.urls(), (QStringList{m_a, doomed, m_b}));

    // Every file exists: observers are told, nothing is written.
    m_defaults->setValue(kKey, QJsonArray{});
    store.pruneMissing();
    ASSERT_TRUE(changed.wait());
    EXPECT_EQ(changed.count(), 2);
    ASSERT_TRUE(m_defaults->flush());
    EXPECT_EQ(stored(), QStringList{});

    // The files are looked at off the main thread; what was added in the
    // meantime stays, also a path that did not exist when it was added.
    ASSERT_TRUE(QFile::remove(doomed));
    store.pruneMissing();
    EXPECT_EQ(store.urls(), (QStringList{m_a, doomed, m_b}));
    const QString later = m_home.filePath(QStringLiteral("later.txt"));
    store.add({later});
    ASSERT_TRUE(changed.wait());
    EXPECT_EQ(store.urls(), (QStringList{m_a, m_b, later}));
    ASSERT_TRUE(m_defaults->flush());
    EXPECT_EQ(stored(), (QStringList{m_a, m_b, later}));
    store.remove(later);

    store.remove(m_a);
    EXPECT_EQ(store.urls(), QStringList{m_b});
    EXPECT_TRUE(QFile::exists(m_a));

    changed.clear();
    store.setUrls({});
    store.setUrls({});
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(m_defaults->flush());
    EXPECT_EQ(stored(), QStringList{m_b}); // assignment alone writes nothing
    store.persist();
    EXPECT_EQ(m_defaults->value(kKey), QJsonValue(QJsonArray{}));
    EXPECT_TRUE(QFile::exists(m_b));
}

TEST_F(ShelfStoreTest, TheStoredListFollowsAddsAmongRemovalsFewAndMany)
{
    ShelfStore store(*m_defaults);
    QSignalSpy changed(&store, &ShelfStore::urlsChanged);
    // Few missing files are taken out where they stand, many make the list
    // again; adds before and after either stay in order.
    for (const int missingCount : {3, 40}) {
        SCOPED_TRACE(missingCount);
        store.setUrls({});
        QStringList kept;
        QStringList all;
        for (int i = 0; i < 60; ++i) {
            // `missingCount` of the 60, spread over the list.
            if (i * missingCount / 60 != (i + 1) * missingCount / 60) {
                all.append(m_home.filePath(QStringLiteral("gone %1.txt").arg(i)));
            } else {
                kept.append(m_home.createFile(QStringLiteral("kept %1-%2.txt").arg(missingCount).arg(i), "k"));
                all.append(kept.last());
            }
        }
        store.add(all.mid(0, 30));
        store.add(all.mid(30));
        changed.clear();
        store.pruneMissing();
        ASSERT_TRUE(changed.wait());
        store.add({m_a});
        store.remove(kept.first());
        EXPECT_EQ(store.urls(), kept.mid(1) + QStringList{m_a});
        ASSERT_TRUE(m_defaults->flush());
        EXPECT_EQ(stored(), kept.mid(1) + QStringList{m_a});
    }
}

} // namespace
