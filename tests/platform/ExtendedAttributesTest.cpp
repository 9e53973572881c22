/*
 * Checks the reading of Linux user extended attributes against real files in a temporary folder:
 * raw values, web addresses a file came from, tags and the screen-capture mark. Tests set
 * attributes under their full names through TestDir, while the readers take names without the
 * "user." prefix. The single-purpose readers are checked against fixed expectations and then serve
 * as the reference for readFileAttributes and readFileAttributesAt, which collect the same facts
 * in one call. A set but empty attribute is expected to read as absent.
 */
#include "Vantrello/platform/ExtendedAttributes.h"

#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

struct Attribute
{
    QByteArray name; // full Linux name
    QByteArray value;
};

class ExtendedAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Detects a file system without user attributes, which would make
        // every absent-value expectation pass for the wrong reason.
        m_dir.createFile(QStringLiteral("probe"));
        ASSERT_TRUE(m_dir.setXattr(QStringLiteral("probe"), "user.probe", "1"))
            << "user extended attributes are not supported under " << m_dir.path().toStdString();
    }

    // A file carrying the given attributes; returns its file-system path.
    QByteArray fileWith(const QString &name, const QList<Attribute> &attributes)
    {
        const QString path = m_dir.createFile(name, "contents");
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a void
        // function and this one returns the path.
        for (const Attribute &attribute : attributes)
            EXPECT_TRUE(m_dir.setXattr(name, attribute.name, attribute.value)) << attribute.name.constData();
        return QFile::encodeName(path);
    }

    TestDir m_dir;
};

TEST_F(ExtendedAttributesTest, ReadsUserNamespaceBytesExactly)
{
    // The length is given because the value holds a zero byte, at which the plain constructor
    // would stop. 0xff is not valid UTF-8, so a text conversion on the way would show.
    const QByteArray binary("a\0b\xff", 4);
    const QByteArray path = fileWith(QStringLiteral("f"), {{"user.custom", binary},
                                                           {"user.empty", QByteArray()},
                                                           {"user.com.apple.metadata:kMDItemIsScreenCapture", "1"}});

    EXPECT_EQ(readExtendedAttribute(path, "custom"), std::optional<QByteArray>(binary));
    EXPECT_TRUE(hasExtendedAttribute(path, "custom"));
    EXPECT_TRUE(hasExtendedAttribute(path, "com.apple.metadata:kMDItemIsScreenCapture"));
    // The caller names the attribute without its namespace.
    EXPECT_FALSE(readExtendedAttribute(path, "user.custom").has_value());

    // "user.empty" is set with no bytes and "missing" was never set; both must look the same to a
    // caller.
    for (const QByteArray &absent : {QByteArray("empty"), QByteArray("missing")}) {
        SCOPED_TRACE(absent.constData());
        EXPECT_FALSE(readExtendedAttribute(path, absent).has_value());
        EXPECT_FALSE(hasExtendedAttribute(path, absent));
    }
    const QByteArray missingFile = QFile::encodeName(m_dir.filePath(QStringLiteral("nothing-here")));
    EXPECT_FALSE(readExtendedAttribute(missingFile, "custom").has_value());
    EXPECT_FALSE(hasExtendedAttribute(missingFile, "custom"));
}

TEST_F(ExtendedAttributesTest, LongValuesAreReadWhole)
{
    const QByteArray value(3000, 'x');
    const QByteArray path = fileWith(QStringLiteral("long"), {{"user.custom", value}});
    EXPECT_EQ(readExtendedAttribute(path, "custom"), std::optional<QByteArray>(value));
}

TEST_F(ExtendedAttributesTest, ValueRewrittenDuringReadsIsNeverMixed)
{
    // Another program flips the value between a short and a long one while we
    // read: every read gives one of the two whole values (or, when the value
    // kept growing under us, nothing), never a padded or cut one.
    const QByteArray shortValue("short");
    // Neither value is the start of the other, so a long value cut to five bytes or a short one
    // padded with zeros matches neither and is counted as mixed.
    const QByteArray longValue(1000, 'L');
    const QByteArray path = fileWith(QStringLiteral("flipping"), {{"user.custom", shortValue}});

    std::atomic<bool> stop = false;
    // Destroying a std::thread that is still joinable ends the program, so an ASSERT, which
    // returns early, must not be put between here and the join. The reading loop uses only the
    // path and leaves m_dir to the writer.
    std::thread writer([&] {
        // Even rounds write the short value, odd ones the long. The round limit ends the thread
        // even if stop is never set.
        for (int i = 0; !stop && i < 200000; ++i)
            m_dir.setXattr(QStringLiteral("flipping"), "user.custom", i % 2 ? longValue : shortValue);
    });
    int mixed = 0;
    int whole = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::optional<QByteArray> value = readExtendedAttribute(path, "custom");
        if (!value)
            continue;
        if (*value == shortValue || *value == longValue)
            ++whole;
        else
            ++mixed;
    }
    // Set before the join, which would otherwise wait for the writer's remaining rounds.
    stop = true;
    writer.join();
    EXPECT_EQ(mixed, 0);
    // Had every read come back without a value, mixed would be 0 as well; this makes sure whole
    // values were really seen.
    EXPECT_GT(whole, 0);
}

// Empty addresses are left out without leaving a gap: with an empty origin, the referrer becomes
// the first entry.
TEST_F(ExtendedAttributesTest, WhereFromListsOriginThenReferrer)
{
    const QByteArray origin("https://example.com/files/report.pdf");
    const QByteArray referrer("https://example.com/downloads");
    struct Case
    {
        const char *name;
        QList<Attribute> attributes;
        QStringList expected;
    };
    const Case cases[] = {
        // Set in the opposite order, to show the order is by attribute.
        {"both", {{"user.xdg.referrer.url", referrer}, {"user.xdg.origin.url", origin}},
         {QString::fromUtf8(origin), QString::fromUtf8(referrer)}},
        {"origin only", {{"user.xdg.origin.url", origin}}, {QString::fromUtf8(origin)}},
        {"referrer only", {{"user.xdg.referrer.url", referrer}}, {QString::fromUtf8(referrer)}},
        {"empty origin", {{"user.xdg.origin.url", QByteArray()}, {"user.xdg.referrer.url", referrer}},
         {QString::fromUtf8(referrer)}},
        {"both empty", {{"user.xdg.origin.url", QByteArray()}, {"user.xdg.referrer.url", QByteArray()}}, {}},
        {"utf-8", {{"user.xdg.origin.url", "https://example.com/caf\xc3\xa9"}},
         {QStringLiteral("https://example.com/caf\u00e9")}},
        {"unrelated attribute", {{"user.xdg.comment", "hello"}}, {}},
        {"none", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is also the file name, so a new case needs a unique name without a slash
        // to get a file of its own.
        const QByteArray path = fileWith(QString::fromLatin1(c.name), c.attributes);
        EXPECT_EQ(readWhereFrom(path), c.expected);
        EXPECT_EQ(readFileAttributes(path, true).whereFrom, c.expected);
    }
}

TEST_F(ExtendedAttributesTest, TagsAreSplitTrimmedAndKeptInOrder)
{
    // With ",short" added the value is 2,006 bytes, so a read that cuts it would lose the second
    // tag.
    const QString longName(2000, QLatin1Char('t'));
    struct Case
    {
        const char *name;
        QByteArray value;
        QStringList expected;
    };
    // ",Red,,  ,Blue," splits into six pieces, of which the empty and blank ones are dropped,
    // leaving Red and Blue. Trimming touches only the ends of a name, so "Blue Sky" keeps its
    // inner space.
    const Case cases[] = {
        {"plain", "Red,Blue", {QStringLiteral("Red"), QStringLiteral("Blue")}},
        {"order kept", "Work,Archive,Blue",
         {QStringLiteral("Work"), QStringLiteral("Archive"), QStringLiteral("Blue")}},
        {"spaces", "  Red , Blue Sky ,Green  ",
         {QStringLiteral("Red"), QStringLiteral("Blue Sky"), QStringLiteral("Green")}},
        {"empty names", ",Red,,  ,Blue,", {QStringLiteral("Red"), QStringLiteral("Blue")}},
        {"commas only", ",,,,", {}},
        {"blank", "   ", {}},
        {"single", "Important", {QStringLiteral("Important")}},
        {"utf-8", "Caf\xc3\xa9,\xe6\x97\xa5\xe6\x9c\xac",
         {QStringLiteral("Caf\u00e9"), QStringLiteral("\u65e5\u672c")}},
        {"very long", longName.toUtf8() + ",short", {longName, QStringLiteral("short")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = fileWith(QString::fromLatin1(c.name), {{"user.xdg.tags", c.value}});
        EXPECT_EQ(readTags(path), c.expected);
        EXPECT_EQ(readFileAttributes(path, true).tags, c.expected);
    }
}

TEST_F(ExtendedAttributesTest, TagsWithInvalidUtf8KeepEveryName)
{
    // The literal is split before the d because \xfe followed by d would be read as one longer hex
    // escape. The bytes hold three names: one with two invalid bytes inside, a plain one, and a
    // lone lead byte.
    const QByteArray path = fileWith(QStringLiteral("bad"), {{"user.xdg.tags", "Re\xff\xfe" "d,ok,\xc3"}});
    const QStringList tags = readTags(path);
    ASSERT_EQ(tags.size(), 3);
    EXPECT_TRUE(tags[0].startsWith(QLatin1String("Re")));
    EXPECT_TRUE(tags[0].endsWith(QLatin1Char('d')));
    EXPECT_EQ(tags[1], QStringLiteral("ok"));
    // What replaces the broken byte is left open; the name only has to survive.
    EXPECT_FALSE(tags[2].isEmpty());
    EXPECT_EQ(readFileAttributes(path, true).tags, tags);
}

TEST_F(ExtendedAttributesTest, SymbolicLinksAreFollowed)
{
    // Linux allows user attributes on regular files and directories, not on symbolic links, so a
    // read of the link itself would find nothing.
    const QByteArray target = fileWith(QStringLiteral("target"), {{"user.xdg.tags", "Red"},
                                                                  {"user.xdg.origin.url", "https://example.com/a"}});
    const QByteArray link = QFile::encodeName(m_dir.filePath(QStringLiteral("link")));
    ASSERT_EQ(symlink(target.constData(), link.constData()), 0);

    EXPECT_EQ(readTags(link), QStringList{QStringLiteral("Red")});
    EXPECT_EQ(readWhereFrom(link), QStringList{QStringLiteral("https://example.com/a")});
    EXPECT_TRUE(hasExtendedAttribute(link, "xdg.tags"));
    const FileAttributes attributes = readFileAttributes(link, true);
    EXPECT_EQ(attributes.tags, QStringList{QStringLiteral("Red")});
    EXPECT_EQ(attributes.whereFrom, QStringList{QStringLiteral("https://example.com/a")});
}

TEST_F(ExtendedAttributesTest, FileAttributesAgreeWithSingleReads)
{
    struct Case
    {
        const char *name;
        QList<Attribute> attributes;
    };
    // The last case has names that share a start or an end with the wanted ones, such as
    // "user.xdg.tags.old", so a lookup by part of a name would report values that the single reads
    // do not. The long address is 3,920 bytes: 20 for its start and 3,900 for the letters.
    const Case cases[] = {
        {"nothing", {}},
        {"other attributes only", {{"user.xdg.comment", "note"}, {"user.custom", "x"}}},
        {"everything",
         {{"user.xdg.tags", "A, B"},
          {"user.xdg.origin.url", "https://example.com/a"},
          {"user.xdg.referrer.url", "https://example.com/"},
          {"user.com.apple.metadata:kMDItemIsScreenCapture", "1"}}},
        {"empty screen capture", {{"user.com.apple.metadata:kMDItemIsScreenCapture", QByteArray()}}},
        {"screen capture only", {{"user.com.apple.metadata:kMDItemIsScreenCapture", "\x01"}}},
        {"empty tags", {{"user.xdg.tags", QByteArray()}, {"user.xdg.referrer.url", "r"}}},
        {"long address", {{"user.xdg.origin.url", "https://example.com/" + QByteArray(3900, 'a')}}},
        {"names that contain others",
         {{"user.xdg.tags.old", "Old"}, {"user.xxdg.tags", "X"}, {"user.xdg.origin.url.bak", "b"}}},
    };
    // Read by path, and relative to the open folder as the scan reads them.
    const QByteArray folder = QFile::encodeName(m_dir.path());
    // Stays open for the whole loop, as the reads by name resolve against it. The loop's own
    // checks are EXPECT, so a failed one still reaches the close.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = fileWith(QString::fromLatin1(c.name), c.attributes);
        const QByteArray name = QFile::encodeName(QString::fromLatin1(c.name));
        for (const FileAttributes &attributes :
             {readFileAttributes(path, true), readFileAttributesAt(folderFd, name.constData(), folder, true)}) {
            EXPECT_EQ(attributes.whereFrom, readWhereFrom(path));
            EXPECT_EQ(attributes.tags, readTags(path));
            EXPECT_EQ(attributes.isScreenCapture,
                      hasExtendedAttribute(path, "com.apple.metadata:kMDItemIsScreenCapture"));
        }
        // Not asked for, the screen-capture attribute is never read.
        EXPECT_FALSE(readFileAttributes(path, false).isScreenCapture);
    }
    ::close(folderFd);

    // A file that is gone gives an empty result rather than a failure the caller must test for.
    const FileAttributes missing =
        readFileAttributes(QFile::encodeName(m_dir.filePath(QStringLiteral("gone"))), true);
    EXPECT_TRUE(missing.whereFrom.isEmpty());
    EXPECT_TRUE(missing.tags.isEmpty());
    EXPECT_FALSE(missing.isScreenCapture);
}

} // namespace
