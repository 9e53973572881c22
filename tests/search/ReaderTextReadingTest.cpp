// Files that could not be read for reasons that are not their own (no reader
// could be started) are not recorded as unreadable: the run passes over them
// and the next one reads them.
#include "TextIndexFixture.h"

#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/search/ReaderTextReading.h"
#include "Vantrello/search/TextExtractor.h"
#include "Vantrello/search/TextReadingJob.h"

#include <QSet>

namespace {

class ReaderTextReadingTest : public TextIndexFixture
{
};

TEST_F(ReaderTextReadingTest, AReaderThatCannotBeStartedReadsNothing)
{
    const FileItem note = addText(QStringLiteral("note.txt"), "words");
    ReaderPool missing(QStringLiteral("/nonexistent/vantrello-reader"));
    const TextReader reader = readerProcessReader(missing, std::nullopt);
    EXPECT_FALSE(reader(note, false, CancellationToken()).has_value());
}

TEST_F(ReaderTextReadingTest, AnAnswerOverTheTextCapIsCutToIt)
{
    const FileItem note = addText(QStringLiteral("note.txt"), "words");
    ReaderPool wordy(QStringLiteral(VANTRELLO_TOOL_WORDY_READER));
    const std::optional<TextCacheEntry> entry = readerProcessReader(wordy, std::nullopt)(note, false, CancellationToken());
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text.size(), TextExtractor::textLimit);
}

TEST_F(ReaderTextReadingTest, FilesNotReadArePassedOverAndReadByTheNextRun)
{
    for (int i = 0; i < 12; ++i)
        addText(QStringLiteral("note-%1.txt").arg(i), "x");
    const QString notRead = m_library.at(3).path();
    std::atomic<bool> readerAvailable = false;
    const TextReader reader = [&](const FileItem &item, bool, const CancellationToken &) -> std::optional<TextCacheEntry> {
        if (item.path() == notRead && !readerAvailable)
            return std::nullopt;
        return TextCacheEntry{item.modified(), item.name(), std::nullopt};
    };

    // The job hands over every other file, in batches, and still ends.
    QSet<QString> handedOver;
    bool ended = false;
    {
        TextReadingJob job(m_library, 2, reader, [&](const TextReadingJob::Batch &batch, bool final) {
            for (const auto &[path, entry] : batch)
                handedOver.insert(path);
            ended = ended || final;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30'000)) << "the run never ended";
    }
    EXPECT_EQ(handedOver.size(), m_library.size() - 1);
    EXPECT_FALSE(handedOver.contains(notRead));

    // Through the index: nothing is kept for the file, and the next run,
    // with a reader to be had, reads it.
    const auto index = makeIndex();
    index->setReader(reader);
    update(*index, m_library);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_FALSE(index->cache().contains(notRead));
    EXPECT_EQ(index->cache().size(), m_library.size() - 1);
    readerAvailable = true;
    update(*index, m_library);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(index->texts().value(notRead), QStringLiteral("note-3.txt"));
}

} // namespace
