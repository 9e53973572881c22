/*
 * Checks the conversions between UTC dates, seconds held as a double and counted from 1 January
 * 2001, and file times given as seconds and nanoseconds from 1970. Dates are compared exactly,
 * since a date in whole milliseconds must survive the way through the double unchanged. Numbers
 * beyond the range of a date must give an invalid date.
 */
#include "Vantrello/platform/DateCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

TEST(DateCoding, CountsSecondsFromTheReferenceDate)
{
    EXPECT_EQ(referenceSeconds(utc(2001, 1, 1)), 0.0);
    // 1970 to 2001 is 31 years with 8 leap days, 11323 days of 86400 seconds each.
    EXPECT_EQ(referenceSeconds(utc(1970, 1, 1)), -978307200.0);
    EXPECT_EQ(referenceSeconds(utc(2001, 1, 1, 0, 1, 0, 500)), 60.5);
    // The same instant written in another zone counts the same.
    EXPECT_EQ(referenceSeconds(utc(2001, 1, 1).toOffsetFromUtc(3600)), 0.0);
    EXPECT_EQ(distantPast(), utc(1, 1, 1));
    // 2000 years with 485 leap days make 730485 days, times 86400.
    EXPECT_EQ(referenceSeconds(distantPast()), -63113904000.0);
}

TEST(DateCoding, MillisecondDatesSurviveTheRoundTrip)
{
    // Fractions such as .123 have no exact double, so the way back must round. Even in the year
    // 9999 neighbouring doubles lie about 0.00003 seconds apart, far less than a millisecond.
    const QDateTime dates[] = {
        distantPast(),
        utc(1, 1, 1, 0, 0, 0, 1),
        utc(1600, 2, 29, 12, 0, 0, 500),
        utc(1969, 12, 31, 23, 59, 59, 1),
        utc(1970, 1, 1),
        utc(2000, 12, 31, 23, 59, 59, 999),
        utc(2001, 1, 1),
        utc(2001, 1, 1, 0, 0, 0, 1),
        utc(2026, 12, 16, 11, 54, 3, 123),
        utc(2038, 1, 19, 3, 14, 8, 7),
        utc(9999, 12, 31, 23, 59, 59, 999),
    };
    for (const QDateTime &date : dates) {
        const QDateTime back = dateFromReferenceSeconds(referenceSeconds(date));
        EXPECT_EQ(back, date) << date.toString(Qt::ISODateWithMs).toStdString();
        // Equality of QDateTime compares instants, so a result in another zone would pass the line
        // above; the zone needs its own check.
        EXPECT_EQ(back.timeSpec(), Qt::UTC);
        EXPECT_EQ(back.time().msec(), date.time().msec());
    }
}

TEST(DateCoding, RoundsStoredSecondsToTheMillisecond)
{
    const QDateTime reference = utc(2001, 1, 1);
    // Rounding goes to the nearest millisecond on both sides of zero. Cutting off would turn
    // 0.0006 into 0, and rounding down would turn -0.0004 into -1 ms.
    EXPECT_EQ(dateFromReferenceSeconds(0.0004), reference);
    EXPECT_EQ(dateFromReferenceSeconds(0.0006), reference.addMSecs(1));
    EXPECT_EQ(dateFromReferenceSeconds(-0.0004), reference);
    EXPECT_EQ(dateFromReferenceSeconds(-0.0006), reference.addMSecs(-1));
    EXPECT_EQ(dateFromReferenceSeconds(812345678.9), utc(2026, 9, 29, 3, 34, 38, 900));
}

TEST(DateCoding, RejectsSecondsNoDateCanHold)
{
    // 1e16 is the subtle one: it fits a 64-bit integer as seconds, but as milliseconds it is 1e19,
    // above the limit of about 9.2e18.
    const double values[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        1e300,
        -1e300,
        1e16,
    };
    for (double value : values)
        EXPECT_FALSE(dateFromReferenceSeconds(value).isValid()) << value;
}

TEST(DateCoding, TruncatesFileTimesToTheMillisecond)
{
    struct Case
    {
        qint64 seconds;
        qint64 nanoseconds;
        QDateTime expected;
    };
    // Digits below the millisecond are dropped, never rounded: 999'999'999 ns gives 999 ms and
    // does not carry into the next second, and 999'999 ns gives 0 ms.
    const Case cases[] = {
        {0, 0, utc(1970, 1, 1)},
        {0, 1'500'000, utc(1970, 1, 1, 0, 0, 0, 1)},
        {1, 999'999'999, utc(1970, 1, 1, 0, 0, 1, 999)},
        // Before 1970 the nanoseconds still count forwards from the second.
        {-1, 500'000'000, utc(1969, 12, 31, 23, 59, 59, 500)},
        {-1, 999'999, utc(1969, 12, 31, 23, 59, 59, 0)},
        {1'797'422'043, 123'456'789, utc(2026, 12, 16, 11, 54, 3, 123)},
    };
    for (const Case &c : cases) {
        const QDateTime date = dateFromTimespec(c.seconds, c.nanoseconds);
        EXPECT_EQ(date, c.expected) << c.seconds << "." << c.nanoseconds;
        EXPECT_EQ(date.timeSpec(), Qt::UTC);
        // What a cache stores and reads back compares equal to a new reading.
        EXPECT_EQ(dateFromReferenceSeconds(referenceSeconds(date)), date);
    }
    // These seconds times 1000 do not fit into 64 bits; the result must be invalid, not a wrapped
    // date.
    EXPECT_FALSE(dateFromTimespec(std::numeric_limits<qint64>::max(), 0).isValid());
    EXPECT_FALSE(dateFromTimespec(std::numeric_limits<qint64>::min(), 0).isValid());
}

} // namespace
