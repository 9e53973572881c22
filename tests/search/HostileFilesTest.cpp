// Files made to defeat the decoders, read through the real reading path (the
// text index's reader processes) next to ordinary notes.
#include "TextIndexFixture.h"
#include "support/CraftedJpeg.h"
#include "support/CraftedPdf.h"

#include "Vantrello/library/ThumbnailCache.h"
#include "Vantrello/platform/ReaderPool.h"
#include "Vantrello/platform/ReaderSandbox.h"
#include "Vantrello/search/ReaderTextReading.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Far shorter than the program's, so that the test waits little; long
// enough for recognising a small picture on a busy machine.
constexpr std::chrono::milliseconds kTimeLimit{8000};

// A field of /proc/<pid>/status in kB; 0 when the process is gone.
qint64 statusKb(const QString &pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The process ids of this process's children (the readers).
QStringList children()
{
    QStringList ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (file.open(QIODevice::ReadOnly))
            ids += QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return ids;
}

class HostileFilesTest : public TextIndexFixture
{
protected:
    HostileFilesTest()
    {
        ReaderPool::shared().setTimeLimit(kTimeLimit);
        // The highest resident memory any reader reached, sampled.
        QObject::connect(&m_sampler, &QTimer::timeout, [this] {
            for (const QString &pid : children())
                m_readerPeakKb = std::max(m_readerPeakKb, statusKb(pid, "VmHWM"));
        });
        m_sampler.start(20);
    }
    ~HostileFilesTest() override { ReaderPool::shared().setTimeLimit(ReaderPool::kDefaultTimeLimit); }

    // A hostile file of the library, older than the notes (read after them
    // when there is one reading thread).
    FileItem addHostile(const QString &name, FileCategory category, const QByteArray &bytes)
    {
        const FileItem item = textTestItem(m_home.createFile(name, bytes), category, -1, kBase.addDays(-30));
        m_library.append(item);
        return item;
    }

    QTimer m_sampler;
    qint64 m_readerPeakKb = 0;
};

// Only a guard against a hang: reading runs below the window, and beside a
// busy program on one core it gets a small share of the processor.
constexpr int kHangGuardMs = 400'000;

TEST_F(HostileFilesTest, HostileFilesAreRecordedUnreadableAndTheNotesBesideThemAreRead)
{
    m_home.mkdir(QStringLiteral("Downloads"));
    QList<FileItem> hostile = {
        addHostile(QStringLiteral("Downloads/tree.pdf"), FileCategory::documents,
                   CraftedPdf::selfListingTree("never read")),
        addHostile(QStringLiteral("Downloads/scans.jpg"), FileCategory::images,
                   CraftedJpeg::withRepeatedLastScan(CraftedJpeg::progressive(QSize(4000, 4000)), 20'000)),
        addHostile(QStringLiteral("Downloads/inflating.pdf"), FileCategory::documents,
                   CraftedPdf::inflatingContent("never read", 1'500'000'000)),
    };
    for (const FileItem &item : hostile)
        ASSERT_GT(QFileInfo(item.path()).size(), 0) << qPrintable(item.path());

    // Ordinary notes, and a PDF and a picture of text, which the reader
    // decodes and recognises under its confinement.
    IndexedTexts expected;
    for (int i = 0; i < 20; ++i) {
        const FileItem note =
            addText(QStringLiteral("Downloads/note %1.md").arg(i), "ordinary " + QByteArray::number(i));
        expected.insert(note.path(), QStringLiteral("ordinary %1").arg(i));
    }
    const QString pdf = m_home.filePath(QStringLiteral("Downloads/policy.pdf"));
    ASSERT_TRUE(writeTextFixture({QStringLiteral("pdf"), pdf, QStringLiteral("Policy 77-1234")}));
    m_library.append(textTestItem(pdf, FileCategory::documents, -1, kBase));
    const QString picture = m_home.filePath(QStringLiteral("Downloads/receipt.png"));
    ASSERT_TRUE(writeTextFixture({QStringLiteral("image"), picture, QStringLiteral("600"), QStringLiteral("28"),
                                  QStringLiteral("RECEIPT TOTAL 4821")}));
    m_library.append(textTestItem(picture, FileCategory::images, -1, kBase));

    const auto index = makeIndex();
    index->update(m_library);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                if (index->texts().value(it.key()) != it.value())
                    return false;
            }
            return index->texts().contains(pdf) && index->texts().contains(picture);
        },
        kHangGuardMs));
    const QString pdfText = index->texts().value(pdf).text();
    const QString pictureText = index->texts().value(picture).text();
    EXPECT_TRUE(pdfText.contains(QStringLiteral("77-1234"))) << qPrintable(pdfText);
    EXPECT_TRUE(pictureText.contains(QStringLiteral("4821"))) << qPrintable(pictureText);

    // Each hostile file costs its reader at most the time limit, and is kept
    // as read with nothing in it: not read again until it changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !index->isRunning(); }, kHangGuardMs));
    for (const FileItem &item : hostile) {
        ASSERT_TRUE(index->cache().contains(item.path())) << qPrintable(item.path());
        const TextCacheEntry entry = index->cache().value(item.path());
        EXPECT_EQ(entry.text, QString()) << qPrintable(item.path());
        EXPECT_EQ(entry.modified, item.modified());
        EXPECT_EQ(entry.labels.has_value(), item.category() == FileCategory::images);
    }
    index->update(m_library);
    EXPECT_FALSE(index->isRunning()) << "a hostile file was taken up again unchanged";

    EXPECT_LT(m_readerPeakKb * 1024, kReaderAddressSpace);
    // Nothing was decoded in this process.
    EXPECT_LT(statusKb(QStringLiteral("self"), "VmHWM") * 1024, 512LL * 1024 * 1024);
}

TEST_F(HostileFilesTest, AThumbnailThatHangsItsDecoderGivesTheTypeIcon)
{
    const QByteArray scans = CraftedJpeg::withRepeatedLastScan(CraftedJpeg::progressive(QSize(4000, 4000)), 20'000);
    const QString jpeg = m_home.createFile(QStringLiteral("Downloads/scans.jpg"), scans);
    const QString tree =
        m_home.createFile(QStringLiteral("Downloads/tree.pdf"), CraftedPdf::selfListingTree("never read"));
    ThumbnailCache cache(ReaderPool::shared());
    // Each decoder would hang for ever without the reader's time limit.
    for (const QString &path : {jpeg, tree})
        EXPECT_FALSE(cache.thumbnail(path, 64).isNull()) << qPrintable(path);
}

// Images that claim gigapixels in a few hundred bytes: their text (a page
// with no text layer is recognised) and their thumbnail each cost one
// reader little memory, and come back as a page with nothing on it.
TEST_F(HostileFilesTest, APdfImageClaimingGigapixelsCostsItsReaderLittle)
{
    const struct
    {
        const char *name;
        QByteArray pdf;
    } cases[] = {
        {"jpx.pdf", CraftedPdf::imagePage("/Width 1 /Height 1 /Filter /JPXDecode", CraftedPdf::claimingJpx(60'000))},
        {"jbig2.pdf", CraftedPdf::imagePage("/Width 60000 /Height 60000 /ColorSpace /DeviceGray "
                                            "/BitsPerComponent 1 /Filter /JBIG2Decode",
                                            CraftedPdf::claimingJbig2(60'000))},
        {"jbig2-lying.pdf", CraftedPdf::imagePage("/Width 100 /Height 100 /ColorSpace /DeviceGray "
                                                  "/BitsPerComponent 1 /Filter /JBIG2Decode",
                                                  CraftedPdf::claimingJbig2(60'000))},
    };
    for (const auto &c : cases) {
        ASSERT_LT(c.pdf.size(), 1000) << c.name;
        const FileItem item = addHostile(QStringLiteral("Downloads/") + QLatin1String(c.name),
                                         FileCategory::documents, c.pdf);
        ReadingRequest text = textReadingRequest(item, true, std::nullopt);
        const ReaderPool::Outcome read = ReaderPool::shared().read(text);
        EXPECT_EQ(read.status, ReaderPool::Status::answered) << c.name << " " << int(read.cause);
        EXPECT_TRUE(read.answer.text.trimmed().isEmpty()) << c.name;
        ReadingRequest thumbnail;
        thumbnail.kind = ReadingKind::thumbnail;
        thumbnail.path = item.path();
        thumbnail.box = 256;
        const ReaderPool::Outcome picture = ReaderPool::shared().read(thumbnail);
        EXPECT_EQ(picture.status, ReaderPool::Status::answered) << c.name << " " << int(picture.cause);
        EXPECT_FALSE(picture.answer.image.isNull()) << c.name;
    }
    EXPECT_LT(m_readerPeakKb * 1024, ReaderPool::kReaderMemoryCap);
}

} // namespace
