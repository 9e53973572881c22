#include "StoreFixture.h"

#include "Vantrello/search/TextIndex.h"

#include <QFile>

#include <unistd.h>

namespace {

class StoreTextReadingTest : public StoreFixture
{
protected:
    // The text the store's index gives for the file at `path`, read now.
    QString textOf(const QString &path)
    {
        FileItem::Fields fields;
        fields.path = path;
        fields.name = path.section(QLatin1Char('/'), -1);
        fields.ext = QStringLiteral("txt");
        fields.category = FileCategory::documents;
        fields.size = 10;
        std::optional<QString> text;
        QObject context;
        m_store->textIndex().text(FileItem(std::move(fields)), &context, [&](const QString &read) { text = read; });
        EXPECT_TRUE(waitFor([&] { return text.has_value(); }));
        return text.value_or(QStringLiteral("(never answered)"));
    }
};

// Text is read only from files inside the library's roots, as they are now:
// never through a link to a private file elsewhere.
TEST_F(StoreTextReadingTest, ReadsOnlyInsideTheRoots)
{
    const QString own = m_home.createFile(QStringLiteral("Downloads/own.txt"), "own words");
    const QString secret = m_home.createFile(QStringLiteral("Private/passwd.txt"), "root:x:0:0");
    const QString folderLink = m_home.filePath(QStringLiteral("Downloads/private"));
    ASSERT_EQ(::symlink(QFile::encodeName(m_home.filePath(QStringLiteral("Private"))).constData(),
                        QFile::encodeName(folderLink).constData()),
              0);
    makeStore();

    EXPECT_EQ(textOf(own), QStringLiteral("own words"));
    EXPECT_EQ(textOf(folderLink + QStringLiteral("/passwd.txt")), QString());
    EXPECT_EQ(textOf(secret), QString());

    m_store->setRoots(m_roots + QStringList{m_home.filePath(QStringLiteral("Private"))});
    EXPECT_EQ(textOf(secret), QStringLiteral("root:x:0:0"));
}

} // namespace
