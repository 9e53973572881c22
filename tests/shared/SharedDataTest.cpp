/*
 * Checks how SharedData becomes JSON, how strictly it is read back, and where its file lives. The
 * JSON tests work on bytes alone, using sampleRecord() or hand-written text. The location tests
 * first create a TempHome and then set VantrelloAppGroup through ScopedEnv, because the container
 * path is derived from both. Both guards undo themselves at the end of their scope, so neither a
 * temporary home nor a group identifier carries over into another case.
 */
#include "shared/SharedData.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A quarter of a second has an exact binary form, so the JSON number can be compared without
// rounding noise while still showing that milliseconds are kept.
const QDateTime kUpdated = QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0, 250), Qt::UTC);

SharedData sampleRecord()
{
    SharedData data;
    // The first download has both optional fields and the second has neither. The second date lies
    // before 2001, the zero point of the stored dates, so it is written as a negative number.
    data.downloads = {
        {QStringLiteral("report.pdf"), QStringLiteral("/home/me/Downloads/report.pdf"), QStringLiteral("Gmail"),
         kUpdated.addSecs(-3600), QStringLiteral("0123456789abcdef0123.png")},
        {QStringLiteral("Tool"), QStringLiteral("/home/me/Downloads/Tool.app"), std::nullopt,
         QDateTime(QDate(1990, 1, 2), QTime(3, 4, 5, 6), Qt::UTC), std::nullopt},
    };
    data.reclaimable = 9'000'000'000'123LL;
    data.fileCount = 123'456;
    data.totalSize = (1LL << 62) + 1; // beyond what a double holds exactly
    data.updated = kUpdated;
    return data;
}

// Gives the keys as a set, so a comparison finds missing and surplus keys alike without depending
// on their order.
QSet<QString> keySet(const QJsonObject &object)
{
    // The list needs a name of its own: both iterators below must come from the same container.
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// An environment variable set for the lifetime of the object.
class ScopedEnv
{
public:
    // The old value is saved in the initializer list, before the body changes the variable.
    // Passing std::nullopt unsets the variable, which is different from setting it to an empty
    // value.
    ScopedEnv(const char *name, const std::optional<QByteArray> &value)
        : m_name(name)
        , m_saved(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // A variable that was not set before is unset again rather than left empty.
    ~ScopedEnv()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

TEST(SharedDataJson, RoundTripKeepsEveryField)
{
    const SharedData data = sampleRecord();
    const std::optional<QByteArray> json = data.toJson();
    ASSERT_TRUE(json);
    EXPECT_FALSE(json->contains('\n')) << "compact";
    // The total of 2^62 + 1 makes this strict: doubles near 2^62 are 1024 apart, so a total that
    // passed through a double would come back without the 1.
    EXPECT_EQ(SharedData::fromJson(*json), data);
}

TEST(SharedDataJson, FormOfTheText)
{
    const QJsonObject object = QJsonDocument::fromJson(*sampleRecord().toJson()).object();
    EXPECT_EQ(keySet(object), QSet<QString>({"downloads", "reclaimable", "fileCount", "totalSize", "updated"}));
    // Dates are seconds since 2001-01-01 00:00 UTC. June 1, 2024 is 8552 days later: 8552 * 86400
    // + 43200 for noon = 738936000, plus the 0.25.
    EXPECT_DOUBLE_EQ(object.value("updated").toDouble(), 738936000.25);
    const QJsonObject full = object.value("downloads").toArray().at(0).toObject();
    EXPECT_EQ(full.value("source").toString(), QStringLiteral("Gmail"));
    EXPECT_DOUBLE_EQ(full.value("added").toDouble(), 738932400.25);
    const QJsonObject bare = object.value("downloads").toArray().at(1).toObject();
    // Absent optionals are left out of the object, not written as null.
    EXPECT_EQ(keySet(bare), QSet<QString>({"name", "path", "added"}));

    SharedData empty;
    // Even an empty record needs a valid date, or toJson would return nothing and the dereference
    // below would be undefined.
    empty.updated = kUpdated;
    const QByteArray json = *empty.toJson();
    EXPECT_TRUE(json.contains("\"downloads\":[]")) << json.constData();
}

TEST(SharedDataJson, InvalidDatesCannotBeEncoded)
{
    SharedData data = sampleRecord();
    data.updated = QDateTime();
    EXPECT_EQ(data.toJson(), std::nullopt);
    data = sampleRecord();
    // One invalid date inside the list is enough to refuse the whole record, not just that
    // download.
    data.downloads[1].added = QDateTime();
    EXPECT_EQ(data.toJson(), std::nullopt);
}

TEST(SharedDataJson, StrictDecoding)
{
    // The closing brace is left off on purpose, so that a case can append more members before
    // closing the object: download + "}" is the plain form, download + R"(,"source":7})" one with
    // a bad source.
    const QByteArray download = R"({"name":"a","path":"/a","added":1.5)";
    const auto record = [](const QByteArray &downloads, const QByteArray &rest = {}) {
        return R"({"downloads":[)" + downloads + R"(],"reclaimable":1,"fileCount":2,"totalSize":3,"updated":4.5)"
               + rest + "}";
    };
    // Most of the unreadable records differ from a readable one in a single point, so a failure
    // names the rule that broke. 1e30 is refused because a 64-bit integer ends near 9.22e18.
    const struct
    {
        const char *what;
        QByteArray json;
        bool readable;
    } cases[] = {
        {"minimal", record(download + "}"), true},
        {"unknown keys ignored", record(download + R"(,"extra":[1]})", R"(,"more":{"x":1})"), true},
        {"null optionals read as absent", record(download + R"(,"source":null,"thumb":null})"), true},
        {"integral number for a date", record(R"({"name":"a","path":"/a","added":2})"), true},
        {"not JSON", "{\"downloads\":[", false},
        {"empty text", "", false},
        {"top level is an array", "[]", false},
        {"missing downloads", R"({"reclaimable":1,"fileCount":2,"totalSize":3,"updated":4})", false},
        {"missing updated", R"({"downloads":[],"reclaimable":1,"fileCount":2,"totalSize":3})", false},
        {"missing fileCount", R"({"downloads":[],"reclaimable":1,"totalSize":3,"updated":4})", false},
        {"downloads not an array", R"({"downloads":{},"reclaimable":1,"fileCount":2,"totalSize":3,"updated":4})",
         false},
        {"count as text", R"({"downloads":[],"reclaimable":"1","fileCount":2,"totalSize":3,"updated":4})", false},
        {"count with a fraction", R"({"downloads":[],"reclaimable":1.5,"fileCount":2,"totalSize":3,"updated":4})",
         false},
        {"count too large", R"({"downloads":[],"reclaimable":1e30,"fileCount":2,"totalSize":3,"updated":4})",
         false},
        {"date as text", R"({"downloads":[],"reclaimable":1,"fileCount":2,"totalSize":3,"updated":"4"})", false},
        {"required null", R"({"downloads":[],"reclaimable":null,"fileCount":2,"totalSize":3,"updated":4})", false},
        {"download missing path", record(R"({"name":"a","added":1})"), false},
        {"download missing added", record(R"({"name":"a","path":"/a"})"), false},
        {"download name as number", record(R"({"name":1,"path":"/a","added":1})"), false},
        {"source of another type", record(download + R"(,"source":7})"), false},
        {"thumb of another type", record(download + R"(,"thumb":["x"]})"), false},
        {"download not an object", record("\"a\""), false},
        {"one bad download spoils the record", record(download + "}," + R"({"name":"b"})"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SharedData::fromJson(c.json).has_value(), c.readable) << c.what;

    // The table shows merely that such a record is readable; here the null is seen to arrive as an
    // absent source.
    const std::optional<SharedData> read = SharedData::fromJson(record(download + R"(,"source":null})"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->downloads.size(), 1);
    EXPECT_EQ(read->downloads[0].source, std::nullopt);
    EXPECT_EQ(read->fileCount, 2);
}

TEST(SharedDataLocation, AppGroupValidity)
{
    TempHome home;
    const struct
    {
        std::optional<QByteArray> value;
        bool valid;
    } cases[] = {
        {QByteArray("group.test.vantrello"), true},
        {QByteArray(""), false},
        {QByteArray("$(TeamID).group"), false},
        {QByteArray("group.$(X)"), false},
        {QByteArray(".hidden"), false},
        {QByteArray("../elsewhere"), false},
    };
    for (const auto &c : cases) {
        // Lives for one pass, so the former value is back before the next case sets its own.
        ScopedEnv env("VantrelloAppGroup", c.value);
        EXPECT_EQ(SharedData::appGroupID().has_value(), c.valid) << c.value->constData();
        EXPECT_EQ(SharedData::widgetDataPath().has_value(), c.valid) << c.value->constData();
        EXPECT_EQ(SharedData::thumbsFolderPath().has_value(), c.valid) << c.value->constData();
    }
    // A valid identifier still names no container when it is not one folder name.
    ScopedEnv env("VantrelloAppGroup", QByteArray("group/sub"));
    EXPECT_TRUE(SharedData::appGroupID());
    EXPECT_EQ(SharedData::containerPath(), std::nullopt);
}

TEST(SharedDataLocation, WriteAndReadInTheContainer)
{
    TempHome home;
    ScopedEnv env("VantrelloAppGroup", QByteArray("group.test.vantrello"));
    const QString container = home.path() + QStringLiteral("/.local/share/group.test.vantrello");
    EXPECT_EQ(SharedData::containerPath(), container);
    EXPECT_EQ(SharedData::widgetDataPath(), container + QStringLiteral("/widget-data.json"));
    EXPECT_EQ(SharedData::thumbsFolderPath(), container + QStringLiteral("/thumbs"));
    // The container has not been created yet, and reading simply finds no record.
    EXPECT_EQ(SharedData::read(), std::nullopt);

    const SharedData data = sampleRecord();
    SharedData::write(data);
    EXPECT_EQ(SharedData::read(), data);
    // Qt reports the owner's rights twice, as Owner and, for the user running the test, as User.
    // Together the four flags mean mode 0600.
    EXPECT_EQ(QFileInfo(container + QStringLiteral("/widget-data.json")).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QFileDevice::Permissions othersMayDo = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                 | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                 | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(container).permissions() & othersMayDo) << "container 0700";
    EXPECT_FALSE(QFileInfo::exists(container + QStringLiteral("/thumbs"))) << "not created here";

    // A record that cannot be encoded leaves the old file.
    SharedData broken = data;
    // toJson returns nothing for this record, so write has no bytes to store and must not truncate
    // the file first.
    broken.updated = QDateTime();
    SharedData::write(broken);
    EXPECT_EQ(SharedData::read(), data);

    // A damaged file reads as no record, without harm.
    QFile file(container + QStringLiteral("/widget-data.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"downloads\":[{\"name\":");
    file.close();
    EXPECT_EQ(SharedData::read(), std::nullopt);
}

TEST(SharedDataLocation, NothingWrittenWithoutAnAppGroup)
{
    for (const char *value : {"", "$(GROUP)", ".group"}) {
        TempHome home;
        ScopedEnv env("VantrelloAppGroup", QByteArray(value));
        SharedData::write(sampleRecord());
        // Hidden entries have to be counted: the container would go below .local, which a plain
        // listing leaves out.
        EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << "for \"" << value << "\"";
    }
}

} // namespace
