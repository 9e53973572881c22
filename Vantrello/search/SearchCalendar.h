#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <optional>

// The calendar that relative dates of a search are reckoned in: Gregorian, in
// a time zone, with weeks starting on a given weekday. A value; thread-safe.
//
// Every computation gives nothing when its result falls outside the years
// that the calendar handles (±1,000,000 around the common era) or when an
// amount overflows; nothing here has undefined behaviour for any input.
class SearchCalendar
{
public:
    enum class Unit : quint8 { hour, day, week, month, year };

    SearchCalendar(const QTimeZone &timeZone, Qt::DayOfWeek firstDayOfWeek);

    // The system time zone and the system locale's first day of the week.
    static SearchCalendar current();

    const QTimeZone &timeZone() const { return m_timeZone; }
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDayOfWeek; }

    // `date` plus `amount` units (negative goes back). Hours are elapsed time;
    // days and weeks keep the wall-clock time; months and years keep the day
    // of the month where it exists, else take the month's last day.
    std::optional<QDateTime> adding(const QDateTime &date, Unit unit, qint64 amount) const;

    std::optional<QDateTime> startOfDay(const QDateTime &date) const;
    std::optional<QDateTime> startOfWeek(const QDateTime &date) const;
    std::optional<QDateTime> startOfMonth(const QDateTime &date) const;
    std::optional<QDateTime> startOfYear(const QDateTime &date) const;
    // 00:00 on the first of `month` (1–12) of `year` (astronomical: 0 is 1 BC).
    std::optional<QDateTime> startOfMonth(qint64 year, int month) const;

    // The local calendar date of `date`; invalid for an invalid date.
    QDate localDate(const QDateTime &date) const;

private:
    // The moment of a local date and wall-clock time; a time that a clock
    // change skips is moved forward by the length of the gap.
    std::optional<QDateTime> atLocal(const QDate &day, const QTime &time) const;
    // The moment of a skipped wall-clock time (given as UTC fields).
    std::optional<QDateTime> acrossGap(const QDateTime &wallClock) const;

    QTimeZone m_timeZone;
    Qt::DayOfWeek m_firstDayOfWeek;
};
