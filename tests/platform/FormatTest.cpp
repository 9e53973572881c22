/*
 * Checks the texts shown to the user for byte sizes, relative dates, counts, paths below the home
 * folder and detailed dates. Most tests are tables of input and exact expected text, with rows
 * placed where rounding, units or wording change. Three outside settings play a part: Qt's default
 * locale for numbers, HOME for paths and the C library's locale variables for detailed dates.
 * Tests that change the default locale use a fixture that restores it, since it is shared by the
 * whole process.
 */
#include "Vantrello/platform/DateCoding.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"

#include "support/TempHome.h"
#include "support/TimeLocale.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <limits>

namespace {

struct ByteCase
{
    qint64 bytes;
    const char *expected;
};

// Kilobytes are written whole, megabytes with up to one decimal and gigabytes upward with up to
// two. Trailing zeros are dropped, so 3,200,000,000,000 gives 3.2 TB. Units step by 1,000, not
// 1,024.
TEST(FormatByteCount, WritesFileStyleSizes)
{
    // Halves round away from zero: 1,500 gives 2 KB and -1,500 gives -2 KB. The unit must fit the
    // rounded number, so 999,950,000, which is 999.95 MB and rounds to 1,000.0, is written as 1
    // GB. 1,005,000,000 needs care: the double nearest to 1.005 lies just below it, so printing
    // that with two decimals would give 1.00. The smallest qint64 has no positive counterpart, so
    // its sign cannot simply be flipped in that type.
    const ByteCase cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {345000, "345 KB"},
        {999499, "999 KB"},
        // Rounds up to 1,000 KB: written in the next unit.
        {999500, "1 MB"},
        {999999, "1 MB"},
        {1000000, "1 MB"},
        {1049999, "1 MB"},
        {1050000, "1.1 MB"},
        {1234567, "1.2 MB"},
        {1250000, "1.3 MB"},
        {5000000, "5 MB"},
        {10500000, "10.5 MB"},
        {999949999, "999.9 MB"},
        {999950000, "1 GB"},
        {1000000000, "1 GB"},
        {1005000000, "1.01 GB"},
        {1230000000, "1.23 GB"},
        {1234999999, "1.23 GB"},
        {1235000000, "1.24 GB"},
        {1500000000, "1.5 GB"},
        {3450000000, "3.45 GB"},
        {3200000000000, "3.2 TB"},
        {999995000000000, "1 PB"},
        {1000000000000000000, "1 EB"},
        {std::numeric_limits<qint64>::max(), "9.22 EB"},
        {-1, "-1 byte"},
        {-999, "-999 bytes"},
        {-1500, "-2 KB"},
        {-999500, "-1 MB"},
        {-1234567, "-1.2 MB"},
        {std::numeric_limits<qint64>::min(), "-9.22 EB"},
    };
    for (const ByteCase &c : cases)
        EXPECT_EQ(formatByteCount(c.bytes), QString::fromLatin1(c.expected)) << c.bytes;
}

struct RelativeCase
{
    const char *name;
    // Makes the date from the test's now, so a row can say how far away it lies. The distant past
    // row ignores the argument.
    std::function<QDateTime(const QDateTime &)> date;
    const char *shortText;
    const char *fullText;
};

TEST(FormatRelativeDate, NamesTheLargestWholeUnit)
{
    // Mid-June, local time: no daylight-saving change within a month of it.
    const QDateTime now(QDate(2026, 6, 16), QTime(12, 0));
    // Counts are cut, not rounded: 59.999 s is still 59 seconds and 23 h 59 min is 23 hours. A
    // larger unit wins once a whole one fits, so 7 days become a week and 25 months become 2
    // years. 30 days before June 16 is May 17, a day short of a month, and 30 / 7 leaves 4 weeks.
    // A difference under one second, even in the past, reads as "in 0".
    const RelativeCase cases[] = {
        {"same instant", [](auto d) { return d; }, "in 0 sec.", "in 0 seconds"},
        {"half a second before", [](auto d) { return d.addMSecs(-500); }, "in 0 sec.", "in 0 seconds"},
        {"1 s before", [](auto d) { return d.addSecs(-1); }, "1 sec. ago", "1 second ago"},
        {"30 s before", [](auto d) { return d.addSecs(-30); }, "30 sec. ago", "30 seconds ago"},
        {"59.999 s before", [](auto d) { return d.addMSecs(-59999); }, "59 sec. ago", "59 seconds ago"},
        {"60 s before", [](auto d) { return d.addSecs(-60); }, "1 min. ago", "1 minute ago"},
        {"5 min before", [](auto d) { return d.addSecs(-300); }, "5 min. ago", "5 minutes ago"},
        {"3,599 s before", [](auto d) { return d.addSecs(-3599); }, "59 min. ago", "59 minutes ago"},
        {"1 h before", [](auto d) { return d.addSecs(-3600); }, "1 hr. ago", "1 hour ago"},
        {"2 h before", [](auto d) { return d.addSecs(-7200); }, "2 hr. ago", "2 hours ago"},
        {"23 h 59 min before", [](auto d) { return d.addSecs(-86340); }, "23 hr. ago", "23 hours ago"},
        {"1 day before", [](auto d) { return d.addDays(-1); }, "1 day ago", "1 day ago"},
        {"3 days before", [](auto d) { return d.addDays(-3); }, "3 days ago", "3 days ago"},
        {"6 days before", [](auto d) { return d.addDays(-6); }, "6 days ago", "6 days ago"},
        {"7 days before", [](auto d) { return d.addDays(-7); }, "1 wk. ago", "1 week ago"},
        {"13 days before", [](auto d) { return d.addDays(-13); }, "1 wk. ago", "1 week ago"},
        {"14 days before", [](auto d) { return d.addDays(-14); }, "2 wk. ago", "2 weeks ago"},
        // May has 31 days: 30 days back is not yet a month.
        {"30 days before", [](auto d) { return d.addDays(-30); }, "4 wk. ago", "4 weeks ago"},
        {"1 month before", [](auto d) { return d.addMonths(-1); }, "1 mo. ago", "1 month ago"},
        {"2 months before", [](auto d) { return d.addMonths(-2); }, "2 mo. ago", "2 months ago"},
        {"a day short of a year", [](auto d) { return d.addYears(-1).addDays(1); }, "11 mo. ago", "11 months ago"},
        {"1 year before", [](auto d) { return d.addYears(-1); }, "1 yr. ago", "1 year ago"},
        {"25 months before", [](auto d) { return d.addMonths(-25); }, "2 yr. ago", "2 years ago"},
        {"distant past", [](auto) { return distantPast(); }, "2,025 yr. ago", "2,025 years ago"},
        {"30 s after", [](auto d) { return d.addSecs(30); }, "in 30 sec.", "in 30 seconds"},
        {"1 min after", [](auto d) { return d.addSecs(60); }, "in 1 min.", "in 1 minute"},
        {"2 h after", [](auto d) { return d.addSecs(7200); }, "in 2 hr.", "in 2 hours"},
        {"1 day after", [](auto d) { return d.addDays(1); }, "in 1 day", "in 1 day"},
        {"3 days after", [](auto d) { return d.addDays(3); }, "in 3 days", "in 3 days"},
        {"1 week after", [](auto d) { return d.addDays(7); }, "in 1 wk.", "in 1 week"},
        {"2 months after", [](auto d) { return d.addMonths(2); }, "in 2 mo.", "in 2 months"},
        {"1 year after", [](auto d) { return d.addYears(1); }, "in 1 yr.", "in 1 year"},
        {"5 min before, given in UTC", [](auto d) { return d.toUTC().addSecs(-300); }, "5 min. ago", "5 minutes ago"},
    };
    for (const RelativeCase &c : cases) {
        const QDateTime date = c.date(now);
        // Called without a unit style, the function must use the short form.
        EXPECT_EQ(formatRelativeDate(date, now), QString::fromLatin1(c.shortText)) << c.name;
        EXPECT_EQ(formatRelativeDate(date, now, RelativeUnits::Full), QString::fromLatin1(c.fullText)) << c.name;
    }
}

// The words replace a count of one only from days upward; one hour stays "1 hour ago". A zero
// difference is "now", and larger counts read as in the full style.
TEST(FormatRelativeDate, NamedWordsStandForOneDayWeekMonthOrYear)
{
    const QDateTime now(QDate(2026, 6, 16), QTime(12, 0));
    const std::pair<QDateTime, const char *> cases[] = {
        {now, "now"},
        {now.addMSecs(-500), "now"},
        {now.addSecs(-30), "30 seconds ago"},
        {now.addSecs(-3600), "1 hour ago"},
        {now.addSecs(7200), "in 2 hours"},
        {now.addDays(-1), "yesterday"},
        {now.addDays(1), "tomorrow"},
        {now.addDays(-3), "3 days ago"},
        {now.addDays(-7), "last week"},
        {now.addDays(7), "next week"},
        {now.addDays(-14), "2 weeks ago"},
        {now.addMonths(-1), "last month"},
        {now.addYears(-1), "last year"},
        {now.addYears(2), "in 2 years"},
    };
    for (const auto &[date, expected] : cases)
        EXPECT_EQ(formatRelativeDate(date, now, RelativeUnits::Named), QString::fromLatin1(expected))
            << date.toString(Qt::ISODate).toStdString();
}

TEST(FormatRelativeDate, MonthsFollowTheCalendar)
{
    const auto at = [](int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(12, 0)); };
    // One month back from March 31 is February 28 (the last day it has).
    EXPECT_EQ(formatRelativeDate(at(2026, 2, 28), at(2026, 3, 31)), QStringLiteral("1 mo. ago"));
    // January 15 to February 14 is 30 days, one short of a calendar month, so it is counted as 30
    // / 7 = 4 weeks. The next line is one day later and exactly a month.
    EXPECT_EQ(formatRelativeDate(at(2026, 2, 14), at(2026, 1, 15)), QStringLiteral("in 4 wk."));
    EXPECT_EQ(formatRelativeDate(at(2026, 2, 15), at(2026, 1, 15)), QStringLiteral("in 1 mo."));
    // Twelve calendar months from a leap day end on February 28.
    EXPECT_EQ(formatRelativeDate(at(2029, 2, 28), at(2028, 2, 29)), QStringLiteral("in 1 yr."));
    // The twelfth month is complete only on February 28, so a day earlier eleven count.
    EXPECT_EQ(formatRelativeDate(at(2029, 2, 27), at(2028, 2, 29)), QStringLiteral("in 11 mo."));
}

TEST(FormatRelativeDate, InvalidDatesGiveNoText)
{
    const QDateTime now(QDate(2026, 6, 16), QTime(12, 0));
    // One invalid date, on either side, is enough for an empty text.
    EXPECT_TRUE(formatRelativeDate(QDateTime(), now).isEmpty());
    EXPECT_TRUE(formatRelativeDate(now, QDateTime()).isEmpty());
}

// Restores the default locale that a test changes.
class DefaultLocale : public ::testing::Test
{
protected:
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    // Default construction copies the default locale in force when the fixture is built, before
    // the test body changes it. GoogleTest builds a new fixture for each test.
    QLocale m_saved;
};

TEST_F(DefaultLocale, GroupedIntegerTreatsTheCLocaleAsEnglish)
{
    // QLocale::c() writes numbers without group separators, so the commas expected below show that
    // the function uses English in its place.
    QLocale::setDefault(QLocale::c());
    const std::pair<qint64, const char *> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {12400, "12,400"},
        {-12400, "-12,400"},
        {1234567, "1,234,567"},
        {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(formatGroupedInteger(value), QString::fromLatin1(expected)) << value;
}

TEST_F(DefaultLocale, CountsNameOneInTheSingular)
{
    QLocale::setDefault(QLocale::c());
    struct Case
    {
        qint64 count;
        CountGrouping grouping;
        const char *expected;
    };
    // Only exactly 1 takes the singular: 0 and -1 are written with "files". The grouping choice
    // affects the number alone, as the two rows for 12,400 show.
    const Case cases[] = {
        {1, CountGrouping::grouped, "1 file"},     {0, CountGrouping::grouped, "0 files"},
        {2, CountGrouping::plain, "2 files"},      {12400, CountGrouping::grouped, "12,400 files"},
        {12400, CountGrouping::plain, "12400 files"}, {-1, CountGrouping::plain, "-1 files"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatCountOf(c.count, QStringLiteral("file"), c.grouping), QString::fromLatin1(c.expected))
            << c.count;
}

TEST_F(DefaultLocale, GroupedIntegerFollowsTheUserLocale)
{
    // German groups thousands with a dot, so a real user locale must not be replaced by English.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatGroupedInteger(12400), QStringLiteral("12.400"));
}

TEST_F(DefaultLocale, SizesTakeTheLocaleDecimalSeparator)
{
    struct Case
    {
        QLocale locale;
        qint64 bytes;
        const char *expected;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale fr(QLocale::French, QLocale::France);
    // Only the decimal separator follows the locale. Unit names and "Zero KB" stay English, and
    // sizes without decimals, such as 345 KB, look the same in the locales listed.
    const Case cases[] = {
        {us, 20100000, "20.1 MB"},  {us, 3450000000, "3.45 GB"}, {us, 345000, "345 KB"},
        {de, 20100000, "20,1 MB"},  {de, 3450000000, "3,45 GB"}, {de, 1005000000, "1,01 GB"},
        {de, 0, "Zero KB"},         {de, 345000, "345 KB"},      {de, -1234567, "-1,2 MB"},
        {fr, 20100000, "20,1 MB"},  {fr, 3200000000000, "3,2 TB"}, {fr, 5000000, "5 MB"},
        {QLocale::c(), 20100000, "20.1 MB"},
    };
    for (const Case &c : cases) {
        // formatByteCount is given no locale, so the default is changed for each row; TearDown
        // puts the old one back.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(formatByteCount(c.bytes), QString::fromLatin1(c.expected)) << c.locale.name().toStdString();
    }
}

TEST_F(DefaultLocale, RelativeDatesStayEnglishInAnyLocale)
{
    // German would write 2.025, so the comma in the expected text shows that the default locale is
    // not used.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime now(QDate(2026, 6, 16), QTime(12, 0));
    EXPECT_EQ(formatRelativeDate(distantPast(), now), QStringLiteral("2,025 yr. ago"));
}

TEST(AbbreviateHome, ReplacesTheHomeFolderOnlyAsAWholeFolder)
{
    TempHome home;
    const QString h = home.path();
    // A plain prefix test would turn the sibling folder into "~g", so the home path must be
    // followed by a slash or end the string. A second occurrence later in the path is kept, as in
    // "~/copy of" followed by the full home path.
    const std::pair<QString, QString> cases[] = {
        {h, QStringLiteral("~")},
        {h + QStringLiteral("/"), QStringLiteral("~/")},
        {h + QStringLiteral("/Documents/a.txt"), QStringLiteral("~/Documents/a.txt")},
        // A sibling whose name begins with the home folder's name.
        {h + QStringLiteral("g/a.txt"), h + QStringLiteral("g/a.txt")},
        {h + QStringLiteral("g"), h + QStringLiteral("g")},
        // Only at the start: elsewhere in a path it is some other folder.
        {QStringLiteral("/mnt/backup") + h + QStringLiteral("/x"), QStringLiteral("/mnt/backup") + h + QStringLiteral("/x")},
        {h + QStringLiteral("/copy of") + h + QStringLiteral("/x"), QStringLiteral("~/copy of") + h + QStringLiteral("/x")},
        {h + QStringLiteral("/a") + h + QStringLiteral("g"), QStringLiteral("~/a") + h + QStringLiteral("g")},
        // At the end of a longer path it names some other folder.
        {QStringLiteral("/mnt") + h, QStringLiteral("/mnt") + h},
        {QStringLiteral("/usr/share"), QStringLiteral("/usr/share")},
        {QString(), QString()},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(abbreviateHome(path), expected) << path.toStdString();
}

TEST(AbbreviateHome, KeepsFoldersBesideHomeWhoseNamesBeginWithItsName)
{
    const QString home = QStringLiteral("/home/sam");
    // Home is passed in here rather than taken from the environment. Swapping the first nine
    // characters blindly would turn /home/samba/P into ~ba/P.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/home/sam"), QStringLiteral("~")},
        {QStringLiteral("/home/sam/P"), QStringLiteral("~/P")},
        {QStringLiteral("/home/samba/P"), QStringLiteral("/home/samba/P")},
        {QStringLiteral("/home/samba/P copy"), QStringLiteral("/home/samba/P copy")},
        {QStringLiteral("/home/samba"), QStringLiteral("/home/samba")},
        {QStringLiteral("/home/sa"), QStringLiteral("/home/sa")},
        {QStringLiteral("/srv/home/sam/P"), QStringLiteral("/srv/home/sam/P")},
    };
    for (const auto &[path, expected] : cases) {
        EXPECT_EQ(abbreviateHome(path, home), expected) << path.toStdString();
        // A slash at the end of home must make no difference, even for the path of home itself,
        // which has no slash to match it.
        EXPECT_EQ(abbreviateHome(path, home + QStringLiteral("/")), expected) << path.toStdString();
    }
}

TEST(AbbreviateHome, IgnoresATrailingSlashOfHome)
{
    TempHome home;
    // Set after TempHome has made its folder: the same path, now with a slash at the end.
    qputenv("HOME", QFile::encodeName(home.path() + QStringLiteral("/")));
    EXPECT_EQ(abbreviateHome(home.path() + QStringLiteral("/Music")), QStringLiteral("~/Music"));
    EXPECT_EQ(abbreviateHome(home.path()), QStringLiteral("~"));
}

TEST(AbbreviateHome, LeavesPathsAloneWithoutAUsableHome)
{
    TempHome home;
    // Every absolute path begins with both of these values, so treating either as a home folder
    // would shorten /home/me/x to a path under "~" and could make "/" itself into "~".
    for (const QByteArray &value : {QByteArray(), QByteArray("/")}) {
        qputenv("HOME", value);
        EXPECT_EQ(abbreviateHome(QStringLiteral("/home/me/x")), QStringLiteral("/home/me/x")) << value.constData();
        EXPECT_EQ(abbreviateHome(QStringLiteral("/")), QStringLiteral("/")) << value.constData();
    }
}

TEST(FormatDetailDate, WritesAbbreviatedDateAndShortTimeOfTheLocale)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Midnight and noon test the 12-hour clock: 0:07 is 12:07 AM and 12:00 is PM. Seconds are cut,
    // so 23:59:59 stays 11:59 PM and does not move to the next day. English joins date and time
    // with "at", German with a comma. Year 1 is not padded with zeros.
    const std::tuple<QLocale, QDateTime, const char *> cases[] = {
        {us, QDateTime(QDate(2026, 12, 16), QTime(11, 54)), "Dec 16, 2026 at 11:54 AM"},
        {us, QDateTime(QDate(2026, 1, 5), QTime(0, 7)), "Jan 5, 2026 at 12:07 AM"},
        {us, QDateTime(QDate(2026, 7, 4), QTime(12, 0)), "Jul 4, 2026 at 12:00 PM"},
        {us, QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)), "May 31, 2026 at 11:59 PM"},
        {us, QDateTime(QDate(1, 1, 1), QTime(9, 0)), "Jan 1, 1 at 9:00 AM"},
        {gb, QDateTime(QDate(2026, 12, 16), QTime(11, 54)), "16 Dec 2026 at 11:54"},
        {gb, QDateTime(QDate(2026, 1, 5), QTime(0, 7)), "5 Jan 2026 at 00:07"},
        {gb, QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)), "31 May 2026 at 23:59"},
        {de, QDateTime(QDate(2026, 12, 16), QTime(11, 54)), "16. Dez. 2026, 11:54"},
        {de, QDateTime(QDate(2026, 3, 1), QTime(0, 7)), "1. März 2026, 00:07"},
    };
    for (const auto &[locale, date, expected] : cases)
        EXPECT_EQ(formatDetailDate(date, locale), QString::fromUtf8(expected)) << expected;
    // A date given in UTC is shown in local time.
    const QDateTime local(QDate(2026, 12, 16), QTime(11, 54));
    EXPECT_EQ(formatDetailDate(local.toUTC(), us), QStringLiteral("Dec 16, 2026 at 11:54 AM"));
    EXPECT_TRUE(formatDetailDate(QDateTime(), us).isEmpty());
    // Date axes write day and month alone.
    EXPECT_EQ(monthDayFormat(us), QStringLiteral("MMM d"));
    EXPECT_EQ(monthDayFormat(gb), QStringLiteral("d MMM"));
    EXPECT_EQ(monthDayFormat(de), QStringLiteral("d. MMM"));
}

// The locale comes from the environment as the C library reads it: LC_ALL
// over LC_TIME over LANG; the C locale and unknown ones write US English.
TEST(FormatDetailDate, FollowsTheTimeLocaleOfTheEnvironment)
{
    const TimeLocale pinned("");
    const QDateTime date(QDate(2026, 12, 16), QTime(11, 54));
    // The columns are LC_ALL, LC_TIME and LANG, then the text. In the fifth row LC_TIME asks for
    // British English and beats a German LANG; in the sixth LC_ALL beats both. What follows
    // language and country, whether .UTF-8 or @euro, must not stop the match.
    const std::tuple<const char *, const char *, const char *, const char *> cases[] = {
        {"", "", "", "Dec 16, 2026 at 11:54 AM"},
        {"", "", "C.UTF-8", "Dec 16, 2026 at 11:54 AM"},
        {"", "", "POSIX", "Dec 16, 2026 at 11:54 AM"},
        {"", "", "de_DE.UTF-8", "16. Dez. 2026, 11:54"},
        {"", "en_GB.UTF-8", "de_DE.UTF-8", "16 Dec 2026 at 11:54"},
        {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "Dec 16, 2026 at 11:54 AM"},
        {"", "de_DE@euro", "en_US.UTF-8", "16. Dez. 2026, 11:54"},
        {"", "", "xx_YY.UTF-8", "Dec 16, 2026 at 11:54 AM"},
    };
    for (const auto &[all, time, lang, expected] : cases) {
        // The variables change before every call, so a locale remembered from the first row, which
        // gives US English, would fail at the German one.
        TimeLocale::set(all, time, lang);
        EXPECT_EQ(formatDetailDate(date), QString::fromUtf8(expected)) << all << " " << time << " " << lang;
    }
}

} // namespace
