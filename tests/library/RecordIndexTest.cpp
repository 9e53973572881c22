#include "Vantrello/library/RecordIndex.h"

#include "support/RecordFields.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordIndex, EmptyFindsNothing)
{
    for (const RecordIndex &index : {RecordIndex(), RecordIndex(QList<FileItem>())}) {
        EXPECT_TRUE(index.isEmpty());
        EXPECT_EQ(index.size(), 0);
        EXPECT_EQ(index.find(QStringLiteral("/a")), nullptr);
        EXPECT_EQ(index.find(QString()), nullptr);
        EXPECT_EQ(index.position(QStringLiteral("/a")), -1);
    }
}

// Enough records that many share a first slot and runs of taken slots wrap
// around the table's end; paths that differ only in their last character,
// prefixes of real paths and a path that comes twice.
TEST(RecordIndex, FindsEveryPathAndTheFirstOfASharedOne)
{
    QList<FileItem> items;
    for (int i = 0; i < 5000; ++i)
        items.append(sizedRecord(QStringLiteral("/home/me/Pictures/set%1/IMG_%2.jpg").arg(i % 37).arg(i), i));
    items.append(sizedRecord(QStringLiteral("/home/me/Pictures/set3/IMG_3.jpg"), -1)); // same path as record 3
    const RecordIndex index(items);

    EXPECT_EQ(index.size(), 5000);
    for (int i = 0; i < 5000; ++i) {
        const FileItem *found = index.find(items[i].path());
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->size(), i);
        EXPECT_EQ(index.position(items[i].path()), i);
    }
    for (const QString &absent : {QStringLiteral("/home/me/Pictures/set3/IMG_3.jp"),
                                  QStringLiteral("/home/me/Pictures/set3/IMG_3.jpg/"),
                                  QStringLiteral("/home/me/Pictures/set3"), QString()}) {
        EXPECT_FALSE(index.contains(absent)) << qPrintable(absent);
        EXPECT_EQ(index.position(absent), -1) << qPrintable(absent);
    }

    // A copy keeps what it finds valid after the original and the list are gone.
    const QString last = items[4999].path();
    RecordIndex copy;
    {
        const RecordIndex original(items);
        copy = original;
        items.clear();
    }
    ASSERT_TRUE(copy.contains(last));
    EXPECT_EQ(copy.find(last)->size(), 4999);
}

} // namespace
