/*
 * Feeds links to handleDeepLink() and checks what they do to the app state, the shelf with its
 * panel, and the clipboard. route() first puts the state back to known values, then hands the link
 * over with targets(), which points at the fixture's objects and counts sounds and notices instead
 * of producing them. Search, reveal and shelf links are mostly checked as soon as route() returns;
 * copytext links answer later, so copied() waits for a counter to move.
 */
#include "Vantrello/app/desktop/ShelfController.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/DeepLinkRouter.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/search/TextExtractor.h"
#include "Vantrello/search/TextIndex.h"
#include "store/StoreFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The search text before every link. Being non-empty, it tells a link that left the search alone
// from one that cleared it.
const QString kBefore = QStringLiteral("before");

QString encoded(const QString &value)
{
    // The slash stays as it is and reserved characters are escaped, so "a b/c&d" becomes
    // "a%20b/c%26d" and a name cannot end the query item it stands in.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

QString link(const QString &host, const QStringList &paths)
{
    QString url = QStringLiteral("vantrello://") + host;
    // The first path follows a question mark and the others an ampersand: "/a" and "/b c" give
    // "?path=/a&path=/b%20c". Without paths the link has no query at all.
    for (qsizetype i = 0; i < paths.size(); ++i)
        url += (i == 0 ? u'?' : u'&') + QStringLiteral("path=") + encoded(paths[i]);
    return url;
}

struct RouteCase
{
    const char *name;
    QString url;
    QString query;             // the search text afterwards
    SidebarItem::Kind sidebar; // the destination afterwards
    int opened;                // times the main window was asked to open
};

// A library of two files, a state whose window-opening action is counted,
// a shelf over the test's settings, and a search text and destination set
// before each link.
class DeepLinkRouterTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_report = m_home.createFile(QStringLiteral("Documents/Report 2024.pdf"), "pdf");
        m_notes = m_home.createFile(QStringLiteral("Downloads/notes.txt"), "notes");
        // The refresh below does not take this folder into the library, so this file exists on
        // disk but is unknown to the store.
        m_outside = m_home.createFile(QStringLiteral("Elsewhere/secret.txt"), "not in the library");
        makeStore();
        ASSERT_TRUE(refreshAndWait());
        ASSERT_TRUE(m_store->item(m_report));
        m_app = std::make_unique<AppState>(*m_defaults);
        // Counts the requests; no main window is made in these tests.
        m_app->setOpenMainWindow([this] { ++m_opened; });
        m_shelf = std::make_unique<ShelfStore>(*m_defaults);
        m_panel = std::make_unique<ShelfController>(m_shelf.get(), m_store.get());
    }

    void TearDown() override
    {
        // The panel holds plain pointers to the shelf and the store, so it must go before the base
        // class takes the store down.
        m_panel.reset();
        StoreFixture::TearDown();
    }

    DeepLinkTargets targets()
    {
        // The program's own reading, with the sound and the notice counted.
        CopyTextFromLink::Services copy = copyTextServices(*m_store);
        // These three replace what the program would use, while the reading of files stays the
        // program's own.
        copy.setClipboard = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
        copy.beep = [this] { ++m_beeps; };
        copy.nothingCopied = [this] { ++m_nothingCopied; };
        return {*m_app, *m_store, *m_shelf, *m_panel, std::move(copy)};
    }

    void route(const QString &url)
    {
        // Everything a link may change in the app state is reset here, but not the shelf, whose
        // files pile up over several links of one test. The sound and notice counters also run on,
        // because their answer comes after handleDeepLink() has returned.
        m_app->setQuery(kBefore);
        m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::home));
        m_app->setSelection({});
        m_app->setShowInspector(false);
        m_opened = 0;
        handleDeepLink(url, targets());
    }

    // Routes a "copytext" link and waits for its sound or its notice: the
    // clipboard's text after the sound; nothing after the notice, when the
    // clipboard must still hold what it held.
    std::optional<QString> copied(const QStringList &paths)
    {
        const QString earlier = QStringLiteral("earlier contents");
        QGuiApplication::clipboard()->setText(earlier);
        // The counters are compared with their values before the link. With 2 sounds and 1 notice
        // so far, the wait ends when the sum reaches 4, whichever of the two came.
        const int beeps = m_beeps;
        const int notices = m_nothingCopied;
        route(link(QStringLiteral("copytext"), paths));
        EXPECT_EQ(m_opened, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_beeps + m_nothingCopied == beeps + notices + 1; }, 20000));
        EXPECT_EQ(m_beeps + m_nothingCopied, beeps + notices + 1);
        // No new notice means the sound came. After a timeout this branch is taken as well and
        // returns the earlier contents, but the expectations above have failed by then.
        if (m_nothingCopied == notices)
            return QGuiApplication::clipboard()->text();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), earlier);
        return std::nullopt;
    }

    QString m_report;
    QString m_notes;
    QString m_outside;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<ShelfStore> m_shelf;
    std::unique_ptr<ShelfController> m_panel;
    int m_opened = 0;
    int m_beeps = 0;
    int m_nothingCopied = 0;
};

TEST_F(DeepLinkRouterTest, ActsOnTheSchemeAndHostExactlyAsWritten)
{
    using Kind = SidebarItem::Kind;
    // Scheme and host are compared with their case, yet differ in effect: a wrong scheme does
    // nothing, while an unknown host still opens the window. A plus is not a space, so "c++%2Bx"
    // decodes to "c+++x". The oversized link is 21 characters over the limit, the length of what
    // precedes its text.
    const QList<RouteCase> cases = {
        {"search with q", "vantrello://search?q=pdfs%20from%20last%20week", "pdfs from last week", Kind::home, 1},
        {"search without q", "vantrello://search", "", Kind::home, 1},
        {"search whose q has no value", "vantrello://search?q", "", Kind::home, 1},
        {"plus stays plus", "vantrello://search?q=c++%2Bx", "c+++x", Kind::home, 1},
        {"first q wins", "vantrello://search?q=invoice&q=two", "invoice", Kind::home, 1},
        {"fragment is no query", "vantrello://search#q=x", "", Kind::home, 1},
        {"user and port around the host", "vantrello://me@search:80?q=x", "x", Kind::home, 1},
        {"cleanup", "vantrello://cleanup?q=ignored", "", Kind::cleanup, 1},
        {"host in upper case is another action", "vantrello://SEARCH?q=x", kBefore, Kind::home, 1},
        {"open", "vantrello://open", kBefore, Kind::home, 1},
        {"unknown host", "vantrello://settings", kBefore, Kind::home, 1},
        {"no host", "vantrello:", kBefore, Kind::home, 1},
        {"empty authority", "vantrello://", kBefore, Kind::home, 1},
        {"scheme in mixed case", "Vantrello://search?q=x", kBefore, Kind::home, 0},
        {"scheme in upper case", "VANTRELLO://cleanup", kBefore, Kind::home, 0},
        {"another scheme", "https://search?q=x", kBefore, Kind::home, 0},
        {"scheme as a prefix", "vantrellox://search?q=x", kBefore, Kind::home, 0},
        {"no scheme", "search?q=x", kBefore, Kind::home, 0},
        {"not a URL (space)", "vantrello://search?q=two words", kBefore, Kind::home, 0},
        {"not a URL (bad escape)", "vantrello://search?q=%zz", kBefore, Kind::home, 0},
        {"oversized link", "vantrello://search?q=" + QString(kMaxDeepLinkLength, u'a'), kBefore, Kind::home, 0},
        {"empty text", "", kBefore, Kind::home, 0},
    };
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(c.name);
        route(c.url);
        EXPECT_EQ(m_app->query(), c.query);
        // Ends the test here if there is no destination, since the next line dereferences it.
        ASSERT_TRUE(m_app->sidebar());
        EXPECT_EQ(m_app->sidebar()->kind, c.sidebar);
        EXPECT_EQ(m_opened, c.opened);
        EXPECT_TRUE(m_app->selection().isEmpty());
        EXPECT_TRUE(m_shelf->urls().isEmpty());
    }
}

TEST_F(DeepLinkRouterTest, SearchTextIsTakenAsPlainTextWhateverItHolds)
{
    // Markup, a line break, a right-to-left override, shell and format characters. Left unescaped,
    // the ampersand would cut the text short.
    const QString hostile = QStringLiteral("<b>bold</b>\n\u202Etxt.exe; rm -rf ~ & %s %n");
    route(QStringLiteral("vantrello://search?q=") + encoded(hostile));
    EXPECT_EQ(m_app->query(), hostile);
    EXPECT_EQ(m_opened, 1);
}

TEST_F(DeepLinkRouterTest, RevealQuotesTheNameAndSelectsOnlyALibraryFile)
{
    route(link(QStringLiteral("reveal"), {m_report, m_notes}));
    // Two library files are named, but only the first is revealed.
    EXPECT_EQ(m_app->selection(), QSet<QString>{m_report});
    EXPECT_TRUE(m_app->showInspector());
    // The file's name, without its folder, becomes the search text, in quotes because it may hold
    // spaces.
    EXPECT_EQ(m_app->query(), QStringLiteral("\"Report 2024.pdf\""));
    EXPECT_EQ(m_opened, 1);

    // Spelled with ".." the path is cleaned before the lookup.
    route(link(QStringLiteral("reveal"), {m_home.path() + QStringLiteral("/Documents/../Downloads/notes.txt")}));
    EXPECT_EQ(m_app->selection(), QSet<QString>{m_notes});

    struct Case
    {
        const char *name;
        QString url;
        QString query;
    };
    // Only the first path counts, even when a later one is in the library. An absolute path that
    // the library lacks still becomes a search for its name; a missing, empty or relative one
    // leaves the search text alone. The window opens in all of these cases.
    const QList<Case> unselected = {
        {"outside the library", link(QStringLiteral("reveal"), {m_outside, m_notes}), "\"secret.txt\""},
        {"missing file", link(QStringLiteral("reveal"), {m_home.filePath("nothing.txt")}), "\"nothing.txt\""},
        {"newline in the name", link(QStringLiteral("reveal"), {QStringLiteral("/tmp/a\nb")}), "\"a\nb\""},
        {"no path", QStringLiteral("vantrello://reveal"), kBefore},
        {"path without value", QStringLiteral("vantrello://reveal?path"), kBefore},
        {"empty path", QStringLiteral("vantrello://reveal?path="), kBefore},
        {"relative path first", link(QStringLiteral("reveal"), {"Documents/Report 2024.pdf", m_report}), kBefore},
    };
    for (const Case &c : unselected) {
        SCOPED_TRACE(c.name);
        route(c.url);
        EXPECT_TRUE(m_app->selection().isEmpty());
        EXPECT_FALSE(m_app->showInspector());
        EXPECT_EQ(m_app->query(), c.query);
        EXPECT_EQ(m_opened, 1);
    }
}

TEST_F(DeepLinkRouterTest, ShelfAddsCleanPathsAndShowsThePanelWithoutTheMainWindow)
{
    route(QStringLiteral("vantrello://shelf"));
    EXPECT_TRUE(m_shelf->urls().isEmpty());
    ASSERT_TRUE(m_panel->panel());
    EXPECT_TRUE(m_panel->panel()->isVisible());
    EXPECT_EQ(m_opened, 0);
    EXPECT_EQ(m_defaults->stringListValue(QStringLiteral("shelfItems")), QStringList{});

    const QPoint placed = m_panel->panel()->pos();
    // Moved away from where it was placed, so that a second placing by the next link would show.
    m_panel->panel()->move(placed - QPoint(50, 50));
    const QString dotted = m_home.path() + QStringLiteral("/Documents/../Downloads/notes.txt");
    // Of five paths two remain: the dotted one is cleaned to the notes file, and the relative, the
    // repeated and the empty one are dropped, with the order kept.
    route(link(QStringLiteral("shelf"), {m_report, dotted, QStringLiteral("relative.txt"), m_report, QString()}));
    EXPECT_EQ(m_shelf->urls(), (QStringList{m_report, m_notes}));
    // Stored once the burst's time after the first link is up.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return m_defaults->stringListValue(QStringLiteral("shelfItems")) == QStringList{m_report, m_notes};
    }));
    // A visible panel stays where it stands.
    EXPECT_EQ(m_panel->panel()->pos(), placed - QPoint(50, 50));
    EXPECT_EQ(m_opened, 0);
    EXPECT_EQ(m_app->query(), kBefore);
}

TEST_F(DeepLinkRouterTest, CopyTextJoinsReadableRegularFilesInLinkOrder)
{
    const QString a = m_home.createFile(QStringLiteral("Documents/Copied/a.txt"), "Alpha");
    const QString empty = m_home.createFile(QStringLiteral("Documents/Copied/empty.txt"), "");
    const QString spaces = m_home.createFile(QStringLiteral("Documents/Copied/spaces.txt"), "   ");
    const QString shot = m_home.createFile(QStringLiteral("Documents/Copied/Screenshot 1.txt"), "Shot text");
    const QString pdf = m_home.filePath(QStringLiteral("Documents/Copied/letter.pdf"));
    {
        // The painter and then the writer are destroyed at the end of this block, which completes
        // the PDF before it is read.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(24);
        painter.setFont(font);
        painter.drawText(QPointF(200, 800), QStringLiteral("Invoice"));
    }
    const QString fifo = m_home.filePath(QStringLiteral("Documents/Copied/pipe.txt"));
    // Opening a FIFO that has no writer can block for ever, so it must be recognised without a
    // plain open for reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = m_home.filePath(QStringLiteral("Documents/Copied/link.txt"));
    // The link leads to a. If it were followed, "Alpha" would come out twice. From here on the
    // local name also hides the link() function, which copied() still uses.
    ASSERT_TRUE(QFile::link(a, link));

    // The empty file adds neither text nor a second separator, whereas the three spaces below
    // count as text and are kept.
    EXPECT_EQ(copied({a, empty, m_notes}), QStringLiteral("Alpha\n\nnotes"));
    EXPECT_EQ(copied({m_notes, a}), QStringLiteral("notes\n\nAlpha"));
    EXPECT_EQ(copied({spaces, a}), QStringLiteral("   \n\nAlpha"));
    EXPECT_EQ(copied({shot}), QStringLiteral("Shot text"));
    const std::optional<QString> letter = copied({pdf});
    // Only the word is looked for, since text taken from a PDF may carry other white space around
    // it.
    EXPECT_TRUE(letter && letter->contains(QStringLiteral("Invoice")));
    // Beyond the extractor's size limit for text: skipped, never read.
    const QString huge = m_home.createFile(QStringLiteral("Documents/Copied/huge.txt"), QByteArray(2'000'001, 'x'));
    // Were the huge file read, its text would stand before "Alpha".
    EXPECT_EQ(copied({huge, a}), QStringLiteral("Alpha"));
    // Missing, FIFO, device, folder, symbolic link, relative: skipped.
    EXPECT_EQ(copied({m_home.filePath("gone.txt"), fifo, QStringLiteral("/dev/zero"), m_home.path(), link,
                      QStringLiteral("Documents/Copied/a.txt"), a}),
              QStringLiteral("Alpha"));
}

TEST_F(DeepLinkRouterTest, CopyTextReadsNamedFilesOutsideTheLibrary)
{
    // The user named them: where they lie does not matter.
    QTemporaryDir tmp(QStringLiteral("/tmp/vantrello-copytext-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    const QString inTmp = tmp.filePath(QStringLiteral("draft.txt"));
    {
        QFile file(inTmp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Draft in tmp");
    }
    // Makes sure that neither file can be found through the library, so the text below must come
    // from the paths themselves.
    ASSERT_FALSE(m_store->item(inTmp));
    ASSERT_FALSE(m_store->item(m_outside));
    EXPECT_EQ(copied({inTmp}), QStringLiteral("Draft in tmp"));
    EXPECT_EQ(copied({m_outside, m_notes}), QStringLiteral("not in the library\n\nnotes"));
}

TEST_F(DeepLinkRouterTest, CopyTextWithoutAnyTextCopiesNothingAndSaysSo)
{
    QTemporaryDir tmp(QStringLiteral("/tmp/vantrello-copytext-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(tmp.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its bytes written out, when the lambda returns; the name is all
        // the cases need.
        return file.fileName();
    };
    const QString empty = write("empty.txt", {});
    // No bytes under an image's name, so the file is taken for a picture but cannot be decoded.
    const QString image = write("blank.png", {});
    const QString binary = write("tool.bin", QByteArray(64, '\0'));
    struct Case
    {
        const char *name;
        QStringList paths;
    };
    const QList<Case> cases = {
        {"no paths", {}},
        {"an empty file", {empty}},
        {"a file of no kind that holds text", {binary}},
        {"an unreadable image and a missing file", {image, tmp.filePath(QStringLiteral("gone.txt"))}},
        {"a folder and a device", {tmp.path(), QStringLiteral("/dev/zero")}},
    };
    // nullopt means that the notice came and the clipboard kept its earlier contents. The device
    // never reaches an end, so reading it would outlast the wait.
    for (const Case &c : cases)
        EXPECT_EQ(copied(c.paths), std::nullopt) << c.name;
}

} // namespace
