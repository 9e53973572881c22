/*
 * Checks what is put on the clipboard for copied files and how tags are written to a file. The
 * clipboard data must carry the same paths twice, as a URL list and in GNOME's own format. The tag
 * tests write with writeTags and read back with readTags, so the two have to agree on which names
 * are valid.
 */
#include "Vantrello/platform/Clipboard.h"
#include "Vantrello/platform/ExtendedAttributes.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(FilesMimeDataTest, ListsEveryFileAsUrlsForPastingAsCopies)
{
    const QStringList paths{"/home/me/a b.txt", "/home/me/line\nbreak%.txt", "/home/me/ü.pdf"};
    const std::unique_ptr<QMimeData> data = filesMimeData(paths);

    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    EXPECT_EQ(data->urls(), urls);
    const QList<QByteArray> gnome = data->data("x-special/gnome-copied-files").split('\n');
    // One line for the word "copy" and one for each of the three paths. The newline in the second
    // name must be percent-encoded, or the split would give five parts; a trailing newline would
    // do the same.
    ASSERT_EQ(gnome.size(), 4);
    EXPECT_EQ(gnome[0], "copy");
    for (qsizetype i = 0; i < paths.size(); ++i)
        EXPECT_EQ(QUrl::fromEncoded(gnome[i + 1]).toLocalFile(), paths[i]);
}

class TagWritingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = QFile::encodeName(m_dir.createFile(QStringLiteral("f"), "x"));
        ASSERT_TRUE(m_dir.setXattr(QStringLiteral("f"), "user.probe", "1")) << "no user extended attributes here";
    }

    TestDir m_dir;
    QByteArray m_path;
};

TEST_F(TagWritingTest, WrittenTagsReadBackAsWritten)
{
    // The lists are written over one another on the same file, so each must fully replace the one
    // before. The repeated "Work" is kept.
    const QList<QStringList> lists{{"Red"}, {"Work", "Blue", "Work"}, {"Ärger", "日本", "with space"}, {}};
    for (const QStringList &tags : lists) {
        SCOPED_TRACE(tags.join('|').toStdString());
        ASSERT_TRUE(writeTags(m_path, tags));
        EXPECT_EQ(readTags(m_path), tags);
    }
    // Nothing left behind by the empty list, and clearing again succeeds.
    EXPECT_FALSE(readExtendedAttribute(m_path, "xdg.tags").has_value());
    EXPECT_TRUE(writeTags(m_path, {}));
}

TEST_F(TagWritingTest, NamesThatCannotReadBackLeaveTheFileAlone)
{
    ASSERT_TRUE(writeTags(m_path, {"Keep"}));
    // Reading splits at commas, trims the ends and drops empty names, so none of these would come
    // back as written. One bad name refuses the whole list, even beside the good "Ok".
    const QList<QStringList> bad{{"a,b"}, {"Ok", ""}, {" padded"}, {"padded\t"}};
    for (const QStringList &tags : bad) {
        SCOPED_TRACE(tags.join('|').toStdString());
        EXPECT_FALSE(writeTags(m_path, tags));
        EXPECT_EQ(readTags(m_path), QStringList{"Keep"});
    }
    EXPECT_FALSE(writeTags(QFile::encodeName(m_dir.filePath("missing")), {"Red"}));
}

} // namespace
