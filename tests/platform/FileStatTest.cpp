#include "Vantrello/platform/FileStat.h"

#include "Vantrello/platform/DateCoding.h"

#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Names whose order the short keys alone cannot tell, or could tell wrong:
// shared and nested prefixes at and around eight bytes, bytes above 0x7f
// (which a signed comparison would put first), a name that is another's
// start.
TEST(DirectoryListing, NameOrderIsByteOrder)
{
    const std::vector<std::string> names{
        "a", "ab", "abcdefg", "abcdefgh", "abcdefgh0", "abcdefgh\xff", "abcdefgha", "abcdefgi", "abcdefg\x80",
        "abcdefg\xff", "\x80", "\xff\xfe", "\xff", "B", "b", "A", "z", "0", "-", "~", "IMG_0001.jpg", "IMG_0001.JPG",
        "IMG_0001.jpg.part", "IMG_0002.jpg", "report (1).pdf", "report.pdf", "report",
    };
    TestDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const std::string &name : names) {
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + QByteArray::fromStdString(name);
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    const Directory folder(QFile::encodeName(dir.path()), Directory::Links::refuse);
    ASSERT_TRUE(folder.isOpen());
    DirectoryListing listing;
    ASSERT_TRUE(listing.read(folder.fd()));
    std::vector<DirectoryListing::Entry> entries = listing.entries();
    ASSERT_EQ(entries.size(), names.size());
    std::sort(entries.begin(), entries.end(), DirectoryListing::nameOrder);
    std::vector<std::string> sorted;
    for (const DirectoryListing::Entry &entry : entries)
        sorted.emplace_back(entry.name);
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(),
              [](const std::string &a, const std::string &b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
    EXPECT_EQ(sorted, expected);
}

// The access time is read apart from the modification time even when the
// two fall in one millisecond, at its edges, or in the same second only.
TEST(StatAt, AccessDateIsTheFileTimeToTheMillisecond)
{
    TestDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.createFile(QStringLiteral("f")));
    const long long second = 1700000000;
    struct Case
    {
        long long modifiedNanos;
        long long accessedSecond;
        long long accessedNanos;
    };
    const Case cases[] = {
        {5'000'000, second, 5'999'999},     {5'999'999, second, 5'000'000},   {5'999'999, second, 6'000'000},
        {999'999'999, second + 1, 0},       {0, second - 1, 999'999'999},     {123'456'789, second, 123'456'789},
        {0, second, 0},                     {500'000, second + 3600, 500'000},
    };
    for (const Case &c : cases) {
        const struct timespec times[2] = {{time_t(c.accessedSecond), long(c.accessedNanos)},
                                          {time_t(second), long(c.modifiedNanos)}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        const std::optional<FileStat> stat = statAt(AT_FDCWD, path.constData());
        ASSERT_TRUE(stat && stat->accessed);
        EXPECT_EQ(stat->modified, dateFromTimespec(second, c.modifiedNanos));
        EXPECT_EQ(*stat->accessed, dateFromTimespec(c.accessedSecond, c.accessedNanos))
            << c.accessedSecond << "." << c.accessedNanos;
        EXPECT_EQ(stat->accessed->timeSpec(), Qt::UTC);
    }
}

} // namespace
