/*
 * Checks how a typed search query becomes an ordered list of SearchFilter values.
 * SearchFilter::parse is given the current moment and a calendar as arguments, so relative dates
 * such as "yesterday" have one exact answer. Most examples sit in a table whose rows run as
 * separate tests and compare the complete list, order included. The tests after it change the
 * calendar, call the number and source-name helpers directly, pin the sizes of the word tables,
 * and feed in non-Latin and malformed text.
 */
#include "Vantrello/search/QueryParser.h"
#include "Vantrello/search/SearchFilter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>

namespace {

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

const SearchCalendar mondayUtc(QTimeZone::utc(), Qt::Monday);

using F = SearchFilter;

// The range includes from and excludes to, as describe() writes it, and an absent bound leaves
// that end open. "Yesterday" on 10 May thus runs from 9 May to 10 May, both at midnight.
F range(const std::optional<QDateTime> &from, const std::optional<QDateTime> &to, const char *label)
{
    return F::dateRangeFilter(from, to, QString::fromUtf8(label));
}

std::string describe(const QList<SearchFilter> &filters)
{
    QStringList parts;
    for (const SearchFilter &filter : filters) {
        QString part = filter.label();
        // Two date ranges can share a label and differ in their bounds, so the bounds are printed
        // too; a dash stands for an open end.
        if (filter.kind() == SearchFilter::Kind::dateRange)
            part += QStringLiteral(" [%1, %2)").arg(filter.from() ? filter.from()->toString(Qt::ISODate) : "-",
                                                    filter.to() ? filter.to()->toString(Qt::ISODate) : "-");
        parts.append(part);
    }
    return parts.join(QStringLiteral(" | ")).toStdString();
}

struct ParseCase
{
    const char *query;
    QDateTime now;
    // In the order the parser's rules produce, not the order of the query: "pdfs from last week
    // over 5 MB" yields size, date, then extension.
    QList<SearchFilter> expected;
};

class QueryParserTable : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(QueryParserTable, yieldsFiltersInRuleOrder)
{
    const ParseCase &c = GetParam();
    const QList<SearchFilter> filters = SearchFilter::parse(QString::fromUtf8(c.query), c.now, mondayUtc);
    EXPECT_EQ(filters, c.expected) << c.query << "\n got:      " << describe(filters)
                                   << "\n expected: " << describe(c.expected);
}

// Names each case by its position and the letters of its query, so that a
// failing case can be found and run on its own.
std::string caseName(const ::testing::TestParamInfo<ParseCase> &info)
{
    // GoogleTest requires unique names of letters, digits and underscores. The index makes them
    // unique, since two queries can reduce to the same letters: row 5, "over 5", becomes
    // "5_over_5".
    std::string name = std::to_string(info.index) + "_";
    // The cast is needed because std::isalnum is undefined for negative values, which the bytes of
    // non-ASCII text can be where char is signed.
    for (const char *c = info.param.query; *c && name.size() < 40; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The time of day matters: rolling spans keep it, calendar ranges start at midnight. "Past 3 days"
// starts on 7 May at 15:30, "today" on 10 May at 00:00.
const QDateTime may10 = utc(2025, 5, 10, 15, 30);
// A month name means its latest occurrence that has begun. In mid-February "february" is 2025,
// while "march" and "may" still lie ahead and mean 2024.
const QDateTime feb15 = utc(2025, 2, 15, 9, 0);
// Either spelling searches for both extensions, while the label keeps the one that was typed.
const QSet<QString> jpegs{QStringLiteral("jpg"), QStringLiteral("jpeg")};

// Units are decimal, so 5 MB is 5,000,000 bytes, and a number without a unit is no size: "over 5"
// stays two text words. Sizes too large stop at the highest qint64. Category words with the same
// meaning merge into one filter, but repeated text or size words do not. Months are clipped to the
// calendar, so one month before 31 March is 28 February. A span count too large for 64 bits counts
// as 1: the 20-digit number of days starts the range one day back.
INSTANTIATE_TEST_SUITE_P(
    Examples, QueryParserTable,
    ::testing::Values(
        ParseCase{"", may10, {}}, ParseCase{"    ", may10, {}}, ParseCase{"show me all files", may10, {}},
        ParseCase{"pdfs from last week over 5 MB",
                  may10,
                  {F::minSizeFilter(5'000'000), range(utc(2025, 5, 3, 15, 30), std::nullopt, "Past 7 days"),
                   F::extensionsFilter({QStringLiteral("pdf")}, QStringLiteral("PDF"))}},
        ParseCase{"\"Annual Report\" 2023",
                  may10,
                  {F::textFilter(QStringLiteral("annual report")), range(utc(2023, 1, 1), utc(2024, 1, 1), "In 2023")}},
        ParseCase{"over 5", may10, {F::textFilter(QStringLiteral("over")), F::textFilter(QStringLiteral("5"))}},
        ParseCase{"over 5mb", may10, {F::minSizeFilter(5'000'000)}},
        ParseCase{">5mb", may10, {F::minSizeFilter(5'000'000)}},
        ParseCase{"more than 5 megs", may10, {F::minSizeFilter(5'000'000)}},
        ParseCase{"under 500 k", may10, {F::maxSizeFilter(500'000)}},
        ParseCase{"over 1.5 gb", may10, {F::minSizeFilter(1'500'000'000)}},
        ParseCase{"over 0.5 b", may10, {F::minSizeFilter(0)}},
        ParseCase{"over 99999999999 tb", may10, {F::minSizeFilter(std::numeric_limits<qint64>::max())}},
        ParseCase{"at most 2 gigs small", may10, {F::maxSizeFilter(2'000'000'000), F::maxSizeFilter(1'000'000)}},
        ParseCase{"big large files", may10, {F::minSizeFilter(100'000'000), F::minSizeFilter(100'000'000)}},
        ParseCase{"images pictures photos", may10, {F::categoryFilter(FileCategory::images)}},
        ParseCase{"invoice invoice",
                  may10,
                  {F::textFilter(QStringLiteral("invoice")), F::textFilter(QStringLiteral("invoice"))}},
        ParseCase{"jpg", may10, {F::extensionsFilter(jpegs, QStringLiteral("JPG"))}},
        ParseCase{"jpegs", may10, {F::extensionsFilter(jpegs, QStringLiteral("JPEG"))}},
        ParseCase{"jpg jpeg",
                  may10,
                  {F::extensionsFilter(jpegs, QStringLiteral("JPG")), F::extensionsFilter(jpegs, QStringLiteral("JPEG"))}},
        ParseCase{"installers",
                  may10,
                  {F::extensionsFilter({QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
                                        QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("appimage"),
                                        QStringLiteral("flatpakref"), QStringLiteral("flatpak"),
                                        QStringLiteral("snap"), QStringLiteral("run")},
                                       QStringLiteral("Installers"))}},
        ParseCase{"dmg", may10, {F::extensionsFilter({QStringLiteral("dmg")}, QStringLiteral("DMG"))}},
        ParseCase{"docs doc zip", may10,
                  {F::categoryFilter(FileCategory::documents),
                   F::extensionsFilter({QStringLiteral("zip")}, QStringLiteral("ZIP"))}},
        ParseCase{"from dropbox.com", may10, {F::sourceFilter(QStringLiteral("dropbox"))}},
        ParseCase{"via linear.io", may10, {F::sourceFilter(QStringLiteral("linear"))}},
        ParseCase{"via tool.io.com", may10, {F::sourceFilter(QStringLiteral("tool"))}},
        ParseCase{"in my downloads folder", may10, {F::folderFilter(QStringLiteral("downloads"))}},
        ParseCase{"downloads", may10, {F::textFilter(QStringLiteral("downloads"))}},
        ParseCase{"screenshots in downloads", may10,
                  {F::folderFilter(QStringLiteral("downloads")), F::screenshotFilter()}},
        ParseCase{"yesterday", may10, {range(utc(2025, 5, 9), utc(2025, 5, 10), "Yesterday")}},
        ParseCase{"today", may10, {range(utc(2025, 5, 10), std::nullopt, "Today")}},
        ParseCase{"last year", may10, {range(utc(2024, 1, 1), utc(2025, 1, 1), "Last year")}},
        ParseCase{"last month", may10, {range(utc(2025, 4, 10, 15, 30), std::nullopt, "Past 30 days")}},
        ParseCase{"this month", may10, {range(utc(2025, 5, 1), std::nullopt, "This month")}},
        ParseCase{"this year", may10, {range(utc(2025, 1, 1), std::nullopt, "This year")}},
        ParseCase{"newest", may10, {range(utc(2025, 5, 3, 15, 30), std::nullopt, "Past 7 days")}},
        ParseCase{"march", feb15, {range(utc(2024, 3, 1), utc(2024, 4, 1), "March 2024")}},
        ParseCase{"february", feb15, {range(utc(2025, 2, 1), utc(2025, 3, 1), "February 2025")}},
        ParseCase{"may", feb15, {range(utc(2024, 5, 1), utc(2024, 6, 1), "May 2024")}},
        ParseCase{"from 2023", may10, {range(utc(2023, 1, 1), utc(2024, 1, 1), "In 2023")}},
        ParseCase{"from the past 3 days", may10, {range(utc(2025, 5, 7, 15, 30), std::nullopt, "Past 3 days")}},
        ParseCase{"within the last 2 hours", may10, {range(utc(2025, 5, 10, 13, 30), std::nullopt, "Past 2 hours")}},
        ParseCase{"past 1 month", utc(2025, 3, 31, 8), {range(utc(2025, 2, 28, 8), std::nullopt, "Past 1 month")}},
        ParseCase{"older than 2 weeks", may10, {range(std::nullopt, utc(2025, 4, 26, 15, 30), "Older than 2 weeks")}},
        ParseCase{"old", may10, {range(std::nullopt, utc(2024, 11, 10, 15, 30), "Older than 6 months")}},
        ParseCase{"past 99999999999999999999 days",
                  may10,
                  {range(utc(2025, 5, 9, 15, 30), std::nullopt, "Past 99999999999999999999 days")}},
        // Counts that fit but lie beyond the calendar: the date is now itself.
        ParseCase{"older than 9000000000000000000 years", may10,
                  {range(std::nullopt, may10, "Older than 9000000000000000000 years")}},
        // Digits of other scripts are digits to the patterns but not numbers.
        ParseCase{"over \u0665 mb", may10, {F::minSizeFilter(0)}},
        ParseCase{"past \u0663 days", may10, {range(utc(2025, 5, 9, 15, 30), std::nullopt, "Past \u0663 days")}},
        ParseCase{"19\u0662\u0663", may10, {}},
        // Punctuation goes, other white space stays inside a word.
        ParseCase{".pdf, \u201Cnotes\u201D", may10,
                  {F::extensionsFilter({QStringLiteral("pdf")}, QStringLiteral("PDF")),
                   F::textFilter(QStringLiteral("notes"))}},
        ParseCase{"pdf\tfiles", may10, {F::textFilter(QStringLiteral("pdf\tfiles"))}},
        ParseCase{"\"  \t \"", may10, {F::textFilter(QString())}},
        ParseCase{"\"abc", may10, {F::textFilter(QStringLiteral("abc"))}},
        ParseCase{"s ss", may10, {F::textFilter(QStringLiteral("s")), F::textFilter(QStringLiteral("ss"))}},
        ParseCase{"\u0130STANBUL", may10, {F::textFilter(QStringLiteral("i\u0307stanbul"))}}),
    caseName);

TEST(QueryParser, weeksStartOnTheCalendarsFirstWeekday)
{
    // 14 May 2025 is a Wednesday; going back to the first weekday gives Monday the 12th or Sunday
    // the 11th.
    const QDateTime wednesday = utc(2025, 5, 14, 10);
    const QList<SearchFilter> monday = SearchFilter::parse(QStringLiteral("this week"), wednesday, mondayUtc);
    const QList<SearchFilter> sunday = SearchFilter::parse(
        QStringLiteral("this week"), wednesday, SearchCalendar(QTimeZone::utc(), Qt::Sunday));
    EXPECT_EQ(monday, QList<SearchFilter>{range(utc(2025, 5, 12), std::nullopt, "This week")});
    EXPECT_EQ(sunday, QList<SearchFilter>{range(utc(2025, 5, 11), std::nullopt, "This week")});
}

TEST(QueryParser, datesFollowTheCalendarsTimeZone)
{
    // 23:30 UTC on 9 May is already 10 May in Berlin.
    const SearchCalendar berlin(QTimeZone("Europe/Berlin"), Qt::Monday);
    const QList<SearchFilter> filters = SearchFilter::parse(QStringLiteral("today"), utc(2025, 5, 9, 23, 30), berlin);
    ASSERT_EQ(filters.size(), 1);
    // Midnight on 10 May in Berlin, two hours ahead of UTC in summer. QDateTime compares moments,
    // so the time zones of the two sides may differ.
    EXPECT_EQ(*filters[0].from(), utc(2025, 5, 9, 22));
    // Days keep the wall-clock time across the change to summer time.
    const QList<SearchFilter> week = SearchFilter::parse(QStringLiteral("past 7 days"), utc(2025, 4, 2, 10), berlin);
    // 10:00 UTC on 2 April is 12:00 in Berlin. Seven days earlier 12:00 is still winter time, one
    // hour ahead of UTC, hence 11:00 UTC; subtracting 168 hours would give 10:00.
    EXPECT_EQ(*week[0].from(), utc(2025, 3, 26, 11));
}

TEST(QueryParser, sizeAndSpanNumbers)
{
    EXPECT_EQ(QueryParser::byteCount(u"1.5", u"gb"), 1'500'000'000);
    EXPECT_EQ(QueryParser::byteCount(u"9.3", u"gigs"), 9'300'000'000);
    EXPECT_EQ(QueryParser::byteCount(u"9223372036854775807", u"b"), std::numeric_limits<qint64>::max());
    // 400 digits exceed even the range of a double, and the result still stops at the highest
    // qint64 instead of wrapping.
    EXPECT_EQ(QueryParser::byteCount(QString(400, u'9'), u"kb"), std::numeric_limits<qint64>::max());
    // The opposite end: a value far below one byte, even after scaling to terabytes, gives 0.
    EXPECT_EQ(QueryParser::byteCount(QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1"), u"tb"), 0);
    EXPECT_EQ(QueryParser::byteCount(u"\u0665", u"mb"), 0);
    EXPECT_EQ(QueryParser::spanCount(u"007"), 7);
    // One more than the highest qint64, so there is no count; parse then falls back to 1, as the
    // table's 20-digit row shows.
    EXPECT_EQ(QueryParser::spanCount(u"9223372036854775808"), std::nullopt);
    EXPECT_EQ(QueryParser::sourceName(QStringLiteral("notion.so")), QStringLiteral("notion"));
    // The results fit a single pass that takes off ".com" before ".io": "x.io.com" loses both, but
    // in "x.com.io" the ".com" is not at the end when it is looked for, and stays.
    EXPECT_EQ(QueryParser::sourceName(QStringLiteral("x.io.com")), QStringLiteral("x"));
    EXPECT_EQ(QueryParser::sourceName(QStringLiteral("x.com.io")), QStringLiteral("x.com"));
}

// Pinned sizes make a lost or added entry show up; a deliberate change to a table has to change
// its number here too.
TEST(QueryParser, tablesHoldTheirWords)
{
    EXPECT_EQ(SearchFilter::keywordKinds().size(), 34);
    EXPECT_EQ(SearchFilter::knownExtensions().size(), 46);
    EXPECT_EQ(SearchFilter::stopWords().size(), 44);
    EXPECT_EQ(SearchFilter::monthNames().size(), 12);
}

TEST(QueryParser, lowerCasesWithTheFullUnicodeRules)
{
    // The form of a sigma depends on the letters around it, so a query cannot be lower-cased one
    // letter at a time. The expected labels include the curly quotes that a text filter's label
    // puts round its text.
    const struct
    {
        const char *query;
        const char *label;
    } cases[] = {
        {"ΟΔΟΣ", "“οδος”"},                 // a sigma that ends the word is final
        {"ΣΟΦΟΣ ΟΔΟΣ", "“σοφος”"},          // one inside it is not
        {"\"ΟΔΟΣ ΣΟΦΟΣ\"", "“οδος σοφος”"}, // in a quoted phrase too
        {"İstanbul", "“i̇stanbul”"},        // the same in every locale (no Turkish dotless i)
        {"STRASSE", "“strasse”"},
    };
    for (const auto &c : cases) {
        const QList<SearchFilter> filters = SearchFilter::parse(QString::fromUtf8(c.query), may10, mondayUtc);
        ASSERT_FALSE(filters.isEmpty()) << c.query;
        EXPECT_EQ(filters.first().label(), QString::fromUtf8(c.label)) << c.query;
    }
}

TEST(QueryParser, hostileQueriesReturnNormally)
{
    // One valid surrogate pair, then a lone low and a lone high surrogate, which stand for no
    // character.
    const QString surrogates = QString(QChar(0xD800)) + QChar(0xDC00).unicode() + QChar(0xDFFF) + QChar(0xD83D);
    for (const QString &query :
         {surrogates, QString(5000, u'"'), QStringLiteral("over ") + QString(10000, u'9') + QStringLiteral(" tb"),
          QStringLiteral("past ") + QString(3000, u'9') + QStringLiteral(" years"),
          QString(2000, u'.') + QStringLiteral(" from ") + QString(2000, u'-'), QStringLiteral("\u0301s \u200Ds")}) {
        const QList<SearchFilter> filters = SearchFilter::parse(query, may10, mondayUtc);
        // The content of the filters does not matter here: the test is that parse returns at all
        // and that each filter it gives still has a symbol.
        for (const SearchFilter &filter : filters)
            EXPECT_FALSE(filter.symbol().isEmpty());
    }
    // An invalid moment makes every relative date an open end, never a crash.
    EXPECT_EQ(SearchFilter::parse(QStringLiteral("today old"), QDateTime(), mondayUtc),
              (QList<SearchFilter>{range(std::nullopt, std::nullopt, "Today"),
                                   range(std::nullopt, std::nullopt, "Older than 6 months")}));
}

} // namespace
