// Relative dates around a clock change: a wall-clock time that the change
// skips is moved forward by the gap, as the desktop calendar does, so
// "last week" still starts seven days back instead of matching everything.

#include "Vantrello/library/FileItem.h"
#include "Vantrello/search/SearchCalendar.h"
#include "Vantrello/search/SearchFilter.h"

#include <gtest/gtest.h>

#include "support/ItemNames.h"

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

struct GapCase
{
    const char *zone;
    QDateTime now;      // a moment seven days after a skipped wall-clock time
    QDateTime weekBack; // that wall-clock time moved forward by the gap
};

const GapCase gapCases[] = {
    // 2025-03-16 02:30 EDT; on 9 March clocks went from 02:00 to 03:00, so
    // 02:30 is read as 03:30 EDT.
    {"America/New_York", utc(2025, 3, 16, 6, 30), utc(2025, 3, 9, 7, 30)},
    // 2020-10-04 03:30 +14; on 27 September clocks went from 03:00 to 04:00.
    {"Pacific/Apia", utc(2020, 10, 3, 13, 30), utc(2020, 9, 26, 14, 30)},
    // 2012-01-06 12:00 +14; 30 December 2011 was skipped whole (−10 to +14):
    // its noon is read with the old offset, which is noon of 31 December.
    {"Pacific/Apia", utc(2012, 1, 5, 22, 0), utc(2011, 12, 30, 22, 0)},
};

TEST(SearchCalendar, aSkippedWallClockTimeMovesForwardByTheGap)
{
    for (const GapCase &c : gapCases) {
        const SearchCalendar calendar(QTimeZone(c.zone), Qt::Sunday);
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(calendar.adding(c.now, SearchCalendar::Unit::day, -7), c.weekBack);
        EXPECT_EQ(calendar.adding(c.now, SearchCalendar::Unit::week, -1), c.weekBack);
    }
    // Santiago moved from 00:00 to 01:00 on 8 September 2024: that day starts at 01:00 (−03).
    const SearchCalendar santiago(QTimeZone("America/Santiago"), Qt::Monday);
    EXPECT_EQ(santiago.startOfDay(utc(2024, 9, 8, 15)), utc(2024, 9, 8, 4));
    EXPECT_EQ(santiago.adding(utc(2024, 9, 7, 4, 30), SearchCalendar::Unit::day, 1), utc(2024, 9, 8, 4, 30));
    // A month back onto a skipped time moves forward the same way.
    const SearchCalendar newYork(QTimeZone("America/New_York"), Qt::Sunday);
    EXPECT_EQ(newYork.adding(utc(2025, 4, 9, 6, 30), SearchCalendar::Unit::month, -1), utc(2025, 3, 9, 7, 30));
}

TEST(SearchCalendar, relativeQueriesAroundASpringForwardDay)
{
    for (const GapCase &c : gapCases) {
        const SearchCalendar calendar(QTimeZone(c.zone), Qt::Sunday);
        SCOPED_TRACE(c.zone);
        for (const char *query : {"last week", "past 7 days", "past 1 week"}) {
            const QList<SearchFilter> filters = SearchFilter::parse(QString::fromUtf8(query), c.now, calendar);
            ASSERT_EQ(filters.size(), 1) << query;
            EXPECT_EQ(filters[0].from(), c.weekBack) << query;
            EXPECT_FALSE(filters[0].to()) << query;
        }
        for (const char *query : {"older than 7 days", "older than 1 week"}) {
            const QList<SearchFilter> filters = SearchFilter::parse(QString::fromUtf8(query), c.now, calendar);
            ASSERT_EQ(filters.size(), 1) << query;
            EXPECT_FALSE(filters[0].from()) << query;
            EXPECT_EQ(filters[0].to(), c.weekBack) << query;
        }

        // What the user sees: a file changed just before the week began is
        // old, one changed just after is recent.
        const auto file = [](const QString &name, const QDateTime &modified) {
            FileItem::Fields fields;
            fields.path = QStringLiteral("/home/me/") + name;
            fields.name = name;
            fields.ext = QStringLiteral("txt");
            fields.category = FileCategory::documents;
            fields.created = modified;
            fields.modified = modified;
            return FileItem(fields);
        };
        const FileItem before = file(QStringLiteral("before.txt"), c.weekBack.addSecs(-60));
        const FileItem after = file(QStringLiteral("after.txt"), c.weekBack.addSecs(60));
        const QList<FileItem> files{before, after};
        const auto found = [&](const char *query) {
            return SearchFilter::apply(SearchFilter::parse(QString::fromUtf8(query), c.now, calendar), files, {}, {});
        };
        EXPECT_EQ(namesOf(found("last week")), QStringList{QStringLiteral("after.txt")});
        EXPECT_EQ(namesOf(found("past 7 days")), QStringList{QStringLiteral("after.txt")});
        EXPECT_EQ(namesOf(found("older than 7 days")), QStringList{QStringLiteral("before.txt")});
    }
}

} // namespace
