#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/DeepLinkRouter.h"
#include "store/StoreFixture.h"

#include <QFile>

namespace {

const QString kBefore = QStringLiteral("before");

struct RouteCase
{
    const char *name;
    QString url;
    QString query;           // the search text afterwards
    SidebarItem::Kind sidebar; // the destination afterwards
    int opened;              // times the main window was asked to open
};

// A library of two files, a state whose window-opening action is counted,
// and a search text and destination set before each link.
class DeepLinkRouterTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_report = m_home.createFile(QStringLiteral("Documents/Report 2024.pdf"), "pdf");
        m_notes = m_home.createFile(QStringLiteral("Downloads/notes.txt"), "notes");
        m_outside = m_home.createFile(QStringLiteral("Elsewhere/secret.txt"), "not in the library");
        makeStore();
        ASSERT_TRUE(refreshAndWait());
        ASSERT_TRUE(m_store->item(m_report));
        m_app = std::make_unique<AppState>(*m_defaults);
        m_app->setOpenMainWindow([this] { ++m_opened; });
    }

    void route(const QString &url)
    {
        m_app->setQuery(kBefore);
        m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::home));
        m_app->setSelection({});
        m_app->setShowInspector(false);
        m_opened = 0;
        handleDeepLink(url, *m_app, *m_store);
    }

    QString m_report;
    QString m_notes;
    QString m_outside;
    std::unique_ptr<AppState> m_app;
    int m_opened = 0;
};

TEST_F(DeepLinkRouterTest, ActsOnTheSchemeAndHostExactlyAsWritten)
{
    using Kind = SidebarItem::Kind;
    const QList<RouteCase> cases = {
        {"search with q", "vantrello://search?q=pdfs%20from%20last%20week", "pdfs from last week", Kind::home, 1},
        {"search without q", "vantrello://search", "", Kind::home, 1},
        {"plus stays plus", "vantrello://search?q=c++%2Bx", "c+++x", Kind::home, 1},
        {"first q wins", "vantrello://search?q=one&q=two", "one", Kind::home, 1},
        {"fragment is no query", "vantrello://search#q=x", "", Kind::home, 1},
        {"user and port around the host", "vantrello://me@search:80?q=x", "x", Kind::home, 1},
        {"cleanup", "vantrello://cleanup?q=ignored", "", Kind::cleanup, 1},
        {"host in upper case is another action", "vantrello://SEARCH?q=x", kBefore, Kind::home, 1},
        {"unknown host", "vantrello://settings", kBefore, Kind::home, 1},
        {"no host", "vantrello:", kBefore, Kind::home, 1},
        {"empty authority", "vantrello://", kBefore, Kind::home, 1},
        {"copytext does nothing yet", "vantrello://copytext?path=/etc/passwd", kBefore, Kind::home, 0},
        {"shelf does nothing yet", "vantrello://shelf?path=/etc/passwd", kBefore, Kind::home, 0},
        {"scheme in mixed case", "Vantrello://search?q=x", kBefore, Kind::home, 0},
        {"scheme in upper case", "VANTRELLO://cleanup", kBefore, Kind::home, 0},
        {"another scheme", "https://search?q=x", kBefore, Kind::home, 0},
        {"scheme as a prefix", "vantrellox://search?q=x", kBefore, Kind::home, 0},
        {"no scheme", "search?q=x", kBefore, Kind::home, 0},
        {"not a URL (space)", "vantrello://search?q=two words", kBefore, Kind::home, 0},
        {"not a URL (bad escape)", "vantrello://search?q=%zz", kBefore, Kind::home, 0},
        {"empty text", "", kBefore, Kind::home, 0},
    };
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(c.name);
        route(c.url);
        EXPECT_EQ(m_app->query(), c.query);
        ASSERT_TRUE(m_app->sidebar());
        EXPECT_EQ(m_app->sidebar()->kind, c.sidebar);
        EXPECT_EQ(m_opened, c.opened);
        EXPECT_TRUE(m_app->selection().isEmpty());
    }
}

TEST_F(DeepLinkRouterTest, SearchTextIsTakenAsPlainTextWhateverItHolds)
{
    const QString hostile = QStringLiteral("<b>bold</b>\n\u202Etxt.exe; rm -rf ~ & %s %n");
    route(QStringLiteral("vantrello://search?q=") + QString::fromLatin1(QUrl::toPercentEncoding(hostile)));
    EXPECT_EQ(m_app->query(), hostile);
    EXPECT_EQ(m_opened, 1);

    const QString longText(100'000, QLatin1Char('a'));
    route(QStringLiteral("vantrello://search?q=") + longText);
    EXPECT_EQ(m_app->query(), longText);
}

TEST_F(DeepLinkRouterTest, RevealShowsOnlyAnExistingFileTheLibraryHolds)
{
    const auto link = [](const QStringList &paths) {
        QString url = QStringLiteral("vantrello://reveal");
        for (qsizetype i = 0; i < paths.size(); ++i) {
            url += (i == 0 ? u'?' : u'&') + QStringLiteral("path=")
                + QString::fromLatin1(QUrl::toPercentEncoding(paths[i], "/"));
        }
        return url;
    };

    route(link({m_report}));
    EXPECT_EQ(m_app->selection(), QSet<QString>{m_report});
    EXPECT_TRUE(m_app->showInspector());
    EXPECT_TRUE(m_app->query().isEmpty());
    EXPECT_EQ(m_opened, 1);

    // Passed over: not in the library, spelled another way, missing; the
    // first path that qualifies is shown.
    const QString dotted = m_home.path() + QStringLiteral("/Documents/../Downloads/notes.txt");
    route(link({m_outside, QStringLiteral("Downloads/notes.txt"), dotted, m_home.filePath("nothing.txt"), m_notes}));
    EXPECT_EQ(m_app->selection(), QSet<QString>{m_notes});

    const QList<QStringList> ignored = {
        {}, {QString()}, {m_outside}, {dotted}, {QStringLiteral("Documents/Report 2024.pdf")}, {m_report + u'\0'}};
    for (const QStringList &paths : ignored) {
        SCOPED_TRACE(link(paths).toStdString());
        route(link(paths));
        EXPECT_TRUE(m_app->selection().isEmpty());
        EXPECT_EQ(m_app->query(), kBefore);
        EXPECT_EQ(m_opened, 0);
    }

    // A file the library still lists but that is gone from disk.
    ASSERT_TRUE(QFile::remove(m_report));
    route(link({m_report}));
    EXPECT_TRUE(m_app->selection().isEmpty());
    EXPECT_EQ(m_opened, 0);
}

} // namespace
