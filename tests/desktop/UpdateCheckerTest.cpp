/*
 * Checks the update check from comparing versions and decoding the feed up to the alerts shown.
 * The first tests call plain functions on values. The fixture runs a whole checker against a local
 * server, with clock, alerts, link opening and the wait for a free user replaced by callbacks. A
 * test calls serve(), runs a check until checkFinished, then reads the recorded alerts, links and
 * settings. The callbacks read the fixture's members when they are called, so a test can change
 * the feed, clock or answer between two checks of one checker.
 */
#include "Vantrello/desktop/UpdateChecker.h"

#include "Vantrello/platform/Defaults.h"
#include "support/FakeModelServer.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(UpdateVersions, CompareTable)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // Parts compare as numbers, so 1.10 is above 1.9. Missing parts count as 0, and so does a part
    // that is not a number: "2b" equals "0", and "2.0b" equals "2.0". Empty parts are dropped
    // instead of counting as 0, which makes "1..2" equal to "1.2". A sign is read as part of the
    // number.
    const Case cases[] = {
        {"1.10", "1.9", 1},   {"1.2", "1.2.0", 0}, {"1.2.1", "1.3", -1}, {"2.0", "2.0b", 0},
        {"", "0", 0},         {"1..2", "1.2", 0},  {"+3", "3", 0},       {"-1", "0", -1},
        {"1.4", "1.3.9", 1},  {"2b", "0", 0},      {"10", "9.99", 1},    {"1.0.0.1", "1", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " vs " << c.b;
        // Swapping the sides must flip the sign, so each row covers both directions.
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(UpdateVersions, DecimalIntegers)
{
    EXPECT_EQ(parseDecimalInteger(QStringLiteral("52")), 52);
    EXPECT_EQ(parseDecimalInteger(QStringLiteral("+7")), 7);
    EXPECT_EQ(parseDecimalInteger(QStringLiteral("-7")), -7);
    // The last text has 20 digits and does not fit in 64 bits; it has to be refused, not wrapped
    // or cut.
    for (const char *bad : {"", "+", "1 2", " 5", "0x10", "5b", "99999999999999999999"})
        EXPECT_FALSE(parseDecimalInteger(QString::fromUtf8(bad))) << bad;
}

TEST(UpdateFeed, OnlyHttpsOrThisMachine)
{
    EXPECT_TRUE(isAllowedFeedURL(QUrl(QStringLiteral("https://example.com/version.json"))));
    // Plain http passes only for a loopback host, given as an IPv4 address, a name or an IPv6
    // address. The same scheme with an ordinary host is refused below.
    EXPECT_TRUE(isAllowedFeedURL(QUrl(QStringLiteral("http://127.0.0.1:8080/version.json"))));
    EXPECT_TRUE(isAllowedFeedURL(QUrl(QStringLiteral("http://localhost/version.json"))));
    EXPECT_TRUE(isAllowedFeedURL(QUrl(QStringLiteral("http://[::1]/version.json"))));
    EXPECT_FALSE(isAllowedFeedURL(QUrl(QStringLiteral("http://example.com/version.json"))));
    EXPECT_FALSE(isAllowedFeedURL(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(isAllowedFeedURL(QUrl(QStringLiteral("ftp://example.com/v.json"))));
}

TEST(UpdateFeed, LocationFallsBackToTheBuiltInFeed)
{
    const QUrl builtIn(QStringLiteral("https://%1/version.json").arg(productWebsiteHost()));
    // A value that gives no usable address must not leave the app without a feed.
    for (const char *value : {"", "not a url at all", "::::"}) {
        qputenv("VantrelloUpdateURL", value);
        EXPECT_EQ(feedURL(), builtIn) << value;
    }
    qputenv("VantrelloUpdateURL", "https://mirror.example/feed.json");
    EXPECT_EQ(feedURL(), QUrl(QStringLiteral("https://mirror.example/feed.json")));
    // The variable belongs to the whole process, so it is removed again; the next call then finds
    // the built-in feed, which shows that the variable is read on each call.
    qunsetenv("VantrelloUpdateURL");
    EXPECT_EQ(feedURL().scheme(), QStringLiteral("https"));
    EXPECT_EQ(feedURL().path(), QStringLiteral("/version.json"));
}

TEST(UpdateFeed, StrictDecoding)
{
    // Keys the decoder does not know, such as "extra", are ignored.
    const auto full = UpdateRelease::decode(
        R"({"url":"https://x/y.tar","version":"1.4","build":53,"notes":"Faster.","minimumSystemVersion":"12","extra":[1]})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->version, QStringLiteral("1.4"));
    EXPECT_EQ(full->build, 53);
    EXPECT_EQ(full->notes, QStringLiteral("Faster."));
    EXPECT_EQ(full->minimumSystemVersion, QStringLiteral("12"));

    // For an optional key null means the same as leaving it out; the list below shows that a null
    // version is refused.
    const auto nulls = UpdateRelease::decode(R"({"version":"1","url":"u","build":null,"notes":null})");
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->build);
    EXPECT_FALSE(nulls->notes);

    // Nesting 5000 levels deep makes the feed refused, even under a key that would otherwise be
    // ignored.
    QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    // Values are not converted: a build given as text, with a fraction or far beyond the integer
    // range fails the whole feed, and so does a version given as a number. An optional key of the
    // wrong type is an error too, not a missing value.
    const QByteArray bad[] = {
        "", "null", "[]", "\"1.4\"", "{", R"({"version":"1.4"})", R"({"url":"u"})",
        R"({"version":1.4,"url":"u"})", R"({"version":"1","url":"u","build":"53"})",
        R"({"version":"1","url":"u","build":53.5})", R"({"version":"1","url":"u","build":1e300})",
        R"({"version":"1","url":"u","notes":7})", R"({"version":"1","url":"u","minimumSystemVersion":[]})",
        R"({"version":null,"url":"u"})", R"({"version":"1","url":{}})", deep,
        "{\"version\":\"1\",\"url\":\"u\",\"x\":" + deep + "}",
    };
    // Only the start is printed, since the nested inputs run to 10,000 characters.
    for (const QByteArray &json : bad)
        EXPECT_FALSE(UpdateRelease::decode(json)) << json.left(80).constData();
}

TEST(UpdateFeed, AlertText)
{
    UpdateRelease release{QStringLiteral("1.4"), 53, QStringLiteral("https://x"), QStringLiteral("Faster."),
                          QStringLiteral("99.0")};
    // With false as the last argument the paragraph on the needed system appears; with true it is
    // left out below, although the release still names 99.0.
    EXPECT_EQ(updateAlertText(release, QStringLiteral("1.3"), QStringLiteral("Debian GNU/Linux"), false),
              QStringLiteral("You have version 1.3.\n\nWhat’s new:\nFaster.\n\nThis update needs Debian GNU/Linux "
                             "99.0 or later.\n\nDownload the new version and install it in place of this one. "
                             "Your settings stay as they are."));
    // The notes are now present but empty, which has to drop the "What’s new" heading as well.
    release.notes = QString();
    EXPECT_EQ(updateAlertText(release, QStringLiteral("1.3"), QStringLiteral("Debian GNU/Linux"), true),
              QStringLiteral("You have version 1.3.\n\nDownload the new version and install it in place of this "
                             "one. Your settings stay as they are."));
}

// A checker against a feed served on this machine; the alerts it shows are
// recorded and answered with the button the test chose.
class UpdateCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_defaults = std::make_unique<Defaults>(m_home.path() + QStringLiteral("/defaults.json"));
        makeChecker();
    }

    // Replaces the checker but keeps m_defaults, so the new one starts from the stored settings,
    // as after a restart. A signal spy watches a single object and therefore has to be made after
    // this call.
    void makeChecker(std::chrono::milliseconds timeout = 15s)
    {
        UpdateChecker::Environment environment;
        environment.feed = [this] { return m_feed; };
        // The feeds are measured against 1.4 build 52: 1.5 is newer by version, 1.4 with build 53
        // is newer by build alone.
        environment.version = QStringLiteral("1.4");
        environment.build = 52;
        environment.systemVersion = QStringLiteral("12.0.0");
        environment.systemName = QStringLiteral("Debian GNU/Linux");
        environment.now = [this] { return m_now; };
        environment.timeout = timeout;
        // The returned number is the position of the chosen button: 0 downloads, 1 is "Later", 2
        // skips the version. While m_duringAlert runs, the alert counts as open, because this call
        // has not returned yet.
        environment.presentAlert = [this](const UpdateAlert &alert) {
            m_alerts.append(alert);
            if (m_duringAlert)
                m_duringAlert();
            return m_answer;
        };
        environment.openLink = [this](const QUrl &url) { m_opened.append(url); };
        // For a busy user the continuation is kept, and the test runs it by hand to play the
        // moment the user becomes free.
        environment.waitUntilFree = [this](std::function<void()> then) {
            if (m_userBusy)
                m_held.append(std::move(then));
            else
                then();
        };
        m_checker = std::make_unique<UpdateChecker>(*m_defaults, environment);
    }

    // Also points m_feed back at /version.json, so a test that wants another address has to set it
    // after this call.
    void serve(int status, const QByteArray &body, int delayMs = 0)
    {
        m_server.answer("/version.json", {status, body, delayMs, {}});
        m_feed = QUrl(m_server.base().replace(QStringLiteral("/v1"), QStringLiteral("/version.json")));
    }

    // Runs one check to its end.
    void checkAndWait(bool userInitiated)
    {
        // The spy has to exist before the check starts, because a check can end inside check()
        // itself. Its signal is then already recorded, and waiting for a further one would run
        // into the time limit.
        QSignalSpy finished(m_checker.get(), &UpdateChecker::checkFinished);
        m_checker->check(userInitiated);
        if (finished.isEmpty()) {
            // A failed assertion here leaves only this helper; the calling test goes on.
            ASSERT_TRUE(finished.wait(20'000));
        }
        EXPECT_FALSE(m_checker->checking());
    }

    QStringList alertTitles() const
    {
        QStringList titles;
        for (const UpdateAlert &alert : m_alerts)
            titles.append(alert.message);
        return titles;
    }

    TempHome m_home;
    FakeModelServer m_server;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<UpdateChecker> m_checker;
    QUrl m_feed;
    // A fixed time lets the stored date be compared exactly.
    QDateTime m_now = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    QList<UpdateAlert> m_alerts;
    int m_answer = 1; // "Later" in the update alert
    std::function<void()> m_duringAlert;
    QList<QUrl> m_opened;
    bool m_userBusy = false; // in a sheet: automatic alerts are held
    QList<std::function<void()>> m_held;
};

const QString kUpdateTitle = QStringLiteral("Vantrello 1.5 is available");
const QString kUpToDate = QStringLiteral("You’re up to date");
const QString kFailed = QStringLiteral("Couldn’t check for updates");

TEST_F(UpdateCheckerTest, NewerReleaseShowsTheUpdateAlertAndIsAvailable)
{
    serve(200, R"({"version":"1.5","url":"https://example.com/v.tar","notes":"New shelf."})");
    checkAndWait(false);
    ASSERT_EQ(alertTitles(), QStringList{kUpdateTitle});
    EXPECT_EQ(m_alerts[0].buttons,
              (QStringList{QStringLiteral("Download Update"), QStringLiteral("Later"), QStringLiteral("Skip This Version")}));
    EXPECT_TRUE(m_alerts[0].informative.contains(QStringLiteral("You have version 1.4.")));
    ASSERT_TRUE(m_checker->available());
    EXPECT_EQ(m_checker->available()->version, QStringLiteral("1.5"));
    // The time comes from the injected clock and has to be both in the checker and in the
    // settings, where a later start finds it.
    EXPECT_EQ(m_checker->lastChecked(), m_now);
    EXPECT_EQ(m_defaults->dateValue(QStringLiteral("updateLastChecked")), m_now);
    // The answer was "Later", so no link may be opened.
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(m_server.requests().value(0).method, QByteArray("GET"));
}

TEST_F(UpdateCheckerTest, NewerBuildOfTheSameVersionCounts)
{
    // The versions are equal, so 53 against the running build 52 decides.
    serve(200, R"({"version":"1.4","build":53,"url":"https://example.com/v"})");
    checkAndWait(false);
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Vantrello 1.4 is available")});
}

TEST_F(UpdateCheckerTest, SameReleaseIsUpToDateOnlyWhenAsked)
{
    // Without a build in the feed, an equal version counts as the same release.
    serve(200, R"({"version":"1.4","url":"https://example.com/v"})");
    // An automatic check with nothing new stays silent; the same result is reported once the user
    // asks.
    checkAndWait(false);
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_FALSE(m_checker->available());
    checkAndWait(true);
    ASSERT_EQ(alertTitles(), QStringList{kUpToDate});
    EXPECT_EQ(m_alerts[0].informative, QStringLiteral("Vantrello 1.4 is the newest version."));
}

TEST_F(UpdateCheckerTest, DownloadOpensOnlyHttpsAddresses)
{
    m_answer = 0;
    serve(200, R"({"version":"1.5","url":"https://example.com/v.tar"})");
    checkAndWait(true);
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/v.tar"))});
    // To the decoder the url is just a string, "u" passes in the decoding test, so these addresses
    // get through decoding. What counts is that none of them reaches openLink when the download
    // button is the answer.
    for (const char *url : {"file:///etc/passwd", "http://example.com/v", "javascript:alert(1)", "not a url"}) {
        m_opened.clear();
        serve(200, QByteArray(R"({"version":"1.5","url":")") + url + "\"}");
        checkAndWait(true);
        EXPECT_TRUE(m_opened.isEmpty()) << url;
    }
}

TEST_F(UpdateCheckerTest, SkipSilencesAutomaticChecksOnly)
{
    m_answer = 2;
    serve(200, R"({"version":"1.5","url":"https://example.com/v"})");
    checkAndWait(false);
    EXPECT_EQ(m_defaults->stringValue(QStringLiteral("updateSkippedVersion")), QStringLiteral("1.5"));
    // Skipping also takes back the offer, so the release no longer counts as available.
    EXPECT_FALSE(m_checker->available());

    m_alerts.clear();
    // Back to "Later", so that the check the user asks for below does not skip the release again.
    m_answer = 1;
    checkAndWait(false);
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_FALSE(m_checker->available());

    // A skipped version does not hold back a check the user asks for; the release is shown and
    // available again.
    checkAndWait(true);
    EXPECT_EQ(alertTitles(), QStringList{kUpdateTitle});
    EXPECT_TRUE(m_checker->available());
}

TEST_F(UpdateCheckerTest, FailuresKeepTheStateAndAlertOnlyWhenAsked)
{
    // One good check first, so there is a state that the failures could damage.
    serve(200, R"({"version":"1.5","url":"https://example.com/v"})");
    checkAndWait(false);
    const auto available = m_checker->available();
    const auto lastChecked = m_checker->lastChecked();
    // The clock moves on, so a failed check that stored its time would change lastChecked and be
    // noticed.
    m_now = m_now.addDays(2);

    struct Failure
    {
        int status;
        QByteArray body;
    };
    // The well-formed bodies name version 9, so accepting one would show another title. The 500
    // answer has a valid body, so its status alone must fail it. The oversized body is valid JSON
    // too, since leading spaces are allowed, and only its length rules it out.
    const Failure failures[] = {
        {304, {}}, {500, R"({"version":"9","url":"https://x"})"}, {404, {}},
        {200, R"({"version":"9"})"}, {200, "not json"}, {200, R"({"version":"9","url":"https://x","build":"1"})"},
        {200, QByteArray(UpdateChecker::maximumFeedBytes + 10, ' ') + R"({"version":"9","url":"https://x"})"},
        {200, QByteArray(100'000, '[')},
    };
    for (const Failure &failure : failures) {
        serve(failure.status, failure.body);
        m_alerts.clear();
        checkAndWait(false);
        EXPECT_TRUE(m_alerts.isEmpty()) << failure.status;
        checkAndWait(true);
        EXPECT_EQ(alertTitles(), QStringList{kFailed}) << failure.status << failure.body.left(40).constData();
        // A failure leaves the 1.5 found earlier on offer.
        EXPECT_EQ(m_checker->available(), available);
        EXPECT_EQ(m_checker->lastChecked(), lastChecked);
    }
    ASSERT_FALSE(m_alerts.isEmpty());
    EXPECT_EQ(m_alerts.last().style, UpdateAlert::Style::warning);
    EXPECT_EQ(m_alerts.last().informative, QStringLiteral("Check your internet connection and try again."));
}

TEST_F(UpdateCheckerTest, UnreachableTimedOutAndInsecureFeedsFail)
{
    // The answer comes after 3000 ms and the checker gives up after 300 ms, so the valid body
    // never counts.
    makeChecker(300ms);
    serve(200, R"({"version":"1.5","url":"https://x"})", 3000);
    checkAndWait(true);
    EXPECT_EQ(alertTitles(), QStringList{kFailed});

    m_alerts.clear();
    {
        // Listening reserves a free port, and the end of the block closes it again. The address
        // then points to a port where nothing answers.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        m_feed = QUrl(QStringLiteral("http://127.0.0.1:%1/version.json").arg(closed.serverPort()));
    }
    checkAndWait(true);
    EXPECT_EQ(alertTitles(), QStringList{kFailed});

    m_alerts.clear();
    const int before = m_server.connections();
    // The .invalid domain is reserved and never resolves, so the test does not depend on an
    // outside host.
    m_feed = QUrl(QStringLiteral("http://example.invalid/version.json"));
    checkAndWait(true);
    EXPECT_EQ(alertTitles(), QStringList{kFailed});
    EXPECT_EQ(m_server.connections(), before);
}

TEST_F(UpdateCheckerTest, RedirectsAreFollowedOnlyToAllowedFeeds)
{
    serve(200, R"({"version":"1.5","url":"https://x"})");
    // Same host and port as the feed, only the path differs, so the redirect stays on an allowed
    // address.
    const QByteArray moved = QByteArray(m_feed.toString().toUtf8()).replace("/version.json", "/moved.json");
    // Version 1.6 shows that the answer came from the redirect's target, as /version.json still
    // offers 1.5.
    m_server.answer("/moved.json", {200, R"({"version":"1.6","url":"https://x"})", 0, {}});
    m_server.answer("/redirect.json", {302, {}, 0, "Location: " + moved + "\r\n"});
    m_server.answer("/insecure.json", {302, {}, 0, "Location: http://example.invalid/version.json\r\n"});
    m_feed.setPath(QStringLiteral("/redirect.json"));
    checkAndWait(true);
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Vantrello 1.6 is available")});

    m_alerts.clear();
    // The first address is allowed here and only the target is not, so the rule for feeds has to
    // hold for each redirect as well.
    m_feed.setPath(QStringLiteral("/insecure.json"));
    checkAndWait(true);
    EXPECT_EQ(alertTitles(), QStringList{kFailed});
}

TEST_F(UpdateCheckerTest, OneCheckAndOneAlertAtATime)
{
    serve(200, R"({"version":"1.5","url":"https://x"})");
    int refusedWhileOpen = 0;
    // Runs from inside presentAlert, while the first check is still open, and tries to start
    // another one both ways.
    m_duringAlert = [&] {
        EXPECT_TRUE(m_checker->checking());
        // A check that started would emit checkingChanged, so an empty spy means both calls were
        // refused.
        QSignalSpy started(m_checker.get(), &UpdateChecker::checkingChanged);
        m_checker->check(true);
        m_checker->check(false);
        refusedWhileOpen += started.isEmpty() ? 1 : 0;
    };
    QSignalSpy finished(m_checker.get(), &UpdateChecker::checkFinished);
    m_checker->check(true);
    // This call arrives while the first check is under way and is dropped, not queued: the counts
    // below stay at one.
    m_checker->check(true);
    ASSERT_TRUE(finished.wait(20'000));
    // Leaves time for a wrongly started second check to show itself before the counting.
    QTest::qWait(200);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(refusedWhileOpen, 1);
    EXPECT_EQ(m_server.requests().size(), 1);
}

TEST_F(UpdateCheckerTest, AnAutomaticAlertWaitsUntilTheUserIsFree)
{
    serve(200, R"({"version":"1.5","url":"https://x"})");
    m_userBusy = true;
    QSignalSpy finished(m_checker.get(), &UpdateChecker::checkFinished);
    m_checker->check(false);
    // The check has its result, but the alert is held back. The check still counts as running,
    // while the release is already available.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_held.size() == 1; }, 20'000));
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_TRUE(m_checker->checking());
    ASSERT_TRUE(m_checker->available());
    // Runs the held continuation as if the user had just become free; this shows the alert and
    // ends the check.
    m_held.takeFirst()();
    EXPECT_EQ(alertTitles(), QStringList{kUpdateTitle});
    EXPECT_FALSE(m_checker->checking());
    EXPECT_EQ(finished.size(), 1);

    // The user asks while one waits: it shows at once, and only once.
    m_checker->check(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_held.size() == 1; }, 20'000));
    // The waiting result is used at once, without a new request: the server has seen two requests
    // by the end, one for each automatic check.
    m_checker->check(true);
    EXPECT_EQ(m_alerts.size(), 2);
    EXPECT_FALSE(m_checker->checking());
    // The continuation left over from the wait still runs later and must do nothing: no third
    // alert, no further checkFinished.
    m_held.takeFirst()();
    EXPECT_EQ(m_alerts.size(), 2);
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(m_server.requests().size(), 2);

    // What the user asks for never waits.
    checkAndWait(true);
    // m_userBusy is still true, so the new alert and the empty m_held show that this check did not
    // go through the wait.
    EXPECT_EQ(m_alerts.size(), 3);
    EXPECT_TRUE(m_held.isEmpty());
}

TEST_F(UpdateCheckerTest, MinimumSystemVersionParagraph)
{
    serve(200, R"({"version":"1.5","url":"https://x","minimumSystemVersion":"99.0"})");
    checkAndWait(true);
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].informative.contains(QStringLiteral("\n\nThis update needs Debian GNU/Linux 99.0 or later.")));
    // This system's own version against the minimum: 12.0.0 is new enough
    // for 11.4 and for 12, and too old for 12.1.
    const struct
    {
        const char *minimum;
        bool needs;
    } cases[] = {{"11.4", false}, {"12", false}, {"12.0.0", false}, {"12.1", true}, {"13", true}};
    for (const auto &c : cases) {
        m_alerts.clear();
        serve(200, QByteArray(R"({"version":"1.5","url":"https://x","minimumSystemVersion":")") + c.minimum + "\"}");
        checkAndWait(true);
        ASSERT_EQ(m_alerts.size(), 1) << c.minimum;
        EXPECT_EQ(m_alerts[0].informative.contains(QStringLiteral("This update needs Debian GNU/Linux %1 or later.")
                                                        .arg(QLatin1String(c.minimum))),
                  c.needs)
            << c.minimum;
        // The check above looks for the exact minimum; this one also catches a paragraph that
        // names some other version when none is due.
        EXPECT_EQ(m_alerts[0].informative.contains(QStringLiteral("This update needs")), c.needs) << c.minimum;
    }
}

TEST_F(UpdateCheckerTest, DueRule)
{
    // The feed offers the running version, so the automatic checks below leave no alert behind.
    serve(200, R"({"version":"1.4","url":"https://x"})");
    struct Case
    {
        const char *name;
        std::optional<qint64> lastCheckedSecondsAgo; // nothing: never checked
        bool autoCheck;
        bool due;
    };
    // The limit is 20 h, or 72,000 s, and belongs to the due side: 71,940 s is too early, 72,000 s
    // is enough. A last check in the future, as after the clock was set back, counts as due;
    // otherwise checks could stay away for a long time.
    const Case cases[] = {
        {"never checked", std::nullopt, true, true},
        {"19 h 59 min ago", 72'000 - 60, true, false},
        {"exactly 20 h ago", 72'000, true, true},
        {"an hour in the future", -3600, true, true},
        {"automatic checks off", std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        // The check of an earlier case stored its own time, which would spoil the "never checked"
        // cases.
        m_defaults->remove(QStringLiteral("updateLastChecked"));
        if (c.lastCheckedSecondsAgo)
            m_defaults->setDate(QStringLiteral("updateLastChecked"), m_now.addSecs(-*c.lastCheckedSecondsAgo));
        m_defaults->setValue(QStringLiteral("autoCheckUpdates"), c.autoCheck);
        // Made only after the settings are in place, so each case begins like a fresh start of the
        // app.
        makeChecker();
        // The server counts over all cases, so each one looks at the difference.
        const qsizetype before = m_server.requests().size();
        QSignalSpy finished(m_checker.get(), &UpdateChecker::checkFinished);
        m_checker->checkIfDue();
        EXPECT_FALSE(m_checker->checking()) << c.name; // starts on a later turn
        if (c.due) {
            EXPECT_TRUE(finished.wait(20'000)) << c.name;
        } else {
            // A check that is due starts on the next turn: that turn is over.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_FALSE(m_checker->checking()) << c.name;
        }
        EXPECT_EQ(m_server.requests().size() - before, c.due ? 1 : 0) << c.name;
    }
    // With automatic checks off, a check the user asks for still runs.
    checkAndWait(true);
    EXPECT_EQ(alertTitles().last(), kUpToDate);
}

} // namespace
