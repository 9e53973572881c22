#include "Vantrello/cleanup/WeeklyReminder.h"

#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Notifications.h"

#include <algorithm>

namespace {

constexpr qint64 kTidyLimitBytes = 50'000'000;
constexpr qint64 kSecondsPerDay = 86'400;

// The timer runs on the monotonic clock, which stands still while the
// computer sleeps and ignores changes of the wall clock and time zone; the
// wall clock is looked at again at least this often, so a reminder that came
// due meanwhile is shown within a minute.
constexpr qint64 kLongestWaitMs = 60'000;

// Weekdays count from Sunday = 1; Qt's from Monday = 1 to Sunday = 7.
int qtDayOfWeek(qint64 weekday)
{
    return weekday == 1 ? 7 : int(weekday - 1);
}

// The first moment at which the wall clock of `zone` reads `time` on `date`.
QDateTime firstMomentAt(const QDate &date, const QTime &time, const QTimeZone &zone)
{
    // The reading taken as if it were UTC; the zone's offsets a day before and
    // after bracket any clock change on that day.
    const QDateTime reading(date, time, Qt::UTC);
    const int offsetBefore = zone.offsetFromUtc(reading.addSecs(-kSecondsPerDay));
    const int offsetAfter = zone.offsetFromUtc(reading.addSecs(kSecondsPerDay));
    const QDateTime early = reading.addSecs(-offsetBefore);
    if (zone.offsetFromUtc(early) == offsetBefore)
        return early;
    const QDateTime late = reading.addSecs(-offsetAfter);
    if (zone.offsetFromUtc(late) == offsetAfter)
        return late;
    // The reading falls in the hour the clocks skip: `early` is the moment
    // they jump, the first time of that day after it.
    return early;
}

} // namespace

qint64 weeklyReminderWeekday(const Defaults &defaults)
{
    return defaults.integerValue(QStringLiteral("reminderWeekday"), 1);
}

qint64 weeklyReminderHour(const Defaults &defaults)
{
    return defaults.integerValue(QStringLiteral("reminderHour"), 10);
}

QString weeklyReminderBody(qint64 reclaimableBytes)
{
    if (reclaimableBytes <= kTidyLimitBytes)
        return QStringLiteral("Your computer is looking tidy. Click to see this week's suggestions.");
    return QStringLiteral("Vantrello found ") + formatByteCount(reclaimableBytes)
        + QStringLiteral(" you could free \u2014 old installers, screenshots and more. Click to review.");
}

std::optional<QDateTime> nextWeeklyFireDate(const QDateTime &after, qint64 weekday, qint64 hour,
                                            const QTimeZone &zone)
{
    if (weekday < 1 || weekday > 7 || hour < 0 || hour > 23 || !after.isValid())
        return std::nullopt;
    const QDate today = after.toTimeZone(zone).date();
    // Today's occurrence may have passed already: the same weekday a week on
    // is the last candidate.
    for (int days = 0; days <= 7; ++days) {
        const QDate date = today.addDays(days);
        if (date.dayOfWeek() != qtDayOfWeek(weekday))
            continue;
        const QDateTime moment = firstMomentAt(date, QTime(int(hour), 0), zone);
        if (moment > after)
            return moment.toUTC();
    }
    return std::nullopt;
}

const QString WeeklyReminder::identifier = QStringLiteral("vantrello.weekly-cleanup");

WeeklyReminder::WeeklyReminder(Defaults &defaults, NotificationSender &sender, Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_sender(sender)
    , m_inputs(std::move(inputs))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &WeeklyReminder::checkDue);
    connect(&m_sender, &NotificationSender::activated, this, [this](const QString &shown) {
        if (shown == identifier)
            Q_EMIT clicked();
    });
}

void WeeklyReminder::schedule()
{
    // A reminder that came due while the timer slept (the computer was
    // asleep) is shown before it is replaced, as it would have been on time.
    showIfDue();
    m_request.reset();
    if (m_defaults.boolValue(QStringLiteral("reminderEnabled"), false)) {
        m_request = Request{QStringLiteral("Time for a quick tidy-up"), weeklyReminderBody(m_inputs.reclaimableBytes()),
                            weeklyReminderWeekday(m_defaults), weeklyReminderHour(m_defaults), m_inputs.now()};
    }
    arm();
}

std::optional<WeeklyReminder::Pending> WeeklyReminder::pending() const
{
    const std::optional<QDateTime> due = dueDate();
    if (!due)
        return std::nullopt;
    return Pending{m_request->title, m_request->body, *due};
}

void WeeklyReminder::checkDue()
{
    showIfDue();
    arm();
}

void WeeklyReminder::showIfDue()
{
    const std::optional<QDateTime> due = dueDate();
    const QDateTime now = m_inputs.now();
    if (!due || now < *due)
        return;
    m_sender.show(identifier, m_request->title, m_request->body);
    // Further occurrences missed while the computer slept are not shown again.
    m_request->searchFrom = now;
}

std::optional<QDateTime> WeeklyReminder::dueDate() const
{
    if (!m_request)
        return std::nullopt;
    return nextWeeklyFireDate(m_request->searchFrom, m_request->weekday, m_request->hour, m_inputs.zone());
}

void WeeklyReminder::arm()
{
    const std::optional<QDateTime> due = dueDate();
    if (!due) {
        m_timer.stop();
        return;
    }
    const qint64 wait = std::clamp<qint64>(m_inputs.now().msecsTo(*due), 0, kLongestWaitMs);
    m_timer.start(int(wait));
}
