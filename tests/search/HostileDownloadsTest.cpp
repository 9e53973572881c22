#include "TextIndexFixture.h"
#include "support/CraftedJpeg.h"
#include "support/CraftedPdf.h"
#include "support/FifoWriter.h"

#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class HostileDownloadsTest : public TextIndexFixture
{
};

// What lands in Downloads from anywhere: a sparse "notes" file claiming
// 300 GB, a FIFO a program is writing into, and a link to a private file
// outside the library. None is read, none holds the run up, and the texts
// next to them are read as usual.
TEST_F(HostileDownloadsTest, NothingIsReadThatShouldNotBeAndTheRestIsRead)
{
    const QString downloads = m_home.mkdir(QStringLiteral("Downloads"));
    const QString sparse = m_home.createFile(QStringLiteral("Downloads/notes.txt"), "notes ");
    ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), 300'000'000'000), 0);
    m_library.append(textTestItem(sparse, FileCategory::documents, 0));

    FifoWriter fifo(m_home.filePath(QStringLiteral("Downloads/stream.txt")));
    ASSERT_TRUE(fifo.isValid());
    m_library.append(textTestItem(fifo.path(), FileCategory::documents, 0));

    const QString secret = m_home.createFile(QStringLiteral(".ssh/notes.txt"), "private words");
    const QString link = m_home.filePath(QStringLiteral("Downloads/passwd.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(link).constData()), 0);
    m_library.append(textTestItem(link, FileCategory::documents, 13));
    const QString folderLink = m_home.filePath(QStringLiteral("Downloads/keys"));
    ASSERT_EQ(::symlink(QFile::encodeName(m_home.filePath(QStringLiteral(".ssh"))).constData(),
                        QFile::encodeName(folderLink).constData()),
              0);
    m_library.append(textTestItem(folderLink + QStringLiteral("/notes.txt"), FileCategory::documents, 13));

    QList<FileItem> ordinary;
    for (int i = 0; i < 30; ++i)
        ordinary.append(addText(QStringLiteral("Downloads/note %1.md").arg(i), "ordinary " + QByteArray::number(i)));

    const auto index = makeIndex();
    index->setLibraryRootsSource([downloads] { return QStringList{downloads}; });
    index->update(m_library);
    ASSERT_TRUE(finishRun(*index));

    IndexedTexts expected;
    for (qsizetype i = 0; i < ordinary.size(); ++i)
        expected.insert(ordinary.at(i).path(), QStringLiteral("ordinary %1").arg(i));
    EXPECT_EQ(index->texts(), expected);
    EXPECT_EQ(index->cache().size(), m_library.size());
    EXPECT_TRUE(fifo.wasNeverOpened()) << "the FIFO's writer was woken, or killed when it was closed";

    // Asked for one file's text (copy text), or for a file the user named (a
    // link's "copytext", read outside the roots too): the same.
    QObject context;
    for (const bool named : {false, true}) {
        for (const QString &path : {link, fifo.path(), sparse}) {
            std::optional<QString> text;
            const FileItem item = textTestItem(path, FileCategory::documents, 0);
            const auto done = [&](const QString &read) { text = read; };
            if (named)
                index->textOfNamedFile(item, &context, done);
            else
                index->text(item, &context, done);
            ASSERT_TRUE(QTest::qWaitFor([&] { return text.has_value(); }, 30'000)) << qPrintable(path);
            EXPECT_EQ(*text, QString()) << qPrintable(path) << (named ? " named" : "");
        }
    }
}

// Documents made to keep a reader busy for ever or to fill the memory: a
// PDF whose page tree lists itself, one whose content inflates to 300 MB,
// and a progressive JPEG that repeats a scan 20,000 times. Each reads as
// nothing, and the notes next to them are read as usual.
TEST_F(HostileDownloadsTest, DocumentsThatWouldNeverFinishReadAsNothing)
{
    const QString downloads = m_home.mkdir(QStringLiteral("Downloads"));
    addText(QStringLiteral("Downloads/looping.pdf"), CraftedPdf::selfListingTree("never read"));
    addText(QStringLiteral("Downloads/inflating.pdf"), CraftedPdf::inflatingContent("never read", 300'000'000));
    addText(QStringLiteral("Downloads/scans.jpg"),
            CraftedJpeg::withRepeatedLastScan(CraftedJpeg::progressive(QSize(3000, 3000)), 20'000), kBase,
            FileCategory::images);
    IndexedTexts expected;
    for (int i = 0; i < 10; ++i) {
        const FileItem note = addText(QStringLiteral("Downloads/note %1.md").arg(i), "ordinary " + QByteArray::number(i));
        expected.insert(note.path(), QStringLiteral("ordinary %1").arg(i));
    }
    const FileItem letter = addText(QStringLiteral("Downloads/letter.pdf"), CraftedPdf::textPage("Dear customer"));
    expected.insert(letter.path(), QStringLiteral("Dear customer\n"));

    const auto index = makeIndex();
    index->setLibraryRootsSource([downloads] { return QStringList{downloads}; });
    index->update(m_library);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(index->texts(), expected);
    EXPECT_EQ(index->cache().size(), m_library.size());
}

} // namespace
