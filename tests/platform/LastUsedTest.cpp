/*
 * Writes recently-used.xbel lists into a temporary home and checks which date RecentlyUsed gives
 * for a path. bookmark() makes one entry, xbel() wraps the entries into a document, writeList()
 * puts it on disk and usedDate() looks a path up. A lookup takes the current list anew, so a test
 * can change the file between two lookups and see whether the change is noticed. Damaged, missing
 * and concurrently read lists are covered too.
 */
#include "Vantrello/platform/LastUsed.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

// The date from the list as it is now.
std::optional<QDateTime> usedDate(const QString &path)
{
    // A new current() for each lookup is what lets a test see a rewrite; a list kept in a variable
    // goes on giving its old dates.
    return RecentlyUsed::current().dateOf(path);
}

QByteArray bookmark(const QByteArray &href, const QByteArray &visited, const QByteArray &modified)
{
    // The added date is fixed at 2020 and no test expects it, so a reader that fell back on it
    // would be caught by the entry without other dates. The href goes in as it is: callers must
    // pass it percent-encoded and free of XML special characters.
    return "  <bookmark href=\"" + href + "\" added=\"2020-01-01T00:00:00.000000Z\" modified=\"" + modified
           + "\" visited=\"" + visited + "\">\n"
           + "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>"
             "</metadata></info>\n  </bookmark>\n";
}

QByteArray xbel(const QByteArray &bookmarks)
{
    // The mime prefix used by bookmark() has to be declared here, or a namespace-aware parser
    // would reject the whole document.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
           "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           + bookmarks + "</xbel>\n";
}

class LastUsedTest : public ::testing::Test
{
protected:
    QString listPath() const { return m_home.path() + QStringLiteral("/.local/share/recently-used.xbel"); }

    // Writes the list in place; a valid mtime is set on it afterwards, so a
    // rewrite can be told apart from the last one whatever the clock's grain.
    void writeList(const QByteArray &contents, qint64 mtimeSeconds = 0)
    {
        // Opening the file for writing does not make its folders.
        QDir().mkpath(m_home.path() + QStringLiteral("/.local/share"));
        QFile file(listPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        // Closed before the time is set: bytes still in the buffer would be written later and move
        // the modification time again.
        file.close();
        if (mtimeSeconds > 0) {
            // The first element is the access time, the second the modification time. With
            // mtimeSeconds at 0 the file keeps the time the system gave it.
            struct timespec times[2] = {{mtimeSeconds, 0}, {mtimeSeconds, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(listPath()).constData(), times, 0), 0);
        }
    }

    QString homeFile(const QString &relative) const { return m_home.path() + QLatin1Char('/') + relative; }
    // Only the relative part is expected to be encoded. The home path is put in unencoded, so it
    // must hold no character that a URL would need escaped.
    QByteArray homeUrl(const QByteArray &encodedRelative) const
    {
        return "file://" + QFile::encodeName(m_home.path()) + '/' + encodedRelative;
    }

    // gtest builds a new fixture for each test, so no list is carried over from one test to the
    // next.
    TempHome m_home;
};

TEST_F(LastUsedTest, LatestOfVisitedAndModified)
{
    writeList(xbel(bookmark(homeUrl("visited-later.txt"), "2024-05-02T10:00:00.123456Z", "2024-05-01T09:00:00Z")
                   + bookmark(homeUrl("modified-later.txt"), "2023-01-01T00:00:00Z", "2024-06-01T12:30:00.5Z")
                   + bookmark(homeUrl("bad-visited.txt"), "not a date", "2022-02-02T02:02:02Z")
                   + bookmark(homeUrl("no-dates.txt"), "", "")
                   + bookmark("https://example.com/page.html", "2024-01-01T00:00:00Z", "2024-01-01T00:00:00Z")));

    // Six digits of a second are cut to milliseconds: .123456 becomes .123. In the next line the
    // single digit .5 means 500 ms, not 5.
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("visited-later.txt"))), utc("2024-05-02T10:00:00.123Z"));
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("modified-later.txt"))), utc("2024-06-01T12:30:00.500Z"));
    // An unreadable visited date does not spoil the entry; the modified date still counts.
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("bad-visited.txt"))), utc("2022-02-02T02:02:02Z"));
    EXPECT_FALSE(usedDate(homeFile(QStringLiteral("no-dates.txt"))).has_value());
    EXPECT_FALSE(usedDate(homeFile(QStringLiteral("never-used.txt"))).has_value());
    // The web entry's URL has the path /page.html, which must not be taken for a local file of
    // that name.
    EXPECT_FALSE(usedDate(QStringLiteral("/page.html")).has_value());
}

TEST_F(LastUsedTest, PercentEncodedPathsMatchPlainPaths)
{
    // %23 stands for #, which unencoded would begin a URL fragment and cut the file name short.
    writeList(xbel(bookmark(homeUrl("My%20Documents/Quarterly%20Report%20%231.pdf"), "2024-03-03T03:03:03Z",
                            "2024-03-03T03:03:03Z")
                   + bookmark(homeUrl("caf%C3%A9%20%25%2C.txt"), "2024-04-04T04:04:04Z", "2024-04-04T04:04:04Z")));

    EXPECT_EQ(usedDate(homeFile(QStringLiteral("My Documents/Quarterly Report #1.pdf"))),
              utc("2024-03-03T03:03:03Z"));
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("caf\u00e9 %,.txt"))), utc("2024-04-04T04:04:04Z"));
    // The looked-up path is compared as a path, not as text.
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("My Documents//./Quarterly Report #1.pdf"))),
              utc("2024-03-03T03:03:03Z"));
}

TEST_F(LastUsedTest, DuplicateEntriesGiveTheLatestDate)
{
    // The latest date stands in the middle entry, so neither "first wins" nor "last wins" would
    // pass.
    writeList(xbel(bookmark(homeUrl("twice.txt"), "2024-01-01T00:00:00Z", "2024-01-01T00:00:00Z")
                   + bookmark(homeUrl("twice.txt"), "2024-09-09T00:00:00Z", "2024-01-01T00:00:00Z")
                   + bookmark(homeUrl("twice.txt"), "2023-01-01T00:00:00Z", "2023-01-01T00:00:00Z")));
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("twice.txt"))), utc("2024-09-09T00:00:00Z"));
}

TEST_F(LastUsedTest, RewrittenListIsReadAgain)
{
    // Both versions are the same length; the first rewrite differs only in its
    // modification time, the second only in its size.
    const QByteArray first = xbel(bookmark(homeUrl("a.txt"), "2024-01-01T00:00:00Z", "2024-01-01T00:00:00Z"));
    const QByteArray second = xbel(bookmark(homeUrl("a.txt"), "2024-02-02T00:00:00Z", "2024-01-01T00:00:00Z"));
    // The added .25 makes this list three bytes longer than the second, which is enough to tell
    // them apart under an equal modification time.
    const QByteArray third = xbel(bookmark(homeUrl("a.txt"), "2024-03-03T00:00:00.25Z", "2024-01-01T00:00:00Z"));
    ASSERT_EQ(first.size(), second.size());
    ASSERT_NE(second.size(), third.size());

    writeList(first, 1700000000);
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("a.txt"))), utc("2024-01-01T00:00:00Z"));
    // A list taken (as a scan takes it) keeps what it read.
    const RecentlyUsed taken = RecentlyUsed::current();
    writeList(second, 1700000100);
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("a.txt"))), utc("2024-02-02T00:00:00Z"));
    EXPECT_EQ(taken.dateOf(homeFile(QStringLiteral("a.txt"))), utc("2024-01-01T00:00:00Z"));
    writeList(third, 1700000100);
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("a.txt"))), utc("2024-03-03T00:00:00.250Z"));

    // Dates read earlier must not outlive the file.
    ASSERT_TRUE(QFile::remove(listPath()));
    EXPECT_FALSE(usedDate(homeFile(QStringLiteral("a.txt"))).has_value());
}

TEST_F(LastUsedTest, UnreadableListsGiveNoDates)
{
    const QByteArray good = bookmark(homeUrl("a.txt"), "2024-01-01T00:00:00Z", "2024-01-01T00:00:00Z");
    // The first cut takes the 8 bytes of the closing xbel line and 12 of the closing bookmark
    // line, so the dates of a.txt stand in the file before the error. In the second list its entry
    // is even complete. Neither may give a date: a list with an error counts as a whole. The last
    // list needs its explicit length because it contains a zero byte.
    const QByteArray lists[] = {
        xbel(good).left(xbel(good).size() - 20), // cut off mid-element
        xbel(good + "<bookmark href=\"broken>"),
        "not xml at all",
        QByteArray(),
        QByteArray("\xff\xfe\x00<", 4),
    };
    qint64 mtime = 1600000000;
    for (const QByteArray &contents : lists) {
        SCOPED_TRACE(contents.left(40).toStdString());
        // A new time for each list makes it differ from the one before even if the sizes were
        // equal.
        writeList(contents, mtime += 10);
        EXPECT_FALSE(usedDate(homeFile(QStringLiteral("a.txt"))).has_value());
    }
    // A good list after a bad one is read again.
    writeList(xbel(good), mtime += 10);
    EXPECT_EQ(usedDate(homeFile(QStringLiteral("a.txt"))), utc("2024-01-01T00:00:00Z"));
}

TEST_F(LastUsedTest, MissingListGivesNoDates)
{
    EXPECT_FALSE(usedDate(homeFile(QStringLiteral("a.txt"))).has_value());
}

TEST_F(LastUsedTest, ConcurrentLookupsAgree)
{
    QByteArray bookmarks;
    // The seconds run from 10 to 59, so every date is valid and belongs to one file; a mixed-up
    // lookup shows as a mismatch.
    for (int i = 0; i < 50; ++i)
        bookmarks += bookmark(homeUrl("file" + QByteArray::number(i)), "2024-01-01T00:00:00Z",
                              "2024-01-01T00:00:" + QByteArray::number(10 + i) + "Z");
    writeList(xbel(bookmarks));

    constexpr int kThreads = 8;
    // Each thread counts in its own element, so no lock is needed; the counts are read after the
    // joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const QDateTime expected = utc("2024-01-01T00:00:00Z").addSecs(10 + i);
                if (usedDate(homeFile(QStringLiteral("file%1").arg(i))) != expected)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

} // namespace
