#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <optional>

class Defaults;
class NotificationSender;

// The weekly clean-up reminder: once a week, at the chosen weekday and hour
// (minute 0) of the user's current time zone, a notification says how much
// space the clean-up cards could free.
//
// Settings: "reminderEnabled" (absent: off), "reminderWeekday" (1 = Sunday …
// 7 = Saturday; absent or not an integer: 1) and "reminderHour" (0 … 23;
// absent or not an integer: 10), used as stored.
//
// The running program keeps the schedule: a timer to the next matching
// moment, computed anew by every schedule() (the first of a run follows the
// first clean-up card rebuild at start). The text of the pending reminder is
// fixed when it is scheduled. A reminder that comes due while the computer
// sleeps is shown once on waking.

// The stored weekday and hour (see above).
qint64 weeklyReminderWeekday(const Defaults &defaults);
qint64 weeklyReminderHour(const Defaults &defaults);

// The body for a reclaimable total: the tidy sentence up to 50,000,000 bytes,
// else the one naming the formatted size.
QString weeklyReminderBody(qint64 reclaimableBytes);

// The first moment strictly after `after` at which the wall clock of `zone`
// shows `weekday` (1 = Sunday … 7 = Saturday) at `hour`:00, as a UTC date.
// A day on which that hour is skipped by a clock change gives the moment the
// clock jumps (the next time that exists); an hour that occurs twice gives
// its first occurrence. Nothing for a weekday or hour no clock shows.
std::optional<QDateTime> nextWeeklyFireDate(const QDateTime &after, qint64 weekday, qint64 hour,
                                            const QTimeZone &zone);

// Main thread only.
class WeeklyReminder : public QObject
{
    Q_OBJECT

public:
    // The identifier of the reminder's notification.
    static const QString identifier;

    // What the reminder reads of the outside world; all three must be set.
    struct Inputs
    {
        std::function<qint64()> reclaimableBytes; // the clean-up cards' total
        std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc;
        // Asked at every computation, so a change of time zone is followed.
        std::function<QTimeZone()> zone = &QTimeZone::systemTimeZone;
    };

    // The reminder waiting to be shown: its texts and its moment.
    struct Pending
    {
        QString title;
        QString body;
        QDateTime fireDate; // UTC
    };

    // `defaults` and `sender` must outlive the reminder.
    WeeklyReminder(Defaults &defaults, NotificationSender &sender, Inputs inputs, QObject *parent = nullptr);

    // Removes the pending reminder, then, when the reminder is on, schedules
    // a new one with the current total and settings. A notification already
    // shown stays; the next one replaces it.
    void schedule();

    // The reminder that will be shown next; nothing when it is off or its
    // weekday or hour can never come.
    std::optional<Pending> pending() const;

    // Shows the reminder when its time has come and schedules the next week's;
    // then sets the timer anew. The timer calls it.
    void checkDue();

Q_SIGNALS:
    // The user clicked the reminder. The application connects it to open
    // the main window on the Clean Up page (with an empty search).
    void clicked();

private:
    struct Request
    {
        QString title;
        QString body;
        qint64 weekday = 0;
        qint64 hour = 0;
        QDateTime searchFrom; // the next occurrence after this moment is due
    };

    std::optional<QDateTime> dueDate() const;
    void showIfDue();
    void arm();

    Defaults &m_defaults;
    NotificationSender &m_sender;
    Inputs m_inputs;
    std::optional<Request> m_request;
    QTimer m_timer;
};
