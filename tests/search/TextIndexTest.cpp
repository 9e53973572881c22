#include "TextFixtures.h"

#include "Vantrello/platform/DateCoding.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/TextCacheFile.h"
#include "Vantrello/search/TextIndex.h"
#include "support/TempHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace {

const QDateTime kBase = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);

class TextIndexTest : public ::testing::Test
{
protected:
    TextIndexTest()
        : m_defaults(m_home.filePath(QStringLiteral(".config/Vantrello/defaults.json")))
        , m_cachePath(m_home.filePath(QStringLiteral(".local/share/Vantrello/text-cache.json")))
    {
    }

    std::unique_ptr<TextIndex> makeIndex()
    {
        auto index = std::make_unique<TextIndex>(m_defaults, m_cachePath);
        index->setLibraryItemsSource([this] { return m_library; });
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

    static bool finishRun(TextIndex &index)
    {
        return QTest::qWaitFor([&] { return !index.isRunning(); }, 30'000);
    }

    // The cache file once every save and deletion asked for has landed.
    std::optional<TextCache> savedCache() const
    {
        QThreadPool::globalInstance()->waitForDone();
        QFile file(m_cachePath);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return decodeTextCache(file.readAll());
    }

    TempHome m_home;
    Defaults m_defaults;
    QString m_cachePath;
    QList<FileItem> m_library;
};

TEST_F(TextIndexTest, StartsIdleWithFullProgress)
{
    const auto index = makeIndex();
    EXPECT_TRUE(index->enabled());
    EXPECT_FALSE(index->isRunning());
    EXPECT_EQ(index->progress(), 1.0);
    EXPECT_TRUE(index->texts().isEmpty());
}

TEST_F(TextIndexTest, ReadsTheLibraryAndSavesWhatItRead)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha beta");
    const FileItem empty = addText(QStringLiteral("empty.md"), "");
    const FileItem code = addText(QStringLiteral("main.cpp"), "int x;", kBase, FileCategory::code);
    addText(QStringLiteral("letter.docx"), "never read");
    addText(QStringLiteral("film.mp4"), "never read", kBase, FileCategory::videos);

    const auto index = makeIndex();
    QSignalSpy applied(index.get(), &TextIndex::batchApplied);
    index->update(m_library);
    EXPECT_TRUE(index->isRunning());
    EXPECT_EQ(index->total(), 3);
    EXPECT_EQ(index->progress(), 0.0);
    ASSERT_TRUE(finishRun(*index));

    const QHash<QString, QString> expected = {{notes.path(), QStringLiteral("alpha beta")},
                                              {code.path(), QStringLiteral("int x;")}};
    EXPECT_EQ(index->texts(), expected);
    EXPECT_TRUE(index->labels().isEmpty());
    EXPECT_EQ(index->cache().size(), 3);
    EXPECT_EQ(index->cache().value(empty.path()), (TextCacheEntry{kBase, QString(), std::nullopt}));
    EXPECT_EQ(index->processed(), 3);
    EXPECT_EQ(index->progress(), 1.0);
    EXPECT_EQ(applied.count(), 1);

    EXPECT_EQ(savedCache(), index->cache());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(m_cachePath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TextIndexTest, SurvivesARestartAndRereadsOnlyChangedFiles)
{
    addText(QStringLiteral("notes.txt"), "alpha");
    addText(QStringLiteral("main.cpp"), "int x;", kBase, FileCategory::code);
    {
        const auto first = makeIndex();
        first->update(m_library);
        ASSERT_TRUE(finishRun(*first));
        ASSERT_TRUE(savedCache());
    }

    auto index = makeIndex();
    EXPECT_EQ(index->texts().size(), 2);
    index->update(m_library);
    EXPECT_FALSE(index->isRunning());
    EXPECT_EQ(index->total(), 0);

    // An earlier date counts as a change as much as a later one; a file that
    // now reads empty keeps its old text until the next start.
    m_library.clear();
    const FileItem notes = addText(QStringLiteral("notes.txt"), "gamma", kBase.addDays(-3));
    const FileItem code = addText(QStringLiteral("main.cpp"), "", kBase.addSecs(1), FileCategory::code);
    index->update(m_library);
    EXPECT_EQ(index->total(), 2);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(index->texts().value(notes.path()), QStringLiteral("gamma"));
    EXPECT_EQ(index->texts().value(code.path()), QStringLiteral("int x;"));
    EXPECT_EQ(index->cache().value(code.path()).text, QString());

    ASSERT_TRUE(savedCache());
    index = makeIndex();
    EXPECT_FALSE(index->texts().contains(code.path()));
    EXPECT_EQ(index->cache().value(notes.path()).modified, kBase.addDays(-3));
}

TEST_F(TextIndexTest, ReadsScreenshotsFirstThenNewestInBatchesOfTen)
{
    // Undecodable screenshots read as empty at once, without recognition.
    auto screenshot = [this](const QString &name, const QDateTime &date) {
        const QString path = m_home.createFile(name, "not an image");
        m_library.append(textTestItem(path, FileCategory::images, -1, date, true));
        return path;
    };
    const QString lastYear = screenshot(QStringLiteral("old-shot.png"), kBase.addYears(-1));
    const FileItem tieFirst = addText(QStringLiteral("tie-first.txt"), "x");
    const FileItem tieSecond = addText(QStringLiteral("tie-second.txt"), "x");
    for (int day = 1; day <= 7; ++day)
        addText(QStringLiteral("day-%1.txt").arg(day), "x", kBase.addDays(day));
    const QString older = screenshot(QStringLiteral("older-shot.png"), kBase.addYears(-2));
    const FileItem oldest = addText(QStringLiteral("oldest.txt"), "x", kBase.addDays(-1));

    const auto index = makeIndex();
    QList<QString> firstBatch;
    QObject::connect(index.get(), &TextIndex::processedChanged, index.get(), [&] {
        if (index->processed() == 10)
            firstBatch = index->cache().keys();
    });
    index->update(m_library);
    ASSERT_TRUE(finishRun(*index));
    ASSERT_EQ(firstBatch.size(), 10);
    EXPECT_TRUE(firstBatch.contains(lastYear));
    EXPECT_TRUE(firstBatch.contains(older));
    EXPECT_TRUE(firstBatch.contains(tieFirst.path()));
    EXPECT_FALSE(firstBatch.contains(tieSecond.path()));
    EXPECT_FALSE(firstBatch.contains(oldest.path()));
    EXPECT_EQ(index->processed(), 12);
    // Images get labels, empty but present.
    EXPECT_EQ(index->cache().value(lastYear).labels, QStringList());
}

TEST_F(TextIndexTest, SavesEveryHundredEntriesAndAtTheEnd)
{
    for (int i = 0; i < 250; ++i)
        addText(QStringLiteral("notes/%1.txt").arg(i), QByteArray::number(i));
    const auto index = makeIndex();
    QSignalSpy applied(index.get(), &TextIndex::batchApplied);
    QList<int> savedAt;
    QObject::connect(index.get(), &TextIndex::batchApplied, index.get(), [&] { savedAt.append(index->processed()); });
    index->update(m_library);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(savedAt, (QList<int>{100, 200, 250}));
    EXPECT_EQ(savedCache()->size(), 250);
}

TEST_F(TextIndexTest, StaleImagesAreThoseWithoutLabels)
{
    const QString image = m_home.createFile(QStringLiteral("photo.png"), "not an image");
    const QString pdf = m_home.createFile(QStringLiteral("paper.pdf"), "%PDF broken");
    const QList<FileItem> items = {textTestItem(image, FileCategory::images, -1, kBase),
                                   textTestItem(pdf, FileCategory::documents, -1, kBase)};
    TextCache stored = {{image, {kBase, QStringLiteral("photo text"), std::nullopt}},
                        {pdf, {kBase, QStringLiteral("paper text"), std::nullopt}}};
    m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), encodeTextCache(stored));
    auto index = makeIndex();
    index->update(items);
    EXPECT_EQ(index->total(), 1);
    ASSERT_TRUE(finishRun(*index));

    stored[image].labels = QStringList();
    m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), encodeTextCache(stored));
    index = makeIndex();
    index->update(items);
    EXPECT_EQ(index->total(), 0);
}

TEST_F(TextIndexTest, MovesCarryEntriesToTheNewPath)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    const auto index = makeIndex();
    index->update(m_library);
    ASSERT_TRUE(finishRun(*index));

    const QString moved = m_home.filePath(QStringLiteral("Documents/notes.txt"));
    QSignalSpy textsChanged(index.get(), &TextIndex::textsChanged);
    index->move(notes.path(), moved);
    EXPECT_EQ(textsChanged.count(), 1);
    EXPECT_EQ(index->texts(), (QHash<QString, QString>{{moved, QStringLiteral("alpha")}}));
    EXPECT_EQ(savedCache()->keys(), QList<QString>{moved});

    // Same date under the new path: not read again.
    m_home.createFile(QStringLiteral("Documents/notes.txt"), "alpha", kBase);
    index->update({textTestItem(moved, FileCategory::documents, -1, kBase)});
    EXPECT_EQ(index->total(), 0);

    // Nothing under the old path: the new path keeps its entry, and the cache
    // is still saved.
    QFile::remove(m_cachePath);
    index->move(m_home.filePath(QStringLiteral("gone.txt")), moved);
    EXPECT_EQ(index->texts().value(moved), QStringLiteral("alpha"));
    EXPECT_EQ(savedCache()->size(), 1);
}

TEST_F(TextIndexTest, ClearingForgetsAndReadsTheLibraryAgain)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    const auto index = makeIndex();
    index->update(m_library);
    ASSERT_TRUE(finishRun(*index));
    ASSERT_TRUE(savedCache());

    QSignalSpy textsChanged(index.get(), &TextIndex::textsChanged);
    index->clearCache();
    EXPECT_GE(textsChanged.count(), 1);
    EXPECT_TRUE(index->texts().isEmpty());
    EXPECT_TRUE(index->isRunning());
    EXPECT_EQ(index->total(), 1);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(index->texts().value(notes.path()), QStringLiteral("alpha"));
    EXPECT_EQ(savedCache()->size(), 1);

    // A save asked for just before clearing never brings the file back.
    m_library.clear();
    index->move(notes.path(), m_home.filePath(QStringLiteral("renamed.txt")));
    index->clearCache();
    EXPECT_FALSE(savedCache());
    EXPECT_FALSE(QFile::exists(m_cachePath));
}

TEST_F(TextIndexTest, SwitchingReadingOffAndOn)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    m_defaults.setValue(QStringLiteral("ocrEnabled"), false);
    const auto index = makeIndex();
    EXPECT_FALSE(index->enabled());
    index->update(m_library);
    EXPECT_FALSE(index->isRunning());
    EXPECT_EQ(index->total(), 0);

    QSignalSpy enabledChanged(index.get(), &TextIndex::enabledChanged);
    index->setEnabled(true);
    EXPECT_EQ(enabledChanged.count(), 1);
    EXPECT_EQ(m_defaults.value(QStringLiteral("ocrEnabled")), QJsonValue(true));
    EXPECT_TRUE(index->isRunning());

    // Off in the middle of a run: it stops, keeps its counters and takes in
    // nothing more.
    index->setEnabled(false);
    EXPECT_EQ(m_defaults.value(QStringLiteral("ocrEnabled")), QJsonValue(false));
    EXPECT_FALSE(index->isRunning());
    EXPECT_EQ(index->total(), 1);
    // Whatever the stopped run's workers still handed back is delivered.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(index->cache().isEmpty());
    EXPECT_EQ(index->processed(), 0);

    index->setEnabled(true);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(index->texts().value(notes.path()), QStringLiteral("alpha"));
    EXPECT_EQ(enabledChanged.count(), 3);
}

TEST_F(TextIndexTest, ANewUpdateReplacesTheRunUnderWay)
{
    for (int i = 0; i < 30; ++i)
        addText(QStringLiteral("a/%1.txt").arg(i), "x");
    const auto index = makeIndex();
    index->update(m_library);
    const FileItem late = addText(QStringLiteral("late.txt"), "late");
    index->update({late});
    EXPECT_EQ(index->total(), 1);
    ASSERT_TRUE(finishRun(*index));
    // The replaced run's late results are delivered, and count for nothing.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(index->processed(), 1);
    EXPECT_EQ(index->texts().value(late.path()), QStringLiteral("late"));
}

TEST_F(TextIndexTest, OneOffReadsKeepTheirEntryWithoutSaving)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    const FileItem video = addText(QStringLiteral("film.mp4"), QByteArray("\x00\x00\x00\x18\xff\xfe", 6), kBase,
                                   FileCategory::videos);
    m_defaults.setValue(QStringLiteral("ocrEnabled"), false);
    const auto index = makeIndex();
    QObject context;

    for (const FileItem &item : {notes, video}) {
        std::optional<QString> result;
        index->text(item, &context, [&](const QString &text) { result = text; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));
        EXPECT_EQ(*result, item.path() == notes.path() ? QStringLiteral("alpha") : QString());
        EXPECT_TRUE(index->cache().contains(item.path()));
    }
    EXPECT_EQ(index->texts().size(), 1);
    EXPECT_FALSE(savedCache());

    // A known text comes back at once.
    QString known;
    index->text(notes, &context, [&](const QString &text) { known = text; });
    EXPECT_EQ(known, QStringLiteral("alpha"));
}

TEST_F(TextIndexTest, KeepsAnUnreadableCacheFileAside)
{
    const QByteArray damaged("{\"/x.txt\": {\"modified\": \"yesterday\", \"text\": \"x\"}}");
    m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), damaged);
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    const auto index = makeIndex();
    EXPECT_TRUE(index->cache().isEmpty());
    QFile aside(m_cachePath + QStringLiteral(".corrupt"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);

    index->update(m_library);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(savedCache()->keys(), QList<QString>{notes.path()});
}

TEST(TextCacheFile, DecodesOnlyTheExpectedForm)
{
    const struct
    {
        const char *json;
        bool valid;
    } cases[] = {
        {R"({})", true},
        {R"({"/a": {"modified": 1.5, "text": "t"}})", true},
        {R"({"/a": {"modified": 1.5, "text": "t", "labels": ["dog"], "other": 3}})", true},
        {R"({"/a": {"modified": 1.5, "text": "t", "labels": null}})", true},
        {R"({"/a": {"text": "t"}})", false},
        {R"({"/a": {"modified": 1.5}})", false},
        {R"({"/a": {"modified": "1.5", "text": "t"}})", false},
        {R"({"/a": {"modified": 1.5, "text": 7}})", false},
        {R"({"/a": {"modified": 1.5, "text": "t", "labels": ["dog", 1]}})", false},
        {R"({"/a": {"modified": 1.5, "text": "t", "labels": "dog"}})", false},
        {R"({"/a": 3})", false},
        {R"([])", false},
        {R"({"/a": {"modified": 1.5, "text": "t"})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeTextCache(c.json).has_value(), c.valid) << c.json;
}

TEST(TextCacheFile, RoundTripsDatesAndLabelsExactly)
{
    const TextCache cache = {
        {QStringLiteral("/home/me/a b.png"), {kBase, QStringLiteral("caf\u00e9\n\"x\""), QStringList{"dog", "cat"}}},
        {QStringLiteral("/home/me/empty.png"), {distantPast(), QString(), QStringList()}},
        {QStringLiteral("/home/me/paper.pdf"), {kBase.addMSecs(-999), QStringLiteral("p"), std::nullopt}},
    };
    const QByteArray encoded = encodeTextCache(cache);
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_EQ(decodeTextCache(encoded), cache);
}

} // namespace
