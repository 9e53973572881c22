/*
 * Tests that folders count as copies only when their real contents agree, and that trashing the
 * suggested marks loses no content. Most tests build trees through FolderCopies and call
 * findAndTrash, which digests everything below the root, finds groups, takes the marks from a
 * DuplicateModel, moves the marked folders out and digests again. Expected groups and marks are
 * written relative to the root and sorted. RandomTree feeds the same path with generated trees,
 * where no exact groups are expected and the check inside findAndTrash is the whole test.
 */
#include "DupesFixtures.h"

#include "Vantrello/cleanup/DuplicateFolderFinder.h"
#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/FileIdentity.h"
#include "Vantrello/platform/Sha256.h"
#include "support/TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <unistd.h>

namespace {

// A home whose Documents folder the library scans as it does for the user;
// the suggested marks go to a Trash folder outside it.
struct FolderCopies
{
    // Must stay the first member: the initializers of root and trash use it, and members are
    // initialized in the order of their declaration.
    TempHome home;
    QString root = home.mkdir("Documents");
    QString trash = home.mkdir("Trash");

    QString at(const QString &relative) const { return root + u'/' + relative; }
    void write(const QString &relative, const QByteArray &bytes) { writeFile(at(relative), bytes); }
    // The target is stored as given, not resolved against the root. "x.bin" therefore points
    // beside the link itself, and a target that does not exist is fine too.
    void link(const QString &target, const QString &relative)
    {
        QDir().mkpath(QFileInfo(at(relative)).path());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(relative)).constData()), 0);
    }
    // Both paths are below the root, and afterwards they are two names of one inode, not two
    // copies.
    void hardLink(const QString &existing, const QString &relative)
    {
        QDir().mkpath(QFileInfo(at(relative)).path());
        ASSERT_EQ(::link(QFile::encodeName(at(existing)).constData(), QFile::encodeName(at(relative)).constData()),
                  0);
    }

    // Scans anew on each call, so the records reflect the disk as it is at that moment.
    QList<FolderGroup> find() const
    {
        return findDuplicateFolders(scanRoots({root}).items, {root}, home.path());
    }

    // Folders of each group relative to the root, sorted; groups sorted.
    QList<QStringList> relative(const QList<FolderGroup> &groups) const
    {
        // Skipping root.size() + 1 characters drops the root and its slash, so "<root>/A/sub"
        // becomes "A/sub". This holds only for folders below the root.
        QList<QStringList> result;
        for (const FolderGroup &group : groups) {
            QStringList folders;
            for (const FolderInfo &folder : group.folders)
                folders.append(folder.path.mid(root.size() + 1));
            folders.sort();
            result.append(folders);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    // The marks the page would suggest for these groups, relative and sorted.
    QStringList suggestedMarks(const QList<FolderGroup> &groups) const
    {
        // A fresh model holds no choices of a user, so the marks are purely what it suggests for
        // these groups.
        DuplicateModel model;
        model.applyFolderResult(groups);
        QStringList marks;
        for (const QString &path : model.markedFolders())
            marks.append(path.mid(root.size() + 1));
        marks.sort();
        return marks;
    }

    // Moves the marked folders into the Trash folder, as a move to the Trash
    // would; a folder already gone with a marked folder above it is skipped.
    void trashMarks(const QStringList &marks) const
    {
        // The running number names the folders inside the Trash, so "Proj 2/a" and "Projectxyz/a"
        // cannot collide there. The marks arrive sorted, which puts a parent before its
        // subfolders: once "A" has moved, "A/sub" no longer exists and is passed over.
        int n = 0;
        for (const QString &mark : marks) {
            if (QFileInfo::exists(at(mark))) {
                ASSERT_TRUE(QDir().rename(at(mark), trash + QStringLiteral("/%1").arg(n++))) << mark.toStdString();
            }
        }
    }

    // Every content below the root: the digests of the files and the texts of
    // the links.
    QSet<QByteArray> contents() const
    {
        // A set, so that two files with equal bytes make one entry. The entry vanishes only when
        // the last of them leaves the root, which is exactly the loss that findAndTrash looks for.
        // Hidden is needed for entries such as .env, and System for links whose target does not
        // exist.
        QSet<QByteArray> found;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            // Links are tested first because isFile follows them: a link to a file would otherwise
            // count as another copy of its target's content.
            if (info.isSymLink()) {
                char target[4096];
                const ssize_t n = ::readlink(QFile::encodeName(info.filePath()).constData(), target, sizeof target);
                // readlink adds no terminating zero and returns -1 on failure, so the length is
                // passed on and held at 0 or above. The prefix keeps link texts apart from file
                // digests.
                found.insert("link:" + QByteArray(target, int(qMax<ssize_t>(n, 0))));
            } else if (info.isFile()) {
                QFile file(info.filePath());
                if (file.open(QIODevice::ReadOnly)) {
                    Sha256 hash;
                    hash.add(file.readAll());
                    found.insert(hash.finish());
                }
            }
        }
        return found;
    }

    // Finds the groups, suggests the marks, trashes them and checks that
    // every content is still below the root.
    struct Outcome
    {
        QList<QStringList> groups;
        QStringList marks;
    };
    Outcome findAndTrash() const
    {
        // Has to be taken before the move. Only contents that were there before are looked for
        // afterwards; where they lie by then does not matter.
        const QSet<QByteArray> before = contents();
        const QList<FolderGroup> groups = find();
        Outcome outcome{relative(groups), suggestedMarks(groups)};
        trashMarks(outcome.marks);
        const QSet<QByteArray> after = contents();
        for (const QByteArray &content : before)
            EXPECT_TRUE(after.contains(content)) << "a content has no copy left outside the Trash";
        return outcome;
    }
};

// Two files of the same names and sizes in folder A; `change` makes B from A.
struct CopyCase
{
    const char *name;
    std::function<void(FolderCopies &)> change;
    bool grouped;
};

TEST(FolderCopies, NamesAndSizesAloneMakeNoCopy)
{
    // Two files of 60000 bytes give each folder 120000, enough to be reported, so a pair that is
    // not grouped was turned down for its contents and not for its size.
    const QByteArray x = contentsFor("x", 60000);
    const QByteArray y = contentsFor("y", 60000);
    // Changing one bit in the middle keeps the length, the beginning and the end equal, so a
    // comparison of sizes or of the first and last bytes alone would miss it.
    QByteArray yChanged = y;
    yChanged[30000] = char(yChanged[30000] ^ 1);
    const QList<CopyCase> cases{
        {"a true copy", [&](FolderCopies &f) { f.write("B/y.bin", y); }, true},
        {"one byte apart", [&](FolderCopies &f) { f.write("B/y.bin", yChanged); }, false},
        {"a few bytes longer in the same blocks", [&](FolderCopies &f) { f.write("B/y.bin", y + "abc"); }, false},
        {"a hidden file only in the copy",
         [&](FolderCopies &f) {
             f.write("B/y.bin", y);
             f.write("B/.env", "SECRET=1\n");
         },
         false},
        {"a hidden folder only in the copy",
         [&](FolderCopies &f) {
             f.write("B/y.bin", y);
             f.write("B/.git/HEAD", "ref: refs/heads/main\n");
         },
         false},
        {"a link where the original has the file",
         [&](FolderCopies &f) { f.link(f.at("A/y.bin"), "B/y.bin"); },
         false},
        {"a hard link of the original's file",
         [&](FolderCopies &f) { f.hardLink("A/y.bin", "B/y.bin"); },
         false},
    };
    for (const CopyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, since findAndTrash moves folders away and would disturb the
        // next one.
        FolderCopies fixture;
        fixture.write("A/x.bin", x);
        fixture.write("A/y.bin", y);
        fixture.write("B/x.bin", x);
        c.change(fixture);
        const auto outcome = fixture.findAndTrash();
        if (c.grouped) {
            EXPECT_EQ(outcome.groups, (QList<QStringList>{{"A", "B"}}));
            EXPECT_EQ(outcome.marks, (QStringList{"B"}));
        } else {
            EXPECT_TRUE(outcome.groups.isEmpty());
            EXPECT_TRUE(outcome.marks.isEmpty());
        }
    }
}

TEST(FolderCopies, SizesAFewBytesApartLookAlikeInTheRecords)
{
    FolderCopies f;
    // The fixture above only proves something when the library's records of
    // the two folders agree: the recorded size counts allocated blocks.
    f.write("A/x.bin", contentsFor("x", 60000));
    f.write("A/y.bin", contentsFor("y", 60000));
    f.write("B/x.bin", contentsFor("x", 60000));
    f.write("B/y.bin", contentsFor("y", 60000) + "abc");
    // With blocks of 4096 bytes, 60000 and 60003 bytes both take 15 blocks, or 61440 bytes, so the
    // records cannot tell the two files apart and only reading them can.
    QHash<QString, qint64> sizes;
    for (const FileItem &item : scanRoots({f.root}).items)
        sizes.insert(item.path().mid(f.root.size() + 1), item.size());
    EXPECT_EQ(sizes.value("A/y.bin"), sizes.value("B/y.bin"));
    EXPECT_TRUE(f.find().isEmpty());
}

TEST(FolderCopies, LinksCompareByTheirText)
{
    FolderCopies f;
    for (const char *folder : {"A", "B", "C"}) {
        f.write(QStringLiteral("%1/x.bin").arg(folder), contentsFor("x", 70000));
        f.write(QStringLiteral("%1/y.bin").arg(folder), contentsFor("y", 70000));
    }
    // A/latest and B/latest lead to different files but hold the same text, so they match. C
    // differs from them in nothing but this text.
    f.link("x.bin", "A/latest");
    f.link("x.bin", "B/latest");
    f.link("y.bin", "C/latest");
    const auto outcome = f.findAndTrash();
    EXPECT_EQ(outcome.groups, (QList<QStringList>{{"A", "B"}}));
    EXPECT_EQ(outcome.marks, (QStringList{"B"}));
}

TEST(FolderCopies, MembersThatDifferFormTheirOwnGroup)
{
    FolderCopies f;
    // Four folders alike by names and sizes: two pairs by content.
    for (const char *folder : {"A", "B", "C", "D"})
        f.write(QStringLiteral("%1/x.bin").arg(folder), contentsFor("x", 70000));
    // The pairs are interleaved, A with C and B with D, so splitting the four folders by their
    // order would give wrong groups.
    for (const char *folder : {"A", "C"})
        f.write(QStringLiteral("%1/y.bin").arg(folder), contentsFor("first", 70000));
    for (const char *folder : {"B", "D"})
        f.write(QStringLiteral("%1/y.bin").arg(folder), contentsFor("second", 70000));
    const auto outcome = f.findAndTrash();
    EXPECT_EQ(outcome.groups, (QList<QStringList>{{"A", "C"}, {"B", "D"}}));
    EXPECT_EQ(outcome.marks, (QStringList{"C", "D"}));
}

TEST(FolderCopies, NestedSubfoldersAlikeByNamesAndSizes)
{
    // a/ and b/ hold files of the same names and sizes with other contents.
    struct Case
    {
        const char *name;
        // Written after both projects are complete, so it makes the two top folders differ while
        // their subfolders a and b stay true copies.
        QString extra; // a hidden file only in one copy, or nothing
        QList<QStringList> groups;
        QStringList marks;
    };
    // When the whole projects match, one group covers their subfolders as well. When the tops
    // differ, each matching pair of subfolders has to be reported by itself.
    const QList<Case> cases{
        {"the projects are copies", {}, {{"Proj 2", "Projectxyz"}}, {"Proj 2"}},
        {"the projects differ at the top",
         "Projectxyz/.env",
         {{"Proj 2/a", "Projectxyz/a"}, {"Proj 2/b", "Projectxyz/b"}},
         {"Projectxyz/a", "Projectxyz/b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FolderCopies fixture;
        for (const char *top : {"Proj 2", "Projectxyz"}) {
            for (const char *sub : {"a", "b"}) {
                for (const char *name : {"x", "y"}) {
                    // The seed is made of subfolder and file name, such as "ax", and leaves out
                    // the project. Both projects thus get equal files, while a/x.bin and b/x.bin
                    // have the same size and other bytes.
                    fixture.write(QStringLiteral("%1/%2/%3.bin").arg(top, sub, name),
                                  contentsFor(QStringLiteral("%1%2").arg(sub, name), 70000));
                }
            }
        }
        if (!c.extra.isEmpty())
            fixture.write(c.extra, "KEY=1\n");
        const auto outcome = fixture.findAndTrash();
        EXPECT_EQ(outcome.groups, c.groups);
        EXPECT_EQ(outcome.marks, c.marks);
    }
}

TEST(FolderCopies, SiblingSubfoldersAlikeByNamesAndSizes)
{
    // Here the lookalikes share one parent and there is no second project, so nothing at all may
    // be grouped or marked.
    FolderCopies f;
    for (const char *sub : {"a", "b"}) {
        for (const char *name : {"x", "y"})
            f.write(QStringLiteral("P/%1/%2.bin").arg(sub, name), contentsFor(QStringLiteral("%1%2").arg(sub, name), 70000));
    }
    const auto outcome = f.findAndTrash();
    EXPECT_TRUE(outcome.groups.isEmpty());
    EXPECT_TRUE(outcome.marks.isEmpty());
}

TEST(FolderCopies, EachGroupRecordsEverythingItsFoldersHeld)
{
    // What a move to the Trash checks again: every entry on disk, the
    // folder itself first, hidden entries and links included.
    FolderCopies f;
    for (const char *folder : {"A", "B"}) {
        f.write(QStringLiteral("%1/x.bin").arg(folder), contentsFor("x", 70000));
        f.write(QStringLiteral("%1/sub/y.bin").arg(folder), contentsFor("y", 70000));
        f.write(QStringLiteral("%1/.env").arg(folder), "K=1");
        f.link("x.bin", QStringLiteral("%1/latest").arg(folder));
    }
    const QList<FolderGroup> groups = f.find();
    // An assertion and not an expectation, because groups[0] below needs the group to exist.
    ASSERT_EQ(groups.size(), 1);
    for (const QString &folder : {f.at("A"), f.at("B")}) {
        QStringList paths;
        // The entries are looked up by the folder's absolute path, and each member of the group
        // has a list of its own.
        for (const FoundFile &file : groups[0].found.value(folder)) {
            paths.append(file.path);
            // Stops the test before the optional is dereferenced on the next line.
            ASSERT_TRUE(file.identity.has_value());
            EXPECT_TRUE(stillIdentical(file.path, *file.identity)) << file.path.toStdString();
        }
        ASSERT_FALSE(paths.isEmpty());
        // The folder has to come first, so it is checked and taken off before sorting. The order
        // of the remaining entries is left open.
        EXPECT_EQ(paths.takeFirst(), folder);
        paths.sort();
        EXPECT_EQ(paths, (QStringList{folder + "/.env", folder + "/latest", folder + "/sub", folder + "/sub/y.bin",
                                      folder + "/x.bin"}));
    }
}

// Random trees: project folders with subfolders, hidden entries and links;
// then copies of some of them, true ones and ones that differ in one file, in
// a hidden entry or in a link, copies nested inside other copies, and
// copies made of hard links.
class RandomTree
{
public:
    // Keeps a reference, so the fixture must outlive the tree. The seed fixes every later choice,
    // so a failing seed can be run again; adding or moving a call to m_random changes all trees
    // that follow from it.
    RandomTree(FolderCopies &fixture, unsigned seed) : m_fixture(fixture), m_random(seed) {}

    void build()
    {
        QStringList projects;
        for (int p = 0; p < 6; ++p) {
            const QString name = QStringLiteral("proj%1").arg(p);
            makeProject(name, 0);
            projects.append(name);
        }
        for (int c = 0; c < 10; ++c) {
            // The list grows below, so a source may itself be a copy, or a folder inside another
            // project.
            const QString source = projects.at(int(m_random() % projects.size()));
            const QString copy = QStringLiteral("copy%1%2").arg(c).arg(m_random() % 2 ? QStringLiteral(" 2") : QString());
            QString target = copy;
            if (m_random() % 3 == 0)
                target = projects.at(int(m_random() % projects.size())) + u'/' + copy;
            // With source proj1, the target proj1/copy3 becomes copy3. copyTree creates the target
            // before it lists the source, so a copy inside its own source would find itself there
            // and recurse without end.
            if (target.startsWith(source + u'/'))
                target = copy; // never a copy inside its own source
            // Values 0 and 4 leave a true copy, 1 to 3 each add one difference, and 5 links the
            // files instead of copying them.
            const int how = int(m_random() % 6);
            copyTree(m_fixture.at(source), m_fixture.at(target), how == 5);
            switch (how) {
            case 1:
                flipOneByte(target);
                break;
            // The number of the copy is part of the name, so two copies altered in this way differ
            // from each other as well as from their source.
            case 2:
                m_fixture.write(target + QStringLiteral("/.hidden-%1").arg(c), "only here");
                break;
            case 3:
                m_fixture.link(QStringLiteral("elsewhere-%1").arg(c), target + QStringLiteral("/.link"));
                break;
            default:
                break;
            }
            // About one copy in four can be copied again or receive other copies, which makes
            // chains and deeper nesting.
            if (m_random() % 4 == 0)
                projects.append(target);
        }
    }

private:
    void makeProject(const QString &name, int depth)
    {
        // At least two files, so the link made below to f0.bin or f1.bin has a target in every
        // folder.
        const int files = 2 + int(m_random() % 3);
        for (int f = 0; f < files; ++f) {
            // Few sizes and names, so that many folders look alike by them.
            const qint64 size = 30000 + 10000 * qint64(m_random() % 3);
            const QString file = QStringLiteral("%1/f%2.bin").arg(name).arg(f);
            // Four possible seeds for each file number and three sizes: many files agree in name
            // and size but not in bytes, and some agree in all three.
            m_fixture.write(file, contentsFor(QStringLiteral("%1-%2").arg(m_random() % 4).arg(f), size));
        }
        if (m_random() % 2)
            m_fixture.write(name + "/.settings", QByteArray::number(quint64(m_random() % 3)));
        if (m_random() % 3 == 0)
            m_fixture.link(QStringLiteral("f%1.bin").arg(m_random() % 2), name + "/current");
        // The first call passes 0, so a project goes at most three folders deep, with up to two
        // subfolders in each folder above the last level.
        if (depth < 2) {
            for (int s = int(m_random() % 3); s > 0; --s)
                makeProject(name + QStringLiteral("/sub%1").arg(s), depth + 1);
        }
    }

    // A copy of the tree at `from` at `to`: files copied (or hard-linked),
    // links made again with the same text.
    void copyTree(const QString &from, const QString &to, bool hardLinks)
    {
        QDir().mkpath(to);
        // Hidden and System bring along .settings and dangling links; without them a copy meant to
        // be true would lack entries of its source.
        const QFileInfoList entries =
            QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QString target = to + u'/' + entry.fileName();
            const QByteArray source = QFile::encodeName(entry.filePath());
            // Comes before the isDir test, which follows links and would copy a linked folder as a
            // real one.
            if (entry.isSymLink()) {
                char text[4096];
                const ssize_t n = ::readlink(source.constData(), text, sizeof text);
                ASSERT_GT(n, 0);
                ASSERT_EQ(::symlink(QByteArray(text, int(n)).constData(), QFile::encodeName(target).constData()), 0);
            } else if (entry.isDir()) {
                copyTree(entry.filePath(), target, hardLinks);
            } else if (hardLinks) {
                ASSERT_EQ(::link(source.constData(), QFile::encodeName(target).constData()), 0);
            } else {
                QFile file(entry.filePath());
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                writeFile(target, file.readAll());
            }
        }
    }

    // Changes the first .bin file that the iterator meets and then stops. Files copied without
    // hard links have inodes of their own, so the source keeps its bytes.
    void flipOneByte(const QString &folder)
    {
        QDirIterator it(m_fixture.at(folder), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.fileName().endsWith(".bin") && file.open(QIODevice::ReadWrite)) {
                // Offset 1000 lies inside the smallest generated file of 30000 bytes. The second
                // seek is needed because reading moved the position to 1001. The XOR changes the
                // byte whatever its value, and the length stays the same.
                file.seek(1000);
                const char byte = file.read(1).at(0);
                file.seek(1000);
                file.write(QByteArray(1, char(byte ^ 0x40)));
                return;
            }
        }
    }

    FolderCopies &m_fixture;
    std::mt19937 m_random;
};

TEST(FolderCopies, SuggestedMarksNeverCostTheLastCopyOfAnything)
{
    int groupsSeen = 0;
    for (unsigned seed : {1u, 2u, 3u, 5u, 8u, 13u}) {
        SCOPED_TRACE(seed);
        FolderCopies fixture;
        RandomTree tree(fixture, seed);
        tree.build();
        const auto outcome = fixture.findAndTrash();
        // The property itself is checked inside findAndTrash. The sum only shows that the seeds
        // produced groups, since with none found nothing would be trashed and every check would
        // pass.
        groupsSeen += int(outcome.groups.size());
    }
    EXPECT_GT(groupsSeen, 0) << "the trees hold no copy at all: the property is not being tried";
}

} // namespace
