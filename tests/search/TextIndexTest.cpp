/*
 * Drives a TextIndex through whole runs over small files in a temporary home and checks its maps,
 * counters, signals and cache file. A test adds files to m_library, calls update with the records
 * to read and waits while the event loop turns, because results and signals arrive through it.
 * savedCache then writes out what is pending and decodes the file to compare disk with memory, or
 * a second index on the same path shows what survived. The cache codec and TextReadingJob are also
 * tested on their own, and the full disk test needs root.
 */
#include "TextIndexFixture.h"
#include "Vantrello/platform/Background.h"

#include "Vantrello/platform/DateCoding.h"
#include "Vantrello/search/PassageRetrieval.h"
#include "Vantrello/search/SearchFilter.h"
#include "Vantrello/search/TextReadingJob.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Adds nothing to the shared fixture; googletest names the suite after this class. Each test gets
// a fresh object, and so a home, settings and library of its own.
class TextIndexTest : public TextIndexFixture
{
};

TEST_F(TextIndexTest, StartsIdleWithFullProgress)
{
    const auto index = makeIndex();
    EXPECT_TRUE(index->enabled());
    EXPECT_FALSE(index->isRunning());
    // An index that has nothing to read counts as done. Progress falls to 0.0 only when a run has
    // files ahead of it, as the next test shows.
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
    update(*index, m_library);
    // The event loop does not turn between update's return and finishRun, so the counters stand
    // still while they are checked. Of the five files, the .docx and the video are never chosen,
    // which makes the total 3.
    EXPECT_TRUE(index->isRunning());
    EXPECT_EQ(index->total(), 3);
    EXPECT_EQ(index->progress(), 0.0);
    ASSERT_TRUE(finishRun(*index));

    const IndexedTexts expected = {{notes.path(), QStringLiteral("alpha beta")},
                                              {code.path(), QStringLiteral("int x;")}};
    EXPECT_EQ(index->texts(), expected);
    EXPECT_TRUE(index->labels().isEmpty());
    EXPECT_EQ(index->cache().size(), 3);
    // The empty file has nothing to search and is missing from the texts, yet the cache keeps an
    // entry with its date: three entries against two texts. Its labels are absent rather than
    // empty, because it is not an image.
    EXPECT_EQ(index->cache().value(empty.path()), (TextCacheEntry{kBase, QString(), std::nullopt}));
    EXPECT_EQ(index->processed(), 3);
    EXPECT_EQ(index->progress(), 1.0);
    // The signal comes after every hundred entries and at the end of the run, so three files give
    // just one.
    EXPECT_EQ(applied.count(), 1);

    EXPECT_EQ(savedCache(*index), index->cache());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(m_cachePath).constData(), &st), 0);
    // The mask leaves the permission bits: the owner may read and write, and others have no access
    // to a file that holds the text of the user's documents.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TextIndexTest, SurvivesARestartAndRereadsOnlyChangedFiles)
{
    addText(QStringLiteral("notes.txt"), "alpha");
    addText(QStringLiteral("main.cpp"), "int x;", kBase, FileCategory::code);
    {
        // The inner block destroys this index before the next one opens the same cache file, as a
        // restart would.
        const auto first = makeIndex();
        update(*first, m_library);
        ASSERT_TRUE(finishRun(*first));
        ASSERT_TRUE(savedCache(*first));
    }

    auto index = makeIndex();
    EXPECT_EQ(index->texts().size(), 2);
    update(*index, m_library);
    // Both dates match the cached ones, so nothing is chosen and no run starts.
    EXPECT_FALSE(index->isRunning());
    EXPECT_EQ(index->total(), 0);

    // An earlier date counts as a change as much as a later one; a file that
    // now reads empty keeps its old text until the next start.
    m_library.clear();
    // Both names are used again with new contents and dates. The library was emptied first, or it
    // would hold two records for one path. A date three days earlier shows that dates are compared
    // for being equal, not for being newer.
    const FileItem notes = addText(QStringLiteral("notes.txt"), "gamma", kBase.addDays(-3));
    const FileItem code = addText(QStringLiteral("main.cpp"), "", kBase.addSecs(1), FileCategory::code);
    update(*index, m_library);
    EXPECT_EQ(index->total(), 2);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(index->texts().value(notes.path()), QStringLiteral("gamma"));
    // The searchable texts and the cache differ here: the texts still hold "int x;" while the
    // cache already has the empty text. The next index builds its texts from the file, and the old
    // words are gone.
    EXPECT_EQ(index->texts().value(code.path()), QStringLiteral("int x;"));
    EXPECT_EQ(index->cache().value(code.path()).text, QString());

    ASSERT_TRUE(savedCache(*index));
    // The old index is destroyed only after makeIndex has returned, so for a moment two of them
    // share the cache path. The write forced just above has already put the old one's changes on
    // disk.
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
    // These two have the same date, so their order in the library has to decide which is read
    // first.
    const FileItem tieFirst = addText(QStringLiteral("tie-first.txt"), "x");
    const FileItem tieSecond = addText(QStringLiteral("tie-second.txt"), "x");
    for (int day = 1; day <= 7; ++day)
        addText(QStringLiteral("day-%1.txt").arg(day), "x", kBase.addDays(day));
    const QString older = screenshot(QStringLiteral("older-shot.png"), kBase.addYears(-2));
    const FileItem oldest = addText(QStringLiteral("oldest.txt"), "x", kBase.addDays(-1));

    const auto index = makeIndex();
    QList<QString> firstBatch;
    // Takes the keys at the moment the tenth file is counted. By the end of the run the cache
    // holds all twelve and no longer tells which came first.
    QObject::connect(index.get(), &TextIndex::processedChanged, index.get(), [&] {
        if (index->processed() == 10)
            firstBatch = index->cache().keys();
    });
    update(*index, m_library);
    ASSERT_TRUE(finishRun(*index));
    // The first ten are the 2 screenshots, despite their old dates, then the 7 files dated after
    // kBase, then the first of the tied pair. The second of the pair and the oldest file are left
    // for the next batch.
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
    // Notes how far the run was at each signal. Files are taken in by tens, but 250 of them give
    // only three signals: at 100, at 200 and at the end for the remaining 50.
    QObject::connect(index.get(), &TextIndex::batchApplied, index.get(), [&] { savedAt.append(index->processed()); });
    update(*index, m_library);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(savedAt, (QList<int>{100, 200, 250}));
    EXPECT_EQ(savedCache(*index)->size(), 250);
}

TEST_F(TextIndexTest, StaleImagesAreThoseWithoutLabels)
{
    const QString image = m_home.createFile(QStringLiteral("photo.png"), "not an image");
    const QString pdf = m_home.createFile(QStringLiteral("paper.pdf"), "%PDF broken");
    const QList<FileItem> items = {textTestItem(image, FileCategory::images, -1, kBase),
                                   textTestItem(pdf, FileCategory::documents, -1, kBase)};
    // Both entries carry the date of their file, so the date gives no reason to read either again.
    // Both lack labels, which matters for the image only.
    TextCache stored = {{image, {kBase, QStringLiteral("photo text"), std::nullopt}},
                        {pdf, {kBase, QStringLiteral("paper text"), std::nullopt}}};
    m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), encodeTextCache(stored));
    auto index = makeIndex();
    update(*index, items);
    // The one file chosen is the image; the PDF's entry counts as complete without labels.
    EXPECT_EQ(index->total(), 1);
    ASSERT_TRUE(finishRun(*index));
    // The first index's own write of what it read must land before the file
    // is replaced, or it lands over the replacement.
    ASSERT_TRUE(index->writeCache(QDeadlineTimer(30'000)));

    // An empty list is enough to make the entry complete. Absent labels mean the image was never
    // looked at for them, while an empty list means nothing was found.
    stored[image].labels = QStringList();
    m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), encodeTextCache(stored));
    index = makeIndex();
    update(*index, items);
    EXPECT_EQ(index->total(), 0);
}

TEST_F(TextIndexTest, MovesCarryEntriesToTheNewPath)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    const auto index = makeIndex();
    update(*index, m_library);
    ASSERT_TRUE(finishRun(*index));

    const QString moved = m_home.filePath(QStringLiteral("Documents/notes.txt"));
    QSignalSpy textsChanged(index.get(), &TextIndex::textsChanged);
    // Tells the index about a rename without touching the disk: no file exists at the new path
    // until the test creates one further down.
    index->move(notes.path(), moved);
    // The maps change within the call, before the event loop turns. The signal is waited for
    // separately.
    EXPECT_EQ(index->texts(), (IndexedTexts{{moved, QStringLiteral("alpha")}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return textsChanged.count() == 1; }, 10'000));
    EXPECT_EQ(savedCache(*index)->keys(), QList<QString>{moved});

    // Same date under the new path: not read again.
    m_home.createFile(QStringLiteral("Documents/notes.txt"), "alpha", kBase);
    update(*index, {textTestItem(moved, FileCategory::documents, -1, kBase)});
    EXPECT_EQ(index->total(), 0);

    // Nothing under the old path: the new path keeps its entry, observers are
    // still told, and there is nothing to write.
    QSignalSpy written(index.get(), &TextIndex::cacheWritten);
    // The old path has no entry, while the new one does. Treating this like any other move would
    // wipe the good entry with nothing.
    index->move(m_home.filePath(QStringLiteral("gone.txt")), moved);
    EXPECT_EQ(index->texts().value(moved), QStringLiteral("alpha"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return textsChanged.count() == 2; }, 10'000));
    EXPECT_EQ(savedCache(*index)->size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(written.count(), 0);
}

TEST_F(TextIndexTest, ClearingForgetsAndReadsTheLibraryAgain)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    const auto index = makeIndex();
    update(*index, m_library);
    ASSERT_TRUE(finishRun(*index));
    ASSERT_TRUE(savedCache(*index));

    QSignalSpy textsChanged(index.get(), &TextIndex::textsChanged);
    QSignalSpy running(index.get(), &TextIndex::isRunningChanged);
    // Clearing needs no update call to start again: the index asks the library source given by
    // makeIndex, here m_library, and is already choosing files when the call returns.
    index->clearCache();
    EXPECT_GE(textsChanged.count(), 1);
    EXPECT_TRUE(index->texts().isEmpty());
    EXPECT_TRUE(index->isChoosingWork());
    ASSERT_TRUE(running.wait());
    EXPECT_TRUE(index->isRunning());
    EXPECT_EQ(index->total(), 1);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(index->texts().value(notes.path()), QStringLiteral("alpha"));
    EXPECT_EQ(savedCache(*index)->size(), 1);

    // A save asked for just before clearing never brings the file back.
    m_library.clear();
    // With the library emptied, nothing can be read again, so a file found on disk afterwards
    // could only come from the save that this move asked for.
    index->move(notes.path(), m_home.filePath(QStringLiteral("renamed.txt")));
    index->clearCache();
    // savedCache gives nothing here because there is no file to open; the next line makes sure of
    // that.
    EXPECT_FALSE(savedCache(*index));
    EXPECT_FALSE(QFile::exists(m_cachePath));
}

TEST_F(TextIndexTest, SwitchingReadingOffAndOn)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    // Stored before the index is made, so its constructor already finds reading switched off.
    m_defaults.setValue(QStringLiteral("ocrEnabled"), false);
    const auto index = makeIndex();
    EXPECT_FALSE(index->enabled());
    update(*index, m_library);
    EXPECT_FALSE(index->isRunning());
    EXPECT_EQ(index->total(), 0);

    QSignalSpy enabledChanged(index.get(), &TextIndex::enabledChanged);
    QSignalSpy running(index.get(), &TextIndex::isRunningChanged);
    // Switching on stores the setting and starts a run over the library source at once, without a
    // call to update.
    index->setEnabled(true);
    EXPECT_EQ(enabledChanged.count(), 1);
    EXPECT_EQ(m_defaults.value(QStringLiteral("ocrEnabled")), QJsonValue(true));
    EXPECT_TRUE(index->isChoosingWork());
    ASSERT_TRUE(running.wait());
    EXPECT_TRUE(index->isRunning());

    // Off in the middle of a run: it stops, keeps its counters and takes in
    // nothing more.
    index->setEnabled(false);
    EXPECT_EQ(m_defaults.value(QStringLiteral("ocrEnabled")), QJsonValue(false));
    EXPECT_FALSE(index->isRunning());
    // The stopped run keeps its total of 1. With processed still at 0 further down, this shows
    // that the counters are not reset.
    EXPECT_EQ(index->total(), 1);
    // Whatever the stopped run's workers still handed back is delivered.
    ASSERT_TRUE(waitForBackgroundWork(QDeadlineTimer::Forever));
    // Waiting for the workers only makes sure that their results have been posted. Delivering them
    // now gives a stopped run its chance to take something in, which the next two checks would
    // show.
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
    update(*index, m_library);
    const FileItem late = addText(QStringLiteral("late.txt"), "late");
    update(*index, {late});
    // The second call replaces the selection instead of adding to it: one file, although the
    // library by now holds 31.
    EXPECT_EQ(index->total(), 1);
    ASSERT_TRUE(finishRun(*index));
    // The replaced run's late results are delivered, and count for nothing.
    ASSERT_TRUE(waitForBackgroundWork(QDeadlineTimer::Forever));
    QCoreApplication::sendPostedEvents();
    // Counts the late file alone. Results of the first run that arrive after it was replaced must
    // not raise the number.
    EXPECT_EQ(index->processed(), 1);
    EXPECT_EQ(index->texts().value(late.path()), QStringLiteral("late"));
}

TEST_F(TextIndexTest, OneOffReadsKeepTheirEntry)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    // The length is given because the bytes start with zeros, where a plain C string would end.
    // The last two bytes, ff and fe, are not valid UTF-8, so the read gives no text.
    const FileItem video = addText(QStringLiteral("film.mp4"), QByteArray("\x00\x00\x00\x18\xff\xfe", 6), kBase,
                                   FileCategory::videos);
    // Reading in the background is off, and a single file asked for by name is read all the same.
    m_defaults.setValue(QStringLiteral("ocrEnabled"), false);
    const auto index = makeIndex();
    QObject context;

    for (const FileItem &item : {notes, video}) {
        std::optional<QString> result;
        index->text(item, &context, [&](const QString &text) { result = text; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10'000));
        // The callback also comes when nothing could be read, with an empty text, and the entry is
        // kept as well. Someone waiting for the answer is never left without one here.
        EXPECT_EQ(*result, item.path() == notes.path() ? QStringLiteral("alpha") : QString());
        EXPECT_TRUE(index->cache().contains(item.path()));
    }
    EXPECT_EQ(index->texts().size(), 1);
    EXPECT_EQ(savedCache(*index), index->cache());

    // A known text comes back at once.
    QString known;
    // The event loop does not turn between the call and the check, so the callback has to run
    // inside the call.
    index->text(notes, &context, [&](const QString &text) { known = text; });
    EXPECT_EQ(known, QStringLiteral("alpha"));

    // Not once the file changed: the text read before is not its text.
    const FileItem edited = addText(QStringLiteral("notes.txt"), "beta", kBase.addSecs(60));
    std::optional<QString> fresh;
    index->text(edited, &context, [&](const QString &text) { fresh = text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.has_value(); }, 10'000));
    EXPECT_EQ(*fresh, QStringLiteral("beta"));

    // A file the user named is read, but its text is not kept: it may lie
    // outside the library.
    const FileItem named = addText(QStringLiteral("elsewhere.txt"), "gamma");
    std::optional<QString> read;
    index->textOfNamedFile(named, &context, [&](const QString &text) { read = text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 10'000));
    EXPECT_EQ(*read, QStringLiteral("gamma"));
    EXPECT_FALSE(index->cache().contains(named.path()));
    EXPECT_FALSE(index->texts().contains(named.path()));
}

TEST_F(TextIndexTest, KeepsAnUnreadableCacheFileAside)
{
    // The date is a word where a number is expected. Such an object is refused as a whole, and no
    // entry is taken from it.
    const QByteArray damaged("{\"/x.txt\": {\"modified\": \"yesterday\", \"text\": \"x\"}}");
    m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), damaged);
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    const auto index = makeIndex();
    EXPECT_TRUE(index->cache().isEmpty());
    // The refused bytes are kept unchanged under a second name, so the new cache written below
    // does not destroy them.
    QFile aside(m_cachePath + QStringLiteral(".corrupt"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);

    update(*index, m_library);
    ASSERT_TRUE(finishRun(*index));
    EXPECT_EQ(savedCache(*index)->keys(), QList<QString>{notes.path()});
}

TEST_F(TextIndexTest, AThousandMovesAreOneAppend)
{
    QList<FileItem> downloads;
    for (int i = 0; i < 1000; ++i)
        downloads.append(addText(QStringLiteral("Downloads/%1.txt").arg(i), "text " + QByteArray::number(i)));
    auto index = makeIndex();
    update(*index, m_library);
    ASSERT_TRUE(finishRun(*index));
    ASSERT_TRUE(savedCache(*index));
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(m_cachePath).constData(), &before), 0);

    // Both spies are attached after the first run has been saved, so they count only what the
    // moves bring about.
    QSignalSpy written(index.get(), &TextIndex::cacheWritten);
    QSignalSpy textsChanged(index.get(), &TextIndex::textsChanged);
    // The event loop does not turn inside this loop. Even with write delays of zero, all thousand
    // moves pile up before a write or a signal can go out.
    for (const FileItem &item : std::as_const(downloads))
        index->move(item.path(), m_home.filePath(QStringLiteral("Documents/") + item.name()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.count() >= 1; }, 30'000));
    // Forces out whatever might still be pending. If some of the moves had missed the first write,
    // a second one would be counted below.
    ASSERT_TRUE(index->writeCache(QDeadlineTimer(30'000)));
    QCoreApplication::processEvents();
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(textsChanged.count(), 1);

    // Appended to, not replaced.
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(m_cachePath).constData(), &after), 0);
    // Replacing the file with a newly written one would give it another inode. The same inode and
    // a greater size together show an append.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_GT(after.st_size, before.st_size);

    const TextCache expected = index->cache();
    index = makeIndex();
    // The new index replays the appended moves over the stored entries and must arrive at the same
    // cache as the one that made them.
    EXPECT_EQ(index->cache(), expected);
    EXPECT_EQ(index->texts().value(m_home.filePath(QStringLiteral("Documents/7.txt"))), QStringLiteral("text 7"));
    EXPECT_FALSE(index->texts().contains(downloads.first().path()));
}

TEST_F(TextIndexTest, TheFileStaysWithinTwiceItsLivePart)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    auto index = makeIndex();
    update(*index, m_library);
    ASSERT_TRUE(finishRun(*index));
    const QString away = m_home.filePath(QStringLiteral("Documents/a rather long folder name/notes.txt"));
    qint64 largest = 0;
    for (int round = 0; round < 200; ++round) {
        // Even rounds move the entry away and odd rounds bring it back. The last round is 199, an
        // odd one, so the entry ends under its first path, where its live bytes are looked up
        // below.
        index->move(round % 2 ? away : notes.path(), round % 2 ? notes.path() : away);
        // Writing in each round puts every move on disk by itself, so the file gets 200 chances to
        // grow.
        ASSERT_TRUE(index->writeCache(QDeadlineTimer(30'000)));
        QCoreApplication::processEvents(); // the writer's reports
        largest = qMax(largest, QFileInfo(m_cachePath).size());
    }
    const std::optional<DecodedTextCache> file = cacheFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->cache, index->cache());
    const qint64 live = file->lineBytes.value(notes.path());
    ASSERT_GT(live, 0);
    // Dead beyond the live part is written away with the next change: at
    // most one operation's lines more.
    const qint64 oneMove = encodeTextCacheRecord(TextCacheRecord::moved(notes.path(), away)).size();
    // The bound is the header, the live part, as many dead bytes again, and the one move that may
    // be added before the file is written whole. The largest size seen in any round is compared,
    // not just the last.
    EXPECT_LE(largest, textCacheJournalHeader().size() + 2 * live + oneMove);
}

TEST_F(TextIndexTest, ReadsEveryFormAndWritesItWholeWithTheNextChange)
{
    const QString a = m_home.filePath(QStringLiteral("a.txt"));
    const QString b = m_home.filePath(QStringLiteral("b.txt"));
    const QString c = m_home.filePath(QStringLiteral("c.txt"));
    const TextCacheEntry entry{kBase, QStringLiteral("words"), std::nullopt};
    // The line form of the cache: a header, then one line for each entry. The rows below damage it
    // in different places.
    const QByteArray journal = encodeTextCacheJournal({{a, entry}, {b, entry}});
    const QByteArray lineC = encodeTextCacheRecord(TextCacheRecord::stored(c, entry));
    // The bytes found on disk and the paths that must survive them. A torn or damaged line costs
    // only itself, and a damaged header costs no entry as long as the lines after it can be read.
    // In the last row the move is replayed, so b turns up as c.
    const struct
    {
        const char *what;
        QByteArray bytes;
        QStringList paths;
    } cases[] = {
        {"the single object of earlier versions", encodeTextCache({{a, entry}, {b, entry}}), {a, b}},
        {"a last line torn by a crash", journal + lineC.left(lineC.size() / 2), {a, b}},
        {"a damaged line among good ones", journal + "{\"path\": 3}\n" + lineC, {a, b, c}},
        {"a header cut short", textCacheJournalHeader().left(5), {}},
        {"a damaged header", "{\"vantrelloTextCache\":#}\n" + journal.mid(textCacheJournalHeader().size()), {a, b}},
        {"a move recorded after the entries", journal + encodeTextCacheRecord(TextCacheRecord::moved(b, c)), {a, c}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), testCase.bytes);
        auto index = makeIndex();
        QStringList paths = index->cache().keys();
        // The keys come out of a hash in no fixed order, so they are sorted before the comparison.
        paths.sort();
        EXPECT_EQ(paths, testCase.paths);
        // None of these forms counts as unreadable, not even the header cut to five bytes that
        // leaves no entries. Only a file that is refused as a whole is set aside.
        EXPECT_FALSE(QFile::exists(m_cachePath + QStringLiteral(".corrupt")));

        const FileItem late = addText(QStringLiteral("late.txt"), "late");
        QString read;
        QObject context;
        // The one change that sets off a write. The cache file was just replaced, so the index
        // does not know this file and has to read it on each pass.
        index->text(late, &context, [&](const QString &text) { read = text; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !read.isEmpty(); }, 10'000));
        const std::optional<TextCache> saved = savedCache(*index);
        EXPECT_EQ(saved, index->cache());
        // A single change is enough to bring the file into its plain form. An append to the
        // damaged bytes would leave needsRewrite set.
        EXPECT_FALSE(cacheFile()->needsRewrite);
    }
}

// The cache file is read (and its texts folded) off the main thread: a run
// asked for meanwhile waits for it and reads only what the file lacks, and
// moves made meanwhile land on the entries it gives. A cache of an earlier
// version serves search at once: its texts match without case or accents
// from the first search on, and give back the text as it was read.
TEST_F(TextIndexTest, TheCacheIsReadOffTheWindowAndSearchedAsReadFromTheFirstSearch)
{
    const QString dessert = QStringLiteral("Cr\u00E8me BR\u00DBL\u00C9E receipt, Table 4");
    const FileItem receipt = addText(QStringLiteral("receipt.txt"), dessert.toUtf8());
    const FileItem report = addText(QStringLiteral("report.txt"), "Quarterly REPORT");
    const FileItem fresh = addText(QStringLiteral("fresh.txt"), "Fresh notes");
    const QString moved = m_home.filePath(QStringLiteral("moved.txt"));
    m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"),
                      encodeTextCache({{receipt.path(), {kBase, dessert, std::nullopt}},
                                       {report.path(), {kBase, QStringLiteral("Quarterly REPORT"), std::nullopt}}}));
    // Renamed after the cache was written, so the cache still names the old path while the library
    // already has the new one.
    QFile::rename(report.path(), moved);
    m_library.removeOne(report);
    m_library.append(textTestItem(moved, FileCategory::documents, -1, kBase));

    // Made directly, because makeIndex waits until loading is over and this test needs the time
    // before that. The event loop has not turned when the next lines run, so nothing has been
    // loaded yet.
    TextIndex index(m_defaults, m_cachePath, ReaderPool::shared());
    EXPECT_TRUE(index.isLoading());
    EXPECT_TRUE(index.texts().isEmpty());
    // There is no entry to move yet, so the index has to remember the move and apply it to what it
    // loads. If it were lost, moved.txt would look unread and the total below would be 2.
    index.move(report.path(), moved);
    index.update(m_library);
    EXPECT_TRUE(index.isChoosingWork());
    ASSERT_TRUE(finishRun(index));
    EXPECT_FALSE(index.isLoading());
    EXPECT_EQ(index.total(), 1); // fresh.txt alone
    // text() gives the words with their case and accents as they were read, although searching
    // ignores both.
    EXPECT_EQ(index.texts().value(receipt.path()).text(), dessert);
    EXPECT_EQ(index.texts().value(moved).text(), QStringLiteral("Quarterly REPORT"));
    EXPECT_EQ(index.texts().value(fresh.path()).text(), QStringLiteral("Fresh notes"));

    // The stored text mixes accents and case. The queries leave the accents out, put them in
    // capitals, or write them small where the text has them large, and each must find the same
    // file.
    const struct
    {
        const char *query;
        QStringList found;
    } searches[] = {
        {"\"creme brulee\"", {receipt.path()}},
        {"CR\u00C8ME", {receipt.path()}},
        {"br\u00FBl\u00E9e", {receipt.path()}},
        {"quarterly", {moved}},
        {"fresh", {fresh.path()}},
    };
    for (const auto &search : searches) {
        SCOPED_TRACE(search.query);
        const QList<SearchFilter> filters =
            SearchFilter::parse(QString::fromUtf8(search.query), QDateTime::currentDateTimeUtc());
        // The first search finds what every later one does.
        for (int round = 0; round < 2; ++round) {
            QStringList found;
            for (const FileItem &item : SearchFilter::apply(filters, m_library, index.texts(), index.labels()))
                found.append(item.path());
            EXPECT_EQ(found, search.found);
        }
    }
    // An answer's passage shows the text as it was read.
    const QList<RetrievedPassage> passages =
        retrievePassages(QStringLiteral("which table had the receipt?"), m_library, index.texts(), {}, 5);
    // Only the receipt answers the question, out of three files.
    ASSERT_EQ(passages.size(), 1);
    EXPECT_EQ(passages.first().snippet, dessert);

    // The file now holds all three, and the earlier form is gone.
    const std::optional<TextCache> saved = savedCache(index);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->keys().size(), 3);
    // The entry is saved under its new path with its text unfolded, so the form used for searching
    // does not replace the words in the file.
    EXPECT_EQ(saved->value(moved).text.text(), QStringLiteral("Quarterly REPORT"));
    EXPECT_FALSE(cacheFile()->needsRewrite);
}

TEST_F(TextIndexTest, AFileChangedBehindItsBackIsWrittenWholeNotAppendedTo)
{
    const FileItem notes = addText(QStringLiteral("notes.txt"), "alpha");
    const QString elsewhere = m_home.filePath(QStringLiteral("elsewhere.txt"));
    const struct
    {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"deleted", [this] { QFile::remove(m_cachePath); }},
        {"replaced", [this] { m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), "{}"); }},
        {"grown", [this] {
             QFile file(m_cachePath);
             // A failed ASSERT leaves only this lambda; the test body goes on after it. The line
             // written next is well formed but names paths that the index does not hold.
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("{\"move\":\"/a\",\"to\":\"/b\"}\n");
         }},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Without a cache file, each pass reads notes.txt again and starts from a file that its
        // own index has written.
        QFile::remove(m_cachePath);
        const auto index = makeIndex();
        update(*index, m_library);
        ASSERT_TRUE(finishRun(*index));
        ASSERT_TRUE(savedCache(*index));
        testCase.change();
        // The two moves cancel out in memory but still count as changes to write. Appended to a
        // file that was deleted or replaced, they would refer to an entry that is no longer there,
        // so the index has to write its whole cache.
        index->move(notes.path(), elsewhere);
        index->move(elsewhere, notes.path());
        EXPECT_EQ(savedCache(*index), index->cache());
        EXPECT_FALSE(cacheFile()->needsRewrite);
    }
}

TEST_F(TextIndexTest, ShuttingDownNeverWaitsForAFileBeingRead)
{
    // Dated a day after slow.txt, so with newest first and one read at a time all ten are read
    // before it.
    for (int i = 0; i < 10; ++i)
        addText(QStringLiteral("quick/%1.txt").arg(i), "quick", kBase.addDays(1));
    const FileItem slow = addText(QStringLiteral("slow.txt"), "slow");
    auto index = makeIndex();
    index->setMaxParallelReads(1);
    std::atomic_bool entered = false;
    QSemaphore release;
    // Never leaves a reader hanging, whatever fails.
    const auto letGo = qScopeGuard([&] { release.release(); });
    std::atomic_bool sawCancel = false;
    std::atomic_bool left = false;
    // Stands in for the index's own reader. Quick files go straight to readCacheEntry; the slow
    // one waits until the test releases it and then notes whether its token was cancelled
    // meanwhile.
    index->setReader([&](const FileItem &item, bool accurate, const CancellationToken &cancelled) {
        if (item.path() == slow.path()) {
            entered = true;
            // Held here until the test lets go: a file that takes for ever.
            release.acquire();
            sawCancel = cancelled.isCancelled();
            left = true;
        }
        return readCacheEntry(item, accurate, ReadScope(), cancelled);
    });
    update(*index, m_library);
    // Needs both: the slow read is under way, and the ten before it have been taken in. Shutting
    // down earlier could leave entries unsaved for reasons this test is not about.
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered && index->processed() == 10; }, 30'000));

    // The reader is still blocked and is released only afterwards. A shutdown that waited for it
    // could not come back before the deadline.
    EXPECT_TRUE(index->shutDown(QDeadlineTimer(30'000)));
    EXPECT_FALSE(index->isRunning());
    release.release();
    // The reader sets this flag last, so once it is seen, sawCancel has its final value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return left.load(); }, 30'000));
    EXPECT_TRUE(sawCancel);

    // What was taken in before is on disk.
    index = makeIndex();
    EXPECT_EQ(index->cache().size(), 10);
    // The slow file was never taken in, so it is missing from the cache and remains to be read by
    // a later run.
    EXPECT_FALSE(index->cache().contains(slow.path()));
}

TEST(TextCacheFile, DecodesOnlyTheExpectedForm)
{
    // Unknown keys are ignored, and labels of null count as absent. A missing date or text, a
    // wrong type or a single bad label makes the whole object invalid, not just the entry. The
    // last row lacks its closing brace.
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
    // Covers the three states of labels: filled, empty and absent. The dates need their
    // milliseconds: kBase ends in 123, and 999 less gives 1'699'999'999'124, which must come back
    // exact although the file stores dates as numbers with fractions.
    const TextCache cache = {
        {QStringLiteral("/home/me/a b.png"), {kBase, QStringLiteral("caf\u00e9\n\"x\""), QStringList{"dog", "cat"}}},
        {QStringLiteral("/home/me/empty.png"), {distantPast(), QString(), QStringList()}},
        {QStringLiteral("/home/me/paper.pdf"), {kBase.addMSecs(-999), QStringLiteral("p"), std::nullopt}},
    };
    const QByteArray encoded = encodeTextCache(cache);
    // The first text contains a line break, which has to be written in escaped form: the encoded
    // cache is a single line.
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_EQ(decodeTextCache(encoded), cache);
}

// While a duplicate scan runs, reading holds back: the read under way
// finishes and is kept, no new one starts, and letting go reads the rest.
TEST_F(TextIndexTest, AHeldBackRunStartsNoNewReadUntilLetGo)
{
    for (int i = 0; i < 12; ++i)
        addText(QStringLiteral("note-%1.txt").arg(i), "x");
    std::atomic<int> started = 0;
    // One read at a time; the first nine pass, the tenth waits here.
    QSemaphore gate(9);
    TextReader reader = [&](const FileItem &item, bool, const CancellationToken &) {
        // Counted before waiting at the gate, so a count of 10 means that the tenth read has begun
        // and is now held there.
        ++started;
        gate.acquire();
        // The entry is made up from the name and the file is never opened; only the number and
        // order of reads matter here.
        return TextCacheEntry{kBase, item.name(), std::nullopt};
    };
    std::optional<TextReadingJob::Batch> last;
    qsizetype handedOver = 0;
    // Adds up the batches and keeps the final one, whose arrival marks the end of the job.
    TextReadingJob job(m_library, 1, reader, [&](const TextReadingJob::Batch &batch, bool final) {
        handedOver += batch.size();
        if (final)
            last = batch;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started == 10; }, 60000));
    // Set while the tenth read is still blocked, so the job already knows of it when that read
    // returns and the next would be due.
    job.setHeldBack(true);
    // One permit, which lets just the tenth read finish.
    gate.release();
    // The tenth read comes back and completes the first batch; the job
    // would start the next read right then. Held back, the pools fall idle
    // (a read started anyway would wait at the gate for good).
    ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver == 10; }, 60000));
    EXPECT_TRUE(waitForBackgroundWork(QDeadlineTimer(60000)));
    // The idle pools above show that no read is stuck at the gate, and the unchanged count shows
    // that none was begun.
    EXPECT_EQ(started, 10);
    job.setHeldBack(false);
    // Far more permits than the two remaining reads need, so none can block from here on.
    gate.release(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return last.has_value(); }, 60000));
    EXPECT_EQ(started, 12);
    // Ten from the first batch and two from the last: the read that was under way when the job was
    // held back is not lost, and nothing is handed over twice.
    EXPECT_EQ(handedOver, 12);
}

} // namespace

namespace {

// A small tmpfs mounted over a folder for the length of a test; only root
// may mount one.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const char *size) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        // The test for root comes first, so mount is not even tried without it. A failed mount
        // leaves m_mounted false, and the destructor then unmounts nothing.
        m_mounted = ::geteuid() == 0
                    && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH takes the mount out of the tree at once, even if something still has a file
        // open on it. The home can then be removed without the tmpfs in the way.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }

    // Takes every free byte with a file of its own; false when it could not.
    bool fill(const QString &name)
    {
        QFile filler(m_folder + QLatin1Char('/') + name);
        // Unbuffered, so that write reports what the disk took. With a buffer, a block could be
        // accepted here and fail only later.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        // Ends at the first block that does not fit whole. A disk of 256k has room for 64 such
        // blocks at most.
        while (filler.write(block) == block.size()) {
        }
        return true;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

TEST_F(TextIndexTest, AMostlyDeadCacheIsCompactedAtStartKeepingEveryEntry)
{
    const QString a = m_home.filePath(QStringLiteral("a.txt"));
    const QString b = m_home.filePath(QStringLiteral("b.txt"));
    const QString c = m_home.filePath(QStringLiteral("c.txt"));
    // What runs killed before writing the file whole leave: the same files
    // read again and again, moved back and forth.
    QByteArray journal = textCacheJournalHeader();
    for (int round = 0; round < 40; ++round) {
        journal += encodeTextCacheRecord(TextCacheRecord::stored(
            a, TextCacheEntry{kBase.addSecs(round), QStringLiteral("alpha %1").arg(round), std::nullopt}));
        // On disk, b is stored only after the loop, so these moves name an entry that does not
        // exist yet. Replaying them must change nothing and must not spoil the entry that comes
        // later.
        journal += encodeTextCacheRecord(TextCacheRecord::moved(b, c));
        journal += encodeTextCacheRecord(TextCacheRecord::moved(c, b));
    }
    journal += encodeTextCacheRecord(TextCacheRecord::stored(b, TextCacheEntry{kBase, QStringLiteral("beta"), {}}));
    m_home.createFile(QStringLiteral(".local/share/Vantrello/text-cache.json"), journal);

    const auto index = makeIndex();
    // Attached before the event loop turns again after loading. The test changes nothing, so the
    // write it waits for can only come from the index having found the file mostly dead.
    QSignalSpy written(index.get(), &TextIndex::cacheWritten);
    ASSERT_TRUE(written.wait());
    // For a path stored many times the last line wins: round 39 gives both the date and the text
    // of a.
    const TextCache expected{{a, TextCacheEntry{kBase.addSecs(39), QStringLiteral("alpha 39"), std::nullopt}},
                             {b, TextCacheEntry{kBase, QStringLiteral("beta"), std::nullopt}}};
    EXPECT_EQ(index->cache(), expected);
    const std::optional<DecodedTextCache> onDisk = cacheFile();
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->cache, expected);
    EXPECT_FALSE(onDisk->needsRewrite);
    // 40 rounds of three lines and one more make 121 lines, of which two are live, so a tenth of
    // the old size leaves ample room.
    EXPECT_LT(QFileInfo(m_cachePath).size(), journal.size() / 10);

    // A file mostly live is left as it is.
    struct stat compacted;
    ASSERT_EQ(::stat(QFile::encodeName(m_cachePath).constData(), &compacted), 0);
    const auto reopened = makeIndex();
    // Nothing is pending, so this succeeds without writing. The unchanged inode below shows that
    // the file was not replaced.
    EXPECT_TRUE(reopened->writeCache(QDeadlineTimer(10'000)));
    EXPECT_EQ(reopened->cache(), expected);
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(m_cachePath).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, compacted.st_ino);
}

TEST_F(TextIndexTest, AFullDiskIsToldOnceAndTheCacheLandsOnceThereIsRoom)
{
    // Mounted over the folder of the cache file only, so the notes are written to the normal disk.
    // Declared before the index, it is unmounted after the index is gone.
    SmallDisk disk(m_home.filePath(QStringLiteral(".local/share/Vantrello")), "256k");
    if (!disk.isMounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs to fill";
    QList<FileItem> read;
    for (int i = 0; i < 30; ++i)
        read.append(addText(QStringLiteral("note %1.txt").arg(i), "words " + QByteArray::number(i)));
    // Filled before the index exists, so its very first write already meets a full disk.
    ASSERT_TRUE(disk.fill(QStringLiteral("filler")));

    const auto index = makeIndex();
    index->setWriteDelays(std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(20));
    QSignalSpy full(index.get(), &TextIndex::diskFull);
    QSignalSpy written(index.get(), &TextIndex::cacheWritten);
    update(*index, m_library);
    // A full disk does not stop the reading: the run ends and its entries stay in memory.
    ASSERT_TRUE(finishRun(*index));
    ASSERT_TRUE(QTest::qWaitFor([&] { return full.count() == 1; }, 10'000));
    // Retried, and every change tried again, but told once.
    QObject context;
    QString one;
    index->text(addText(QStringLiteral("late.txt"), "late"), &context, [&](const QString &text) { one = text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !one.isEmpty(); }, 10'000));
    // The write cannot succeed while the filler is there, so this has to give up at its short
    // deadline and say so.
    EXPECT_FALSE(index->writeCache(QDeadlineTimer(300)));
    QCoreApplication::processEvents();
    EXPECT_EQ(full.count(), 1);
    EXPECT_EQ(written.count(), 0);

    ASSERT_TRUE(QFile::remove(m_home.filePath(QStringLiteral(".local/share/Vantrello/filler"))));
    // Nothing changes after the filler is removed, so this write comes from the index trying again
    // by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.count() > 0; }, 10'000));
    const std::optional<TextCache> saved = savedCache(*index);
    ASSERT_TRUE(saved);
    // The 30 notes of the run and the one read while the disk was full: no change was dropped with
    // the failed writes.
    EXPECT_EQ(saved->size(), 31);
    EXPECT_EQ(*saved, index->cache());
    EXPECT_EQ(full.count(), 1);
}
