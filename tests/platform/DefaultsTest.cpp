/*
 * Exercises the JSON settings store through a file in a temporary home. Values set on one Defaults
 * object are read back through a second one built on the same path, so that what is compared came
 * from the disk and not from memory. A set value reaches the file later than the call, so before
 * looking at the file a test flushes, destroys the store or waits in the event loop. Other tests
 * write the file by hand, to see how the store treats contents, modes and limits it did not
 * choose.
 */
#include "Vantrello/platform/DateCoding.h"
#include "Vantrello/platform/Defaults.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Googletest builds a new fixture for each test, so no settings carry over from one test to the
// next. The helpers reach the file without going through Defaults, which lets tests plant contents
// and inspect the raw result.
class DefaultsTest : public ::testing::Test
{
protected:
    QString folder() const { return m_home.path() + QStringLiteral("/.config/Vantrello"); }
    QString filePath() const { return folder() + QStringLiteral("/defaults.json"); }

    // Creates missing parent folders and replaces any earlier contents. A failed ASSERT leaves
    // only this helper: the test is marked as failed but runs on. The bytes are on disk on return,
    // because the QFile closes as it goes out of scope.
    void writeFile(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A file that is missing or can't be opened reads as empty bytes, just like an empty file; a
    // test that must tell them apart has to ask whether the file exists.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Masks off the file type and keeps the permission, set-id and sticky bits: a regular file's
    // 0100600 becomes 0600. Gives 0 if the path can't be examined.
    static mode_t modeOf(const QString &path)
    {
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    // Outlives the stores, which are locals of the test bodies, so one that writes as it is
    // destroyed still finds its home.
    TempHome m_home;
};

TEST_F(DefaultsTest, MissingFileReadsAsEmpty)
{
    Defaults defaults(filePath());
    EXPECT_FALSE(defaults.value(QStringLiteral("anything")).has_value());
    // The fallback is true here so that a plain false for a missing key would be noticed.
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("anything"), true));
    EXPECT_FALSE(QFileInfo::exists(filePath())); // reading writes nothing
}

TEST_F(DefaultsTest, ValuesKeepTheirTypesAcrossReload)
{
    const QDateTime since(QDate(2026, 3, 4), QTime(5, 6, 7, 891), Qt::UTC);
    // 9007199254740993; passing through a double would turn it into 9007199254740992.
    const qint64 large = (qint64(1) << 53) + 1; // not exact as a double
    {
        // There is no flush in this block: the store writes as it is destroyed at the closing
        // brace, before the second one reads the file.
        Defaults defaults(filePath());
        defaults.setValue(QStringLiteral("flag"), true);
        defaults.setValue(QStringLiteral("count"), 5);
        defaults.setValue(QStringLiteral("large"), large);
        defaults.setValue(QStringLiteral("ratio"), 0.45);
        defaults.setValue(QStringLiteral("numberText"), QStringLiteral("5"));
        defaults.setValue(QStringLiteral("rules"), QStringLiteral("[{\"a\":1}]"));
        defaults.setValue(QStringLiteral("roots"), QJsonArray{QStringLiteral("/a"), QStringLiteral("/b c")});
        EXPECT_TRUE(defaults.setDate(QStringLiteral("since"), since));
    }
    const Defaults reloaded(filePath());
    EXPECT_TRUE(reloaded.boolValue(QStringLiteral("flag"), false));
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("count"), 0), 5);
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("large"), 0), large);
    EXPECT_EQ(reloaded.doubleValue(QStringLiteral("ratio"), 0), 0.45);
    // A whole number also reads as a double. The reverse holds only for whole values, as the
    // fraction in the next test shows.
    EXPECT_EQ(reloaded.doubleValue(QStringLiteral("count"), 0), 5.0);
    // A stored string stays a string, a stored number a number.
    EXPECT_TRUE(reloaded.value(QStringLiteral("numberText"))->isString());
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("numberText")), QStringLiteral("5"));
    // The fallback -1 shows that the text "5" is not converted to a number.
    EXPECT_EQ(reloaded.integerValue(QStringLiteral("numberText"), -1), -1);
    EXPECT_TRUE(reloaded.value(QStringLiteral("count"))->isDouble());
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("count"), QStringLiteral("none")), QStringLiteral("none"));
    // JSON kept as text comes back as the same text.
    EXPECT_EQ(reloaded.stringValue(QStringLiteral("rules")), QStringLiteral("[{\"a\":1}]"));
    EXPECT_EQ(reloaded.stringListValue(QStringLiteral("roots")), (QStringList{QStringLiteral("/a"), QStringLiteral("/b c")}));
    EXPECT_EQ(reloaded.dateValue(QStringLiteral("since")), since);
    // A date is stored as a bare number of seconds from the reference date, so it reads as a
    // double too.
    EXPECT_EQ(reloaded.doubleValue(QStringLiteral("since"), 0), referenceSeconds(since));
}

TEST_F(DefaultsTest, ValuesOfTheWrongTypeReadAsTheFallback)
{
    writeFile(filePath(), R"({
        "flag": "yes", "one": 1, "count": "12", "fraction": 2.5, "huge": 1e30,
        "ratio": "0.5", "name": 42, "mixed": ["a", 1], "notList": "a",
        "date": "2020-01-01", "nothing": null, "object": {"a": true}
    })");
    const Defaults defaults(filePath());
    // Asked with both fallbacks, because a single one could agree by chance with a value made from
    // the text "yes".
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag"), true));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag"), false));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("one"), false));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("nothing"), false));
    EXPECT_EQ(defaults.integerValue(QStringLiteral("count"), 7), 7);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("fraction"), 7), 7);
    // 1e30 is whole but too large for 64 bits, so it counts as the wrong type, like the fraction.
    EXPECT_EQ(defaults.integerValue(QStringLiteral("huge"), 7), 7);
    EXPECT_EQ(defaults.integerValue(QStringLiteral("object"), 7), 7);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("ratio"), 0.25), 0.25);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("name"), QStringLiteral("x")), QStringLiteral("x"));
    // One entry that is not a string voids the entire list; "a" is not returned alone, as a
    // shortened list could pass for the stored one.
    EXPECT_TRUE(defaults.stringListValue(QStringLiteral("mixed")).isEmpty());
    EXPECT_TRUE(defaults.stringListValue(QStringLiteral("notList")).isEmpty());
    EXPECT_FALSE(defaults.dateValue(QStringLiteral("date")).has_value());
    // Present but null is still a stored value.
    ASSERT_TRUE(defaults.value(QStringLiteral("nothing")).has_value());
    EXPECT_TRUE(defaults.value(QStringLiteral("nothing"))->isNull());
}

TEST_F(DefaultsTest, UnreadableFileIsKeptAsideBeforeTheFirstWrite)
{
    // The last entry passes its length because it contains a zero byte: three bytes and seven
    // letters make 10. Without the length the array would end after two bytes.
    const QByteArray contents[] = {
        QByteArray("{\"flag\": true,"),        // cut short
        QByteArray("[true, 1]"),               // JSON, but no object
        QByteArray(),                          // empty
        QByteArray("\xff\xfe\x00garbage", 10), // not text
    };
    for (const QByteArray &bytes : contents) {
        // Clears the copy set aside in the round before. With ".corrupt" still taken, this round's
        // bytes would go to ".corrupt.1" and the check below would read the old ones.
        QDir(folder()).removeRecursively();
        writeFile(filePath(), bytes);
        Defaults defaults(filePath());
        EXPECT_FALSE(defaults.value(QStringLiteral("flag")).has_value());
        EXPECT_EQ(readFile(filePath()), bytes); // untouched by reading

        // Only a write sets the old file aside. The new file then starts from nothing but the
        // values set here, as nothing could be read from the old one.
        defaults.setValue(QStringLiteral("count"), 3);
        ASSERT_TRUE(defaults.flush());
        EXPECT_EQ(readFile(filePath() + QStringLiteral(".corrupt")), bytes);
        EXPECT_EQ(Defaults(filePath()).integerValue(QStringLiteral("count"), 0), 3);
    }
}

TEST_F(DefaultsTest, KeptAsideFilesNeverReplaceEachOther)
{
    // With the plain name and ".1" taken, the next free name is ".corrupt.2".
    writeFile(filePath() + QStringLiteral(".corrupt"), "first");
    writeFile(filePath() + QStringLiteral(".corrupt.1"), "second");
    writeFile(filePath(), "third {");
    Defaults defaults(filePath());
    defaults.setValue(QStringLiteral("a"), 1);
    ASSERT_TRUE(defaults.flush());
    // By now the file on disk is one the store wrote itself, so there is nothing left to keep.
    defaults.setValue(QStringLiteral("b"), 2); // sets nothing aside again
    ASSERT_TRUE(defaults.flush());
    EXPECT_EQ(readFile(filePath() + QStringLiteral(".corrupt")), QByteArray("first"));
    EXPECT_EQ(readFile(filePath() + QStringLiteral(".corrupt.1")), QByteArray("second"));
    EXPECT_EQ(readFile(filePath() + QStringLiteral(".corrupt.2")), QByteArray("third {"));
    EXPECT_FALSE(QFileInfo::exists(filePath() + QStringLiteral(".corrupt.3")));
}

TEST_F(DefaultsTest, WritesEveryAssignmentButNotifiesOnlyOnChange)
{
    Defaults defaults(filePath());
    QSignalSpy spy(&defaults, &Defaults::valueChanged);
    const QString key = QStringLiteral("threshold");

    defaults.setValue(key, 1);
    ASSERT_EQ(spy.count(), 1);
    // takeFirst also removes the signal from the spy, so later counts don't include it.
    EXPECT_EQ(spy.takeFirst().at(0).toString(), key);

    // The same value again tells nobody, but is written: a settings file
    // removed meanwhile comes back with every value.
    defaults.setValue(QStringLiteral("other"), 2);
    ASSERT_TRUE(defaults.flush());
    spy.clear();
    ASSERT_TRUE(QFile::remove(filePath()));
    defaults.setValue(key, 1);
    // 1 and 1.0 are the same JSON number, so this is no change either.
    defaults.setValue(key, 1.0);
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(defaults.flush());
    ASSERT_TRUE(QFileInfo::exists(filePath()));
    const Defaults reread(filePath());
    EXPECT_EQ(reread.integerValue(key, 0), 1);
    // "other" was not set again after the file was removed, so finding it shows that a write puts
    // out all values, not just the assigned one.
    EXPECT_EQ(reread.integerValue(QStringLiteral("other"), 0), 2);

    defaults.setValue(key, QStringLiteral("1")); // same text, other type
    EXPECT_EQ(spy.count(), 1);
    // Removing a key that isn't there changes nothing and so sends no signal.
    defaults.remove(QStringLiteral("missing"));
    EXPECT_EQ(spy.count(), 1);
    // Assigning an undefined value removes the key. That is a change, so it is signalled, and the
    // key is gone from the file after the flush.
    defaults.setValue(key, QJsonValue(QJsonValue::Undefined));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(defaults.value(key).has_value());
    ASSERT_TRUE(defaults.flush());
    EXPECT_FALSE(Defaults(filePath()).value(key).has_value());

    // An invalid date has no number to store: the call returns false, and no signal follows.
    EXPECT_FALSE(defaults.setDate(key, QDateTime()));
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(DefaultsTest, StoredNumbersReadWithinWhatTheirReadersCanUse)
{
    // Each stored number, written into the file as another program (or a
    // damaged disk) might leave it.
    struct Case
    {
        const char *key;
        const char *stored; // JSON text of the value
        double expected;    // what the program reads; the fallback is 140 / 1 / 10
    };
    // Typed reading checks the kind of a number, not whether it makes sense: weekday 9 and hour 24
    // come back as they are. Only a wrong type, a fraction or a number too large for an integer
    // gives the fallback, so weekday 1e300 reads as 1.
    const QList<Case> cases{
        {"tileSize", "150", 150},
        {"tileSize", "500", 500},
        {"tileSize", "1e12", 1e12},
        {"tileSize", "1e308", 1e308},
        {"tileSize", "-5", -5},
        {"tileSize", "12.5", 12.5},
        {"tileSize", "\"150\"", 140},
        {"tileSize", "null", 140},
        {"tileSize", "true", 140},
        // The reminder's numbers read as stored when whole (the reminder
        // itself schedules nothing for a day or hour no calendar has).
        {"reminderWeekday", "3", 3},
        {"reminderWeekday", "9", 9},
        {"reminderWeekday", "-4", -4},
        {"reminderWeekday", "1e300", 1},
        {"reminderWeekday", "2.5", 1},
        {"reminderWeekday", "\"3\"", 1},
        {"reminderWeekday", "null", 1},
        {"reminderHour", "22", 22},
        {"reminderHour", "24", 24},
        {"reminderHour", "\"9\"", 10},
        {"reminderHour", "[]", 10},
    };
    // Each fallback differs from every number its key is expected to return as stored, so the two
    // outcomes can't be confused. A key not named here gets 1.
    const auto fallback = [](const QString &key) { return key == u"tileSize" ? 140 : key == u"reminderHour" ? 10 : 1; };
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // The stored text goes in unquoted, so a row can hold any JSON value; a string has to
        // bring its own quotes.
        writeFile(filePath(), QByteArray("{\"") + c.key + "\": " + c.stored + "}");
        const Defaults defaults(filePath());
        // The thumbnail size is read as a double, the reminder's numbers as whole numbers.
        if (key == u"tileSize")
            EXPECT_EQ(defaults.doubleValue(key, fallback(key)), c.expected) << c.key << " = " << c.stored;
        else
            EXPECT_EQ(defaults.integerValue(key, fallback(key)), qint64(c.expected)) << c.key << " = " << c.stored;
    }

    // A number that is not finite cannot come from the file, but can be
    // assigned: it reads as the fallback, also after a restart.
    for (const char *key : {"tileSize", "reminderWeekday", "reminderHour"}) {
        const QString name = QString::fromLatin1(key);
        // JSON has no way to write NaN or infinity, so the value in memory and the one reloaded
        // take different paths. Both must end at the fallback.
        for (double odd : {std::nan(""), std::numeric_limits<double>::infinity()}) {
            Defaults defaults(filePath());
            defaults.setValue(name, odd);
            ASSERT_TRUE(defaults.flush());
            EXPECT_EQ(defaults.doubleValue(name, fallback(name)), fallback(name)) << key;
            EXPECT_EQ(defaults.integerValue(name, fallback(name)), fallback(name)) << key;
            EXPECT_EQ(Defaults(filePath()).doubleValue(name, fallback(name)), fallback(name)) << key;
        }
    }

    // The dates kept in the settings: nothing beyond what a date can hold.
    for (const char *stored : {"1e300", "\"2026\"", "null"}) {
        writeFile(filePath(), QByteArray("{\"updateLastChecked\": ") + stored + "}");
        EXPECT_FALSE(Defaults(filePath()).dateValue(QStringLiteral("updateLastChecked")).has_value()) << stored;
    }
    // One day, 86400 seconds, before 1 January 2001.
    writeFile(filePath(), QByteArray("{\"autoSortSince\": -86400}"));
    EXPECT_EQ(Defaults(filePath()).dateValue(QStringLiteral("autoSortSince")),
              QDateTime(QDate(2000, 12, 31), QTime(0, 0), Qt::UTC));

    // Numbers without a kept range read as stored.
    writeFile(filePath(), QByteArray("{\"count\": -12}"));
    EXPECT_EQ(Defaults(filePath()).integerValue(QStringLiteral("count"), 0), -12);
}

TEST_F(DefaultsTest, FileIsPrivateToTheUser)
{
    Defaults defaults(filePath());
    defaults.setValue(QStringLiteral("a"), 1);
    ASSERT_TRUE(defaults.flush());
    EXPECT_EQ(modeOf(filePath()), mode_t(0600));
    EXPECT_EQ(modeOf(folder()), mode_t(0700));

    // A file made readable by others is private again after the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(filePath()).constData(), 0644), 0);
    defaults.setValue(QStringLiteral("a"), 2);
    ASSERT_TRUE(defaults.flush());
    EXPECT_EQ(modeOf(filePath()), mode_t(0600));
}

// Makes every write beyond `bytes` fail (EFBIG), for the owner and root alike.
class FileSizeLimit
{
public:
    // The signal is ignored before the limit is set, because by default SIGXFSZ ends the process;
    // once ignored, the write fails with EFBIG instead. Both settings hold for the whole process,
    // not just the calling thread.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the saved limits and lowers only the soft one. An unprivileged process can
        // raise that again up to the hard limit, which the destructor depends on.
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse, so the signal stays ignored for as long as the limit is
    // in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved = {};
    void (*m_savedHandler)(int) = nullptr;
};

TEST_F(DefaultsTest, FailedWriteKeepsTheOldFileAndTheNewValue)
{
    Defaults defaults(filePath());
    defaults.setValue(QStringLiteral("a"), 1);
    ASSERT_TRUE(defaults.flush());
    const QByteArray before = readFile(filePath());
    // Must outgrow the limit set below, which leaves only 16 bytes more than the old file: 4096
    // characters can't fit.
    const QString longText(4096, QLatin1Char('x'));
    QSignalSpy failed(&defaults, &Defaults::writeFailed);
    // Starts as true so that only the result of flush can make it false. It is declared outside
    // the block so that the check, which may print, runs after the limit is lifted.
    bool written = true;
    {
        // Nothing else may write while the limit holds (test output included).
        FileSizeLimit limit(before.size() + 16);
        defaults.setValue(QStringLiteral("text"), longText);
        written = defaults.flush();
    }
    EXPECT_FALSE(written);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), QStringLiteral("Vantrello couldn't save your settings: File too large. "
                                                      "Your changes stay in effect until you quit."));
    EXPECT_EQ(defaults.writeError(), failed[0][0].toString());
    EXPECT_EQ(readFile(filePath()), before);
    // Hidden files are listed too, so a partly written temporary file left beside the settings
    // would show up here.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("defaults.json")});
    // The value holds for the session and reaches the file with the next write.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("text")), longText);
    defaults.setValue(QStringLiteral("b"), true);
    ASSERT_TRUE(defaults.flush());
    // A write that succeeds clears the error of the one before.
    EXPECT_TRUE(defaults.writeError().isEmpty());
    EXPECT_EQ(Defaults(filePath()).stringValue(QStringLiteral("text")), longText);
}

TEST_F(DefaultsTest, AFolderThatCannotBeWrittenGivesAClearErrorAndKeepsTheValue)
{
    writeFile(filePath(), R"({"look": "minimal"})");
    const QByteArray before = readFile(filePath());
    // Readable by all; the folder writable by its owner only, whom the
    // probe is not when the test runs as root.
    for (const QString &path : {m_home.path(), m_home.path() + QStringLiteral("/.config")})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    // Root is not held back by mode bits, so as root the folder keeps 0755 and the probe runs as
    // another user, who has no write bit there. Otherwise the probe runs as the owner, whose own
    // write bit has to go.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), ::geteuid() == 0 ? 0755 : 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(filePath()).constData(), 0644), 0);

    // The store under test runs in a child process, which can change its user while the test keeps
    // its own.
    QProcess probe;
    const QStringList arguments{filePath(), QStringLiteral("look"), QStringLiteral("photos")};
    // setpriv also drops the group and the supplementary groups, as any of these could still grant
    // access. The "--" ends its options, so what follows is taken as the command.
    if (::geteuid() == 0) {
        probe.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                           QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                                           QStringLiteral(VANTRELLO_TOOL_DEFAULTS_PROBE)}
                                                   + arguments);
    } else {
        probe.start(QStringLiteral(VANTRELLO_TOOL_DEFAULTS_PROBE), arguments);
    }
    ASSERT_TRUE(probe.waitForFinished(60'000));
    ::chmod(QFile::encodeName(folder()).constData(), 0700);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
    // The probe prints the error and then the value in effect: "photos", though the file still
    // says "minimal".
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()),
              QStringLiteral("Vantrello couldn't save your settings: you don't have permission to write to its "
                             "folder. Your changes stay in effect until you quit.\nphotos\n"));
    EXPECT_EQ(readFile(filePath()), before);
}

TEST_F(DefaultsTest, ABurstOfChangesEndsWithTheNewestOnDisk)
{
    Defaults defaults(filePath());
    // Builds a new store on every call, so it sees what is on disk and not what the changing store
    // remembers. -1 stands for a count that is not there yet.
    const auto stored = [this] { return Defaults(filePath()).integerValue(QStringLiteral("count"), -1); };
    // Writes end and start while the changes come: each turn of the loop
    // lets the writer take the newest one.
    QJsonArray list;
    for (int i = 0; i < 300; ++i) {
        list.append(QStringLiteral("/home/someone/file %1.pdf").arg(i));
        defaults.setValue(QStringLiteral("list"), list);
        defaults.setValue(QStringLiteral("count"), i);
        // Handing control to the loop only at every tenth change lets several changes pile up
        // between turns, so newer values arrive while older ones wait.
        if (i % 10 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored() == 299; }));
    // No older copy lands after it, once every write handed over has ended.
    defaults.flush();
    // Checked a second time because a late write with an older count could have replaced 299 after
    // the wait above ended.
    EXPECT_EQ(stored(), 299);
    // The list has grown to 300 entries and was set just before the last count, so both keys must
    // come from the final round.
    EXPECT_EQ(Defaults(filePath()).value(QStringLiteral("list")), QJsonValue(list));

    // A store that goes writes what was set just before.
    {
        Defaults other(filePath());
        other.setValue(QStringLiteral("look"), QStringLiteral("photos"));
    }
    EXPECT_EQ(Defaults(filePath()).stringValue(QStringLiteral("look")), QStringLiteral("photos"));
}

} // namespace
