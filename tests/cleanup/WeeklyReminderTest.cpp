/*
 * Checks when a weekly reminder falls due, what it says, and how it is shown and reports a click.
 * The schedule tests feed fixed moments, zones and totals to plain functions. The fixture tests
 * drive a reminder whose clock, zone and reclaimable total are fixture members: settings are
 * stored, schedule() makes the pending reminder, and checkDue() hands it to the sender once the
 * clock has reached it. The last test puts a sender that talks to D-Bus in place of the recording
 * one, with a notification service on a private bus at the other end.
 */
#include "Vantrello/cleanup/WeeklyReminder.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/Notifications.h"

#include "support/PrivateBus.h"
#include "support/TempHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");

QDateTime wall(const QTimeZone &zone, int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}

// The start is given as wall time in the case's zone and the result in UTC, so the offset is
// checked too. No expected value means the weekday or the hour is out of range.
struct FireCase
{
    const char *description;
    QTimeZone zone;
    QDateTime after;
    qint64 weekday;
    qint64 hour;
    std::optional<QDateTime> expected; // UTC
};

// A week is counted by the calendar, not as 168 hours. From Sunday 22 March 10:00 in Berlin, 09:00
// UTC, the next date is 29 March 10:00, which is 08:00 UTC and 167 hours later. Across the end of
// summer time it is 169 hours.
TEST(WeeklyReminderSchedule, NextFireDate)
{
    const auto utc = [](int month, int day, int hour, int year = 2026) {
        return std::optional<QDateTime>(QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC));
    };
    // 2026-12-16 is a Wednesday; Berlin is UTC+1 in winter, UTC+2 in summer.
    const FireCase cases[] = {
        {"1 is Sunday", berlin, wall(berlin, 2026, 12, 16, 12), 1, 10, utc(12, 20, 9)},
        {"2 is Monday", berlin, wall(berlin, 2026, 12, 16, 12), 2, 0, utc(12, 20, 23)},
        {"7 is Saturday", berlin, wall(berlin, 2026, 12, 16, 12), 7, 22, utc(12, 19, 21)},
        {"later today", berlin, wall(berlin, 2026, 12, 16, 12), 4, 13, utc(12, 16, 12)},
        {"earlier today: next week", berlin, wall(berlin, 2026, 12, 16, 12), 4, 9, utc(12, 23, 8)},
        {"exactly now: next week", berlin, wall(berlin, 2026, 12, 16, 13), 4, 13, utc(12, 23, 12)},
        {"one minute before", berlin, wall(berlin, 2026, 12, 16, 12, 59), 4, 13, utc(12, 16, 12)},
        {"across the year", berlin, wall(berlin, 2026, 12, 26, 22), 7, 22, utc(1, 2, 21, 2027)},
        {"across the month", berlin, wall(berlin, 2026, 4, 30, 12), 6, 8, utc(5, 1, 6)},
        {"Sunday after summer time begins", berlin, wall(berlin, 2026, 3, 22, 10), 1, 10, utc(3, 29, 8)},
        {"Sunday after summer time ends", berlin, wall(berlin, 2026, 10, 18, 10), 1, 10, utc(10, 25, 9)},
        {"skipped hour: the moment the clock jumps", berlin, wall(berlin, 2026, 3, 28, 12), 1, 2, utc(3, 29, 1)},
        {"repeated hour: its first occurrence", berlin, wall(berlin, 2026, 10, 24, 12), 1, 2, utc(10, 25, 0)},
        {"repeated hour is not shown twice", berlin,
         QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC), 1, 2, utc(11, 1, 1)},
        {"another zone", newYork, wall(newYork, 2026, 12, 16, 12), 1, 10, utc(12, 20, 15)},
        {"another zone's skipped hour", newYork, wall(newYork, 2026, 3, 7, 12), 1, 2, utc(3, 8, 7)},
        {"weekday 0", berlin, wall(berlin, 2026, 12, 16, 12), 0, 10, std::nullopt},
        {"weekday 8", berlin, wall(berlin, 2026, 12, 16, 12), 8, 10, std::nullopt},
        {"hour -1", berlin, wall(berlin, 2026, 12, 16, 12), 1, -1, std::nullopt},
        {"hour 24", berlin, wall(berlin, 2026, 12, 16, 12), 1, 24, std::nullopt},
    };
    // On 29 March 02:00 doesn't exist in Berlin, so the result is 01:00 UTC, when the clock jumps.
    // On 25 October it comes twice, at 00:00 and 01:00 UTC: from the day before the first is
    // taken, and from 00:30 UTC the second is passed over for 1 November.
    for (const FireCase &c : cases)
        EXPECT_EQ(nextWeeklyFireDate(c.after, c.weekday, c.hour, c.zone), c.expected) << c.description;
}

TEST(WeeklyReminderSchedule, BodyByTotal)
{
    // The limit itself still counts as tidy: 50,000,000 bytes give the tidy text and one byte more
    // gives a size. Sizes use decimal units, so that total reads 50 MB.
    EXPECT_EQ(weeklyReminderBody(0), "Your computer is looking tidy. Click to see this week's suggestions.");
    EXPECT_EQ(weeklyReminderBody(50'000'000), "Your computer is looking tidy. Click to see this week's suggestions.");
    EXPECT_EQ(weeklyReminderBody(50'000'001),
              QStringLiteral("Vantrello found 50 MB you could free \u2014 old installers, screenshots and more. "
                             "Click to review."));
    EXPECT_EQ(weeklyReminderBody(3'450'000'000),
              QStringLiteral("Vantrello found 3.45 GB you could free \u2014 old installers, screenshots and more. "
                             "Click to review."));
}

// Keeps what would have been shown, in order. The click test also emits the inherited activated
// signal on it, in place of a user's click.
class FakeSender : public NotificationSender
{
public:
    struct Shown
    {
        QString identifier, title, body;
    };
    void show(const QString &identifier, const QString &title, const QString &body) override
    {
        shown.append({identifier, title, body});
    }
    QList<Shown> shown;
};

// The reminder is built from the settings, the sender and lambdas that read other members, so it
// is declared last: what it uses exists before it and outlives it.
class WeeklyReminderTest : public ::testing::Test
{
protected:
    void setSettings(std::initializer_list<std::pair<const char *, QJsonValue>> values)
    {
        for (const auto &[key, value] : values)
            defaults.setValue(QString::fromUtf8(key), value);
    }

    TempHome home;
    Defaults defaults{home.filePath("defaults.json")};
    FakeSender sender;
    qint64 reclaimable = 0;
    QDateTime now = wall(berlin, 2026, 12, 16, 12); // a Wednesday
    QTimeZone zone = berlin;
    // Each lambda reads its member when called, so a test changes total, time or zone by
    // assignment and doesn't have to wait.
    WeeklyReminder reminder{defaults, sender,
                            {[this] { return reclaimable; }, [this] { return now; }, [this] { return zone; }}};
};

TEST_F(WeeklyReminderTest, OffMeansNothingPending)
{
    reminder.schedule();
    EXPECT_FALSE(reminder.pending());

    setSettings({{"reminderEnabled", true}});
    reminder.schedule();
    ASSERT_TRUE(reminder.pending());

    // Switching it off removes the pending one.
    setSettings({{"reminderEnabled", false}});
    reminder.schedule();
    EXPECT_FALSE(reminder.pending());
    now = now.addDays(30);
    reminder.checkDue();
    EXPECT_TRUE(sender.shown.isEmpty());
}

TEST_F(WeeklyReminderTest, SettingsGiveTheSchedule)
{
    struct Case
    {
        const char *description;
        QJsonValue weekday, hour; // undefined: absent
        std::optional<QDateTime> fireDate;
    };
    // Settings that are absent or no integers, such as the text "3" or 2.5, fall back to Sunday
    // 10:00. Integers out of range, weekday 9 or hour 24, don't: they leave nothing pending.
    const Case cases[] = {
        {"defaults: Sunday 10:00", QJsonValue::Undefined, QJsonValue::Undefined, wall(berlin, 2026, 12, 20, 10)},
        {"Saturday 22:00", 7, 22, wall(berlin, 2026, 12, 19, 22)},
        {"Wednesday 0:00: next week", 4, 0, wall(berlin, 2026, 12, 23, 0)},
        {"values that are no integers", "3", 2.5, wall(berlin, 2026, 12, 20, 10)},
        {"a weekday no calendar has", 9, 10, std::nullopt},
        {"an hour no clock shows", 2, 24, std::nullopt},
    };
    setSettings({{"reminderEnabled", true}});
    for (const Case &c : cases) {
        setSettings({{"reminderWeekday", c.weekday}, {"reminderHour", c.hour}});
        reminder.schedule();
        const std::optional<WeeklyReminder::Pending> pending = reminder.pending();
        ASSERT_EQ(pending.has_value(), c.fireDate.has_value()) << c.description;
        if (pending) {
            EXPECT_EQ(pending->fireDate, c.fireDate->toUTC()) << c.description;
        }
    }
}

TEST_F(WeeklyReminderTest, ShowsOnceWhenDueThenWeekly)
{
    setSettings({{"reminderEnabled", true}, {"reminderWeekday", 1}, {"reminderHour", 10}});
    reclaimable = 50'000'001;
    reminder.schedule();
    reminder.schedule(); // twice: still one reminder
    const QDateTime sunday = wall(berlin, 2026, 12, 20, 10).toUTC();
    ASSERT_EQ(reminder.pending()->fireDate, sunday);
    EXPECT_EQ(reminder.pending()->title, "Time for a quick tidy-up");

    // The text is fixed when scheduled.
    reclaimable = 0;
    now = sunday.addMSecs(-1);
    reminder.checkDue();
    EXPECT_TRUE(sender.shown.isEmpty());

    now = sunday;
    reminder.checkDue();
    ASSERT_EQ(sender.shown.size(), 1);
    EXPECT_EQ(sender.shown[0].identifier, "vantrello.weekly-cleanup");
    EXPECT_EQ(sender.shown[0].title, "Time for a quick tidy-up");
    EXPECT_EQ(sender.shown[0].body, weeklyReminderBody(50'000'001));
    EXPECT_EQ(reminder.pending()->fireDate, sunday.addDays(7));

    // Showing the reminder has already moved the pending one to the next Sunday, so a second check
    // at the same moment finds nothing due.
    reminder.checkDue();
    EXPECT_EQ(sender.shown.size(), 1);

    // Asleep for three weeks: one reminder on waking, then the next Sunday.
    now = sunday.addDays(7 * 3 + 2);
    // The clock is now 23 days after the first Sunday. The reminders of days 7, 14 and 21 were
    // missed, yet only one is shown, and the next falls on day 28.
    reminder.checkDue();
    EXPECT_EQ(sender.shown.size(), 2);
    EXPECT_EQ(reminder.pending()->fireDate, sunday.addDays(7 * 4));
}

TEST_F(WeeklyReminderTest, OverdueReminderIsShownBeforeItIsReplaced)
{
    setSettings({{"reminderEnabled", true}});
    reminder.schedule();
    // The timer had not woken yet when the next card rebuild reschedules.
    now = wall(berlin, 2026, 12, 20, 10, 0).addSecs(20);
    reclaimable = 900'000'000;
    // Sends the overdue reminder first, with the text made when nothing was reclaimable, and then
    // makes a new one with the text for 900 MB. Replacing it without sending would lose that
    // week's reminder.
    reminder.schedule();
    ASSERT_EQ(sender.shown.size(), 1);
    EXPECT_EQ(sender.shown[0].body, weeklyReminderBody(0));
    EXPECT_EQ(reminder.pending()->body, weeklyReminderBody(900'000'000));
    EXPECT_EQ(reminder.pending()->fireDate, wall(berlin, 2026, 12, 27, 10).toUTC());
}

TEST_F(WeeklyReminderTest, FollowsTheCurrentTimeZone)
{
    setSettings({{"reminderEnabled", true}});
    reminder.schedule();
    EXPECT_EQ(reminder.pending()->fireDate, wall(berlin, 2026, 12, 20, 10).toUTC());
    zone = newYork;
    // There is no schedule() in between: pending() follows the current zone, so 10:00 on the wall
    // moves from 09:00 to 15:00 UTC by itself.
    EXPECT_EQ(reminder.pending()->fireDate, wall(newYork, 2026, 12, 20, 10).toUTC());
}

TEST_F(WeeklyReminderTest, ClickOnTheReminderIsReported)
{
    QSignalSpy clicked(&reminder, &WeeklyReminder::clicked);
    Q_EMIT sender.activated(QStringLiteral("something.else"));
    EXPECT_EQ(clicked.count(), 0);
    Q_EMIT sender.activated(WeeklyReminder::identifier);
    EXPECT_EQ(clicked.count(), 1);
}

// A notification service of our own on a private bus.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        uint replacesId;
        QString summary, body;
        QStringList actions;
    };
    QList<Call> calls;
    // Raised before it is used, so the first notification gets id 42, the number the signals below
    // refer to.
    uint nextId = 41;

public Q_SLOTS:
    // A replaced notification keeps its id and a new one gets the next. The unnamed arguments have
    // to stay, as QtDBus matches the call to the slot by its argument types.
    uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &, int)
    {
        calls.append({appName, replacesId, summary, body, actions});
        return replacesId ? replacesId : ++nextId;
    }
};

class ClosedProbe : public QObject
{
    Q_OBJECT

public:
    int count = 0;

public Q_SLOTS:
    void closed(uint, uint) { ++count; }
};

TEST_F(WeeklyReminderTest, OverTheNotificationService)
{
    PrivateBus bus{{QStringLiteral("test-server"), QStringLiteral("test-client")}};
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    // Server and client have a connection each, so calls and signals cross the bus as they would
    // between two programs.
    QDBusConnection serverBus = QDBusConnection::connectToBus(bus.address(), "test-server");
    FakeNotificationServer server;
    ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));

    QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address(), "test-client");
    Notifications notifications(clientBus);
    WeeklyReminder live(defaults, notifications, {[this] { return reclaimable; }, [this] { return now; },
                                                  [this] { return zone; }});
    QSignalSpy clicked(&live, &WeeklyReminder::clicked);
    setSettings({{"reminderEnabled", true}});
    live.schedule();

    // Sets the clock to the pending moment, has the reminder shown and waits for the call to
    // arrive. The wait runs the event loop, which the server in this same thread needs to receive
    // it. The argument is the total of calls so far, not the number of new ones.
    const auto fireNextWeek = [&](qsizetype calls) {
        now = live.pending()->fireDate;
        live.checkDue();
        return QTest::qWaitFor([&] { return server.calls.size() == calls; });
    };
    ASSERT_TRUE(fireNextWeek(1));
    const FakeNotificationServer::Call first = server.calls[0];
    EXPECT_EQ(first.appName, "Vantrello");
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, "Time for a quick tidy-up");
    EXPECT_EQ(first.body, weeklyReminderBody(0));
    ASSERT_FALSE(first.actions.isEmpty());
    EXPECT_EQ(first.actions[0], "default");

    const auto emitSignal = [&](const QString &name, const QVariantList &arguments) {
        QDBusMessage signal =
            QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", name);
        signal.setArguments(arguments);
        serverBus.send(signal);
    };
    // The bus keeps one sender's messages in order: once the click is seen,
    // the reply that named id 42 has arrived too.
    emitSignal("ActionInvoked", {99u, "default"}); // another program's notification
    emitSignal("ActionInvoked", {42u, "reply"});   // not the click
    emitSignal("ActionInvoked", {42u, "default"});
    // The three signals arrive in order, so when the click is seen the two before it have been
    // handled, and a count of one shows that they were ignored.
    ASSERT_TRUE(clicked.wait());
    EXPECT_EQ(clicked.count(), 1);

    ASSERT_TRUE(fireNextWeek(2));
    // Last week's notification is still open, so the new one takes its place instead of adding a
    // second.
    EXPECT_EQ(server.calls[1].replacesId, 42u);

    // Once closed it is not replaced: the next one is new. The probe on the
    // same connection sees the signal in the same delivery as the sender.
    ClosedProbe probe;
    ASSERT_TRUE(clientBus.connect({}, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  "NotificationClosed", &probe, SLOT(closed(uint, uint))));
    emitSignal("NotificationClosed", {42u, 2u});
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.count == 1; }));
    // The probe can be served before the sender, so one more pass of the event loop lets the
    // sender's part finish before the next reminder.
    QCoreApplication::processEvents();
    ASSERT_TRUE(fireNextWeek(3));
    EXPECT_EQ(server.calls[2].replacesId, 0u);
}

} // namespace

#include "WeeklyReminderTest.moc"
