#include "Vantrello/library/PathHash.h"
#include "Vantrello/library/RecordIndex.h"

#include "support/RecordFields.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

constexpr size_t kMask = 1023;

// Names that all fall on slot 0 of a 1,024-slot table under the fixed,
// unseeded hash, found the way someone preparing a download would.
QStringList namesCollidingUnseeded(int count)
{
    QStringList names;
    for (int i = 0; names.size() < count; ++i) {
        const QString name = QStringLiteral("/home/me/Downloads/%1.pdf").arg(i);
        if ((qHash(name, 0) & kMask) == 0)
            names.append(name);
    }
    return names;
}

QSet<size_t> slotsOf(const QStringList &names, const PathHash &hash)
{
    QSet<size_t> taken;
    for (const QString &name : names)
        taken.insert(hash(name) & kMask);
    return taken;
}

class PathHashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A seed fixed by the environment is the user's own choice.
        if (qEnvironmentVariableIsSet("QT_HASH_SEED"))
            GTEST_SKIP() << "QT_HASH_SEED is set";
    }
    void TearDown() override { QHashSeed::resetRandomGlobalSeed(); }
};

TEST_F(PathHashTest, NamesMadeToCollideUnderAFixedHashSpreadUnderTheProcessSeed)
{
    const QStringList names = namesCollidingUnseeded(64);
    const PathHash hash;
    EXPECT_EQ(hash.seed(), QHashSeed::globalSeed());
    EXPECT_NE(hash.seed(), 0u);
    // 64 names at random in 1,024 slots take about 62; all 64 on one slot
    // was the fault.
    EXPECT_GT(slotsOf(names, hash).size(), 40);

    // The three ways a name reaches a table hash the same.
    for (const QString &name : names) {
        const QByteArray bytes = name.toUtf8();
        EXPECT_EQ(hash(QByteArrayView(bytes)), hash(std::string(bytes.constData(), size_t(bytes.size()))));
    }
}

TEST_F(PathHashTest, TheSeedIsThePerProcessOneAndTwoSeedsSpreadDifferently)
{
    const QStringList names = namesCollidingUnseeded(64);
    QHashSeed::setDeterministicGlobalSeed();
    const PathHash fixed;
    QHashSeed::resetRandomGlobalSeed();
    const PathHash first;
    QHashSeed::resetRandomGlobalSeed();
    const PathHash second;

    EXPECT_NE(first.seed(), second.seed());
    const QSet<size_t> spreadFirst = slotsOf(names, first);
    EXPECT_NE(spreadFirst, slotsOf(names, second));
    // Under the deterministic seed the names fall where they were made to.
    EXPECT_EQ(slotsOf(names, fixed), QSet<size_t>{0});
}

TEST_F(PathHashTest, AnIndexFindsItsRecordsAfterTheGlobalSeedChanged)
{
    QList<FileItem> items;
    for (int i = 0; i < 2000; ++i)
        items.append(sizedRecord(QStringLiteral("/home/me/Documents/note %1.txt").arg(i), i));
    const RecordIndex index(items);
    QHashSeed::resetRandomGlobalSeed();
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(index.position(items[i].path()), i) << i;
}

} // namespace
