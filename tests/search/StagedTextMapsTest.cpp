#include "Vantrello/search/StagedTextMaps.h"

#include "Vantrello/platform/Background.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime kRead = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

TextCacheRecord stored(const QString &path, const QString &text, std::optional<QStringList> labels = std::nullopt)
{
    return TextCacheRecord::stored(path, TextCacheEntry{kRead, text, std::move(labels)});
}

// Changes while a copy of the maps is read elsewhere never copy them on the
// owner's thread: they wait, land together, in order, and the copy elsewhere
// keeps what it had.
TEST(StagedTextMapsTest, ChangesWhileSharedLandTogetherInOrder)
{
    QObject context;
    int landed = 0;
    StagedTextMaps maps(&context, [&] { ++landed; }, 0);
    EXPECT_TRUE(maps.apply({stored(QStringLiteral("/a"), QStringLiteral("alpha"))}));

    const TextMaps reader = maps.current();
    EXPECT_FALSE(maps.apply({stored(QStringLiteral("/b"), QString(), QStringList{QStringLiteral("cat")})}));
    EXPECT_FALSE(maps.apply({TextCacheRecord::moved(QStringLiteral("/a"), QStringLiteral("/c")),
                             stored(QStringLiteral("/a"), QStringLiteral("again"))}));
    EXPECT_EQ(maps.current().texts.size(), 1);
    EXPECT_EQ(maps.waiting().size(), 3);

    ASSERT_TRUE(QTest::qWaitFor([&] { return landed == 1; }));
    EXPECT_TRUE(maps.waiting().isEmpty());
    const TextMaps &now = maps.current();
    EXPECT_EQ(now.texts, (IndexedTexts{{QStringLiteral("/c"), QStringLiteral("alpha")},
                                                  {QStringLiteral("/a"), QStringLiteral("again")}}));
    EXPECT_EQ(now.labels, (QHash<QString, QStringList>{{QStringLiteral("/b"), {QStringLiteral("cat")}}}));
    EXPECT_EQ(now.cache.size(), 3);
    EXPECT_EQ(now.cache.value(QStringLiteral("/b")).text, QString());
    EXPECT_EQ(reader.texts, (IndexedTexts{{QStringLiteral("/a"), QStringLiteral("alpha")}}));

    // Unshared again: changes go in at once.
    EXPECT_TRUE(maps.apply({stored(QStringLiteral("/d"), QStringLiteral("delta"))}));
    EXPECT_EQ(maps.current().texts.value(QStringLiteral("/d")), QStringLiteral("delta"));
}

TEST(StagedTextMapsTest, SmallMapsTakeChangesAtOnceAndAResetDropsWhatWaits)
{
    QObject context;
    int landed = 0;
    StagedTextMaps small(&context, [&] { ++landed; }, 10);
    const TextMaps reader = small.current();
    EXPECT_TRUE(small.apply({stored(QStringLiteral("/a"), QStringLiteral("alpha"))}));
    EXPECT_EQ(small.current().texts.size(), 1);

    StagedTextMaps large(&context, [&] { ++landed; }, 0);
    large.apply({stored(QStringLiteral("/a"), QStringLiteral("alpha"))});
    const TextMaps held = large.current();
    EXPECT_FALSE(large.apply({stored(QStringLiteral("/b"), QStringLiteral("beta"))}));
    large.reset(TextMaps());
    EXPECT_TRUE(large.waiting().isEmpty());
    // A change after the reset lands on the new maps once the old copy is in.
    EXPECT_TRUE(large.apply({stored(QStringLiteral("/c"), QStringLiteral("gamma"))}));
    // The copy started before the reset comes back and is dropped.
    ASSERT_TRUE(waitForBackgroundWork(QDeadlineTimer::Forever));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(large.current().texts, (IndexedTexts{{QStringLiteral("/c"), QStringLiteral("gamma")}}));
    EXPECT_EQ(landed, 0);
}

} // namespace
