#include "DupesFixtures.h"

#include "Vantrello/cleanup/ExactCopyFinder.h"
#include "support/ItemNames.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray randomBytes(qsizetype length, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(length, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A fixture of files whose records carry a size the test chooses (the
// library records allocated bytes, which need not match the length).
class Tree
{
public:
    FileItem add(const QString &name, const QByteArray &bytes, std::optional<qint64> recorded = {},
                 std::optional<FileCategory> category = {})
    {
        const QString path = m_dir.createFile(name, bytes);
        const FileItem item = makeItem({path, recorded.value_or(bytes.size()), testDate(m_items.size()), category});
        m_items.append(item);
        return item;
    }
    const QList<FileItem> &items() const { return m_items; }
    TestDir &dir() { return m_dir; }

private:
    TestDir m_dir;
    QList<FileItem> m_items;
};

TEST(ExactCopyFinder, GroupBySizeKeepsInputOrder)
{
    const QList<FileItem> items{makeItem({"/a", 5}), makeItem({"/b", 7}), makeItem({"/c", 5})};
    const auto buckets = groupBySize(items);
    EXPECT_EQ(buckets.size(), 2);
    EXPECT_EQ(buckets.value(5), (QList<FileItem>{items[0], items[2]}));
}

TEST(ExactCopyFinder, CopiesOfSeveralSizesAroundTheHeadBoundary)
{
    // Each size gets two identical files, one same-size different file and
    // (above the head) one with the same head but another tail.
    for (qsizetype size : {1, 100, 4096, 4097, 8191, 8192, 8193, 65535, 65536, 65537, 200000, 3 * 1048576 + 17}) {
        Tree tree;
        const QByteArray content = randomBytes(size, quint32(size));
        tree.add("a/original.bin", content);
        tree.add("b/unrelated.bin", randomBytes(size, quint32(size) + 1));
        tree.add("c/copy.bin", content);
        if (size > 4096) {
            QByteArray tail = content;
            tail[size - 1] = char(tail[size - 1] ^ 0x5a);
            tree.add("d/same head.bin", tail);
        }
        if (size > 8192) {
            // Same first and last blocks, another middle.
            QByteArray middle = content;
            middle[size / 2] = char(middle[size / 2] ^ 0x5a);
            tree.add("e/same ends.bin", middle);
        }
        const auto groups = findExactCopies(tree.items(), {});
        ASSERT_EQ(groups.size(), 1) << size;
        EXPECT_EQ(groupNames(groups, true), (QList<QStringList>{{"copy.bin", "original.bin"}})) << size;
        EXPECT_EQ(groups.first().kind, DuplicateGroup::Kind::exact);
        EXPECT_EQ(groups.first().keep, tree.items().first().path()); // created first
    }
}

TEST(ExactCopyFinder, OnlyOrdinaryNonEmptyFilesTakePart)
{
    Tree tree;
    const QByteArray content = randomBytes(3000, 9);
    for (const char *name : {"x.key", "x.pages", "x.numbers", "x.rtfd", "x.app"})
        tree.add(QStringLiteral("p/") + QLatin1String(name), content);
    tree.add("q/tool", content, {}, FileCategory::apps);
    tree.add("e1.txt", {});
    tree.add("e2.txt", {});
    tree.add("e3.txt", "", 0);
    EXPECT_TRUE(findExactCopies(tree.items(), {}).isEmpty());
    tree.add("r/plain.dat", content);
    tree.add("s/plain.dat", content);
    EXPECT_EQ(groupNames(findExactCopies(tree.items(), {}), true), (QList<QStringList>{{"plain.dat", "plain.dat"}}));
}

TEST(ExactCopyFinder, LinksAndRepeatedRecordsOfOneFileAreNoCopies)
{
    // Records of the same size: a link to a file, hard links of one file,
    // and the file again under another path (a second root onto its folder).
    Tree tree;
    const QByteArray content = randomBytes(3000, 11);
    const FileItem original = tree.add("a/original.txt", content, 4096);
    const auto record = [&](const QString &relative) {
        return makeItem({tree.dir().filePath(relative), 4096, testDate(0)});
    };
    ASSERT_EQ(::symlink(QFile::encodeName(original.path()).constData(),
                        QFile::encodeName(tree.dir().filePath("a/link.txt")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(original.path()).constData(),
                     QFile::encodeName(tree.dir().filePath("a/hard.txt")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(tree.dir().filePath("a")).constData(),
                        QFile::encodeName(tree.dir().filePath("mirror")).constData()), 0);
    QList<FileItem> items{record("a/link.txt"), tree.items().first(), record("a/hard.txt"),
                          record("mirror/original.txt")};
    EXPECT_TRUE(findExactCopies(items, {}).isEmpty());

    // A real copy groups with the first record of the file in input order,
    // and the group remembers both as they were before the read.
    const FileItem copy = tree.add("b/copy.txt", content, 4096);
    items.append(copy);
    const QList<DuplicateGroup> groups = findExactCopies(items, {});
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(namesOf(groups.first().items), (QStringList{"original.txt", "copy.txt"}));
    EXPECT_EQ(groups.first().items.first().path(), original.path());
    for (const FileItem &item : groups.first().items) {
        ASSERT_TRUE(groups.first().found.contains(item.path()));
        EXPECT_TRUE(stillIdentical(item.path(), groups.first().found.value(item.path())));
    }
}

TEST(ExactCopyFinder, GroupsOfThreeAndFour)
{
    Tree tree;
    const QByteArray three = randomBytes(70000, 1);
    const QByteArray four = randomBytes(500, 2);
    tree.add("t1", three);
    tree.add("t2", randomBytes(70000, 3));
    tree.add("t3", three);
    for (const char *name : {"f1", "f2", "f3", "f4"})
        tree.add(name, four);
    const auto groups = findExactCopies(tree.items(), {});
    EXPECT_EQ(groupNames(groups, true), (QList<QStringList>{{"f1", "f2", "f3", "f4"}, {"t1", "t3"}}));
    for (const DuplicateGroup &group : groups) {
        EXPECT_EQ(group.keep, group.items.first().path());
        // Every member of every group is remembered as its own file.
        for (const FileItem &item : group.items) {
            ASSERT_TRUE(group.found.contains(item.path()));
            EXPECT_EQ(group.found.value(item.path()), identityOf(item.path()));
        }
    }
}

TEST(ExactCopyFinder, UnreadableAndMissingFilesAreLeftOut)
{
    Tree tree;
    const QByteArray content = randomBytes(2000, 4);
    tree.add("a", content);
    tree.add("b", content);
    const FileItem locked = tree.add("locked", content);
    ASSERT_EQ(::chmod(QFile::encodeName(locked.path()).constData(), 0), 0);
    tree.add("gone", content);
    QFile::remove(tree.items().last().path());
    // A FIFO recorded with the same size must neither hang the search nor join.
    const FileItem fifo = tree.add("pipe", content);
    QFile::remove(fifo.path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.path()).constData(), 0600), 0);
    const auto groups = findExactCopies(tree.items(), {});
    // As root the locked file is still readable; then it joins the group.
    const bool lockedReadable = QFile(locked.path()).open(QIODevice::ReadOnly);
    QStringList expected{"a", "b"};
    if (lockedReadable)
        expected.append("locked");
    EXPECT_EQ(groupNames(groups, true), (QList<QStringList>{expected}));
}

// The descriptors this process has open.
std::vector<int> openDescriptors()
{
    std::vector<int> fds;
    for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        fds.push_back(name.toInt());
    std::sort(fds.begin(), fds.end());
    return fds;
}

TEST(ExactCopyFinder, ClosesEveryFileItOpenedAndNoOther)
{
    // Files are opened a few at a time and closed together: copies, files
    // that cannot be opened or are no regular file between them, and
    // descriptors of the program's own, some with numbers among the files'.
    Tree tree;
    for (int i = 0; i < 60; ++i) {
        const QByteArray content = randomBytes(i % 3 == 0 ? 9000 : 300, quint32(i % 4));
        tree.add(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')), content);
        if (i % 7 == 0) {
            const FileItem fifo = tree.add(QStringLiteral("f%1-pipe").arg(i, 2, 10, QLatin1Char('0')), content);
            QFile::remove(fifo.path());
            ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.path()).constData(), 0600), 0);
        }
        if (i % 11 == 0)
            QFile::remove(tree.add(QStringLiteral("f%1-gone").arg(i, 2, 10, QLatin1Char('0')), content).path());
    }
    std::vector<int> own;
    for (int i = 0; i < 6; ++i)
        own.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ::close(own[1]);
    ::close(own[3]);
    own.erase(own.begin() + 3);
    own.erase(own.begin() + 1);
    const std::vector<int> before = openDescriptors();
    const auto groups = findExactCopies(tree.items(), {});
    EXPECT_EQ(groups.size(), 8);
    EXPECT_EQ(openDescriptors(), before);
    for (int fd : own) {
        EXPECT_NE(::fcntl(fd, F_GETFD), -1) << fd;
        ::close(fd);
    }
}

TEST(ExactCopyFinder, RecordedSizeSeparatesAndSmallRecordsNeedTheWholeFile)
{
    Tree tree;
    const QByteArray content = randomBytes(9000, 5);
    // Same contents, different recorded sizes: never compared.
    tree.add("a", content, 12288);
    tree.add("b", content, 16384);
    EXPECT_TRUE(findExactCopies(tree.items(), {}).isEmpty());

    // Records of at most 64 KiB (a sparse or compressed file can allocate
    // less than its length) whose first 64 KiB agree but whose ends differ:
    // not copies, because the head read did not reach the end.
    Tree sparse;
    QByteArray long1 = randomBytes(200000, 6);
    QByteArray long2 = long1;
    long2[150000] = char(long2[150000] ^ 1);
    sparse.add("s1", long1, 4096);
    sparse.add("s2", long2, 4096);
    sparse.add("s3", long1, 4096);
    EXPECT_EQ(groupNames(findExactCopies(sparse.items(), {}), true), (QList<QStringList>{{"s1", "s3"}}));
}

TEST(ExactCopyFinder, ProgressEveryTwentyFiveFilesThenOne)
{
    Tree none;
    none.add("a", "1");
    none.add("b", "22");
    QList<double> reports;
    EXPECT_TRUE(findExactCopies(none.items(), [&](double f) { reports.append(f); }).isEmpty());
    EXPECT_EQ(reports, QList<double>{1.0});

    Tree tree;
    for (int i = 0; i < 50; ++i)
        tree.add(QStringLiteral("f%1").arg(i), randomBytes(100, quint32(i % 7)));
    reports.clear();
    const auto groups = findExactCopies(tree.items(), [&](double f) { reports.append(f); });
    EXPECT_EQ(reports, (QList<double>{0.5, 1.0, 1.0}));
    EXPECT_EQ(groups.size(), 7);
}

TEST(ExactCopyFinder, SameInputGivesSameGroupsInSameOrder)
{
    Tree tree;
    for (int i = 0; i < 120; ++i)
        tree.add(QStringLiteral("d%1/f%2").arg(i % 5).arg(i), randomBytes(1000 + (i % 4) * 70000, quint32(i % 9)));
    const auto first = findExactCopies(tree.items(), {});
    const auto second = findExactCopies(tree.items(), {});
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.isEmpty());
    for (qsizetype g = 0; g < first.size(); ++g) {
        EXPECT_EQ(first[g].items, second[g].items);
        EXPECT_NE(first[g].id, second[g].id);
        // Members keep input order.
        for (qsizetype m = 1; m < first[g].items.size(); ++m)
            EXPECT_LT(tree.items().indexOf(first[g].items[m - 1]), tree.items().indexOf(first[g].items[m]));
    }
}

} // namespace

TEST(ExactCopyFinder, EndsReadInOneCallTellFilesApartAsTwoReadsDo)
{
    // Around the length up to which a file's first and last blocks come in
    // one read: a change anywhere, also just inside or outside either block,
    // tells a file from the original; only the true copy joins it.
    for (qsizetype size : {8193, 12288, 16383, 16384, 16385, 20000}) {
        Tree tree;
        const QByteArray content = randomBytes(size, quint32(size) * 7);
        tree.add("a/original.bin", content);
        for (qsizetype at : {qsizetype(0), qsizetype(4095), qsizetype(4096), size / 2, size - 4097, size - 4096,
                             size - 1}) {
            QByteArray changed = content;
            changed[at] = char(changed[at] ^ 0x21);
            tree.add(QStringLiteral("b/changed at %1.bin").arg(at), changed);
        }
        tree.add("c/copy.bin", content);
        const auto groups = findExactCopies(tree.items(), {});
        EXPECT_EQ(groupNames(groups, true), (QList<QStringList>{{"copy.bin", "original.bin"}})) << size;
    }
}

TEST(ExactCopyFinder, EveryGroupHasARandomIdOfItsOwn)
{
    Tree tree;
    for (int copies = 0; copies < 40; ++copies) {
        const QByteArray content = randomBytes(100 + copies, quint32(copies));
        tree.add(QStringLiteral("a/%1").arg(copies), content);
        tree.add(QStringLiteral("b/%1").arg(copies), content);
    }
    const auto groups = findExactCopies(tree.items(), {});
    ASSERT_EQ(groups.size(), 40);
    QSet<QUuid> ids;
    for (const DuplicateGroup &group : groups) {
        EXPECT_EQ(group.id.version(), QUuid::Random);
        EXPECT_EQ(group.id.variant(), QUuid::DCE);
        ids.insert(group.id);
    }
    EXPECT_EQ(ids.size(), groups.size());
}
