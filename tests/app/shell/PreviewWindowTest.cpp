#include "Vantrello/app/shell/PreviewWindow.h"

#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/BoundedPdf.h"
#include "app/WindowFixture.h"
#include "support/CraftedPdf.h"

#include <QDir>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

using Kind = PreviewWindow::Kind;

// Ends the test program with a message when the main thread is not back
// within a minute of the guard's making: a window frozen for good would
// otherwise hold the whole suite until its time runs out.
class FreezeGuard
{
public:
    FreezeGuard()
        : m_watch([this] {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_back; })) {
                std::fputs("The preview froze the window\n", stderr);
                std::_Exit(EXIT_FAILURE);
            }
        })
    {
    }

    ~FreezeGuard()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_back = true;
        }
        m_changed.notify_one();
        m_watch.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_back = false;
    std::thread m_watch; // last: it starts once the rest is made
};

class PreviewWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        m_preview = std::make_unique<PreviewWindow>(*m_app);
    }

    void destroyViews() override { m_preview.reset(); }

    QWidget *shownPage() const { return m_preview->findChild<QStackedWidget *>()->currentWidget(); }
    QPdfView *pdfView() const { return m_preview->findChild<QPdfView *>(); }

    // The lines of the icon-and-facts page when it is the one shown.
    QStringList shownFacts() const
    {
        for (const QLabel *label : shownPage()->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                return label->text().split(QLatin1Char('\n'));
        }
        return {};
    }

    bool showsPages(int count) const
    {
        const QPdfDocument *document = pdfView()->document();
        return m_preview->shownKind() == Kind::pdf && shownPage() == pdfView()
            && document->status() == QPdfDocument::Status::Ready && document->pageCount() == count;
    }

    // Lets every check asked for so far end and hands its result over.
    static void finishChecks()
    {
        ASSERT_TRUE(waitForBackgroundWork(QDeadlineTimer(60'000)));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<PreviewWindow> m_preview;
};

TEST_F(PreviewWindowTest, RefusedPdfShowsItsFactsWhileTheWindowKeepsAnswering)
{
    const QString ordinary = m_home.createFile(QStringLiteral("Documents/ordinary.pdf"), CraftedPdf::textPage("Fine"));
    const QString link = m_home.filePath(QStringLiteral("Downloads/link.pdf"));
    ASSERT_TRUE(QFile::link(ordinary, link));
    const struct
    {
        const char *what;
        QString path;
    } cases[] = {
        {"page tree that lists itself",
         m_home.createFile(QStringLiteral("Downloads/loop.pdf"), CraftedPdf::selfListingTree("Hostile"))},
        {"content inflating past the budget",
         m_home.createFile(QStringLiteral("Downloads/bomb.pdf"),
                           CraftedPdf::inflatingContent("Hostile", kPdfContentBudget + 16 * 1024 * 1024))},
        {"not a PDF", m_home.createFile(QStringLiteral("Downloads/notes.pdf"), "just some words")},
        {"link to an ordinary PDF", link},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);
        {
            const FreezeGuard guard;
            m_app->setQuickLookURL(c.path);
        }
        // The check is not made inside the call: the window is back at once,
        // waiting for it.
        EXPECT_EQ(m_preview->shownKind(), Kind::pdf);
        EXPECT_EQ(shownPage(), pdfView());
        ASSERT_TRUE(waitFor([&] { return ticks > 2 && m_preview->shownKind() == Kind::facts; }));
        EXPECT_TRUE(m_preview->isVisible());
        EXPECT_EQ(pdfView()->document()->pageCount(), 0);
        const QStringList facts = shownFacts();
        ASSERT_FALSE(facts.isEmpty());
        EXPECT_EQ(facts.first(), QFileInfo(c.path).fileName());
    }
}

// Images and text are read off the main thread: a FIFO put where a file
// was (whose open would wait for a writer for ever) shows its facts, and
// ordinary files show once read.
TEST_F(PreviewWindowTest, ImagesAndTextAreReadWithoutHoldingTheWindow)
{
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString photo = m_home.filePath(QStringLiteral("Pictures/red.png"));
    QDir().mkpath(QFileInfo(photo).path());
    ASSERT_TRUE(red.save(photo));
    const QString note = m_home.createFile(QStringLiteral("Documents/note.txt"), "A plain note");
    const auto fifo = [&](const QString &name) {
        const QString path = m_home.filePath(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    };
    const struct
    {
        QString path;
        Kind kind;
        std::function<bool()> shown;
    } cases[] = {
        {fifo(QStringLiteral("Downloads/waiting.png")), Kind::facts,
         [&] { return shownFacts().value(0) == QStringLiteral("waiting.png"); }},
        {fifo(QStringLiteral("Downloads/waiting.txt")), Kind::facts,
         [&] { return shownFacts().value(0) == QStringLiteral("waiting.txt"); }},
        {photo, Kind::image,
         [&] {
             const auto *label = qobject_cast<QLabel *>(shownPage());
             return label && !label->pixmap().isNull() && label->pixmap().toImage().pixelColor(0, 0) == Qt::red;
         }},
        {note, Kind::text,
         [&] {
             const auto *text = qobject_cast<QPlainTextEdit *>(shownPage());
             return text && text->toPlainText() == QStringLiteral("A plain note");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        {
            const FreezeGuard guard;
            m_app->setQuickLookURL(c.path);
        }
        ASSERT_TRUE(waitFor([&] { return m_preview->shownKind() == c.kind && c.shown(); }));
    }
}

TEST_F(PreviewWindowTest, OrdinaryPdfShowsItsPages)
{
    const QString path = m_home.createFile(QStringLiteral("Documents/letter.pdf"), CraftedPdf::textPage("Dear"));
    m_app->setQuickLookURL(path);
    ASSERT_TRUE(waitFor([&] { return showsPages(1); }));
    EXPECT_EQ(pdfView()->document()->pagePointSize(0), QSizeF(612, 792));
    EXPECT_TRUE(pdfView()->isVisible());

    // Hidden, the document is let go of.
    m_app->setQuickLookURL(std::nullopt);
    EXPECT_FALSE(m_preview->isVisible());
    EXPECT_EQ(pdfView()->document()->pageCount(), 0);
}

TEST_F(PreviewWindowTest, LaterFileSupersedesAPendingCheck)
{
    const QString loop = m_home.createFile(QStringLiteral("Downloads/loop.pdf"), CraftedPdf::selfListingTree("Loop"));
    const QString letter = m_home.createFile(QStringLiteral("Documents/letter.pdf"), CraftedPdf::textPage("Dear"));
    const QString memo = m_home.createFile(QStringLiteral("Documents/memo.pdf"), CraftedPdf::textPage("Memo"));
    const QString note = m_home.createFile(QStringLiteral("Documents/note.txt"), "A plain note");

    // A refused PDF then an ordinary one: the pages stay, whichever check
    // ends first.
    m_app->setQuickLookURL(loop);
    m_app->setQuickLookURL(letter);
    finishChecks();
    EXPECT_TRUE(showsPages(1));

    // An ordinary PDF then a note: the note stays.
    m_app->setQuickLookURL(memo);
    m_app->setQuickLookURL(note);
    finishChecks();
    EXPECT_EQ(m_preview->shownKind(), Kind::text);
    EXPECT_EQ(pdfView()->document()->pageCount(), 0);

    // An ordinary PDF, then the preview closed: nothing is loaded.
    m_app->setQuickLookURL(letter);
    m_app->setQuickLookURL(std::nullopt);
    finishChecks();
    EXPECT_FALSE(m_preview->isVisible());
    EXPECT_EQ(pdfView()->document()->pageCount(), 0);
}

} // namespace
