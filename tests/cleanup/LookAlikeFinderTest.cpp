/*
 * Tests the search for similar pictures at three levels: the distances between prints of generated
 * photos, the finder's grouping rules, and the complete search on files written to disk. The rule
 * tests replace print making with a table, which makes distances exact and shows which files were
 * examined. The last test leaves that argument out and so runs on prints of its real files.
 * Creation dates matter throughout, because they decide which photos are examined and which are
 * near enough in order to be compared.
 */
#include "DupesFixtures.h"
#include "GeneratedPhotos.h"

#include "Vantrello/cleanup/LookAlikeFinder.h"
#include "support/TestDir.h"

#include <QMutex>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// ---- The print's calibration on generated photos ---------------------------

TEST(FeaturePrintCalibration, ChangedCopiesStayCloseAndUnrelatedPhotosFar)
{
    // Every kind of change except `none`, which would compare a photo with itself.
    const QList<PhotoChange> changes{PhotoChange::reencoded, PhotoChange::resized, PhotoChange::brightened,
                                     PhotoChange::cropped};
    QList<FeaturePrint> originals;
    // Ends as the largest distance between a photo and a changed copy, so it starts at zero and
    // grows.
    float closest = 0;
    for (quint32 seed = 1; seed <= 24; ++seed) {
        const QImage photo = generatedPhoto(seed);
        const FeaturePrint original = *FeaturePrint::ofImage(photo);
        originals.append(original);
        for (PhotoChange change : changes) {
            const float distance = original.distance(*FeaturePrint::ofImage(changedPhoto(photo, change)));
            closest = std::max(closest, distance);
            // The limits here and below, 0.3 and 0.9, leave room on both sides of the 0.45 that
            // most finder tests use as threshold.
            EXPECT_LT(distance, 0.3f) << "seed " << seed << " change " << int(change);
        }
    }
    // Ends as the smallest distance between two unrelated photos, so it starts high and shrinks.
    float farthest = 2;
    // Compares each pair once, 276 pairs for 24 photos. Index 0 holds seed 1, hence the + 1 in the
    // message.
    for (qsizetype i = 0; i < originals.size(); ++i) {
        for (qsizetype j = i + 1; j < originals.size(); ++j) {
            const float distance = originals.at(i).distance(originals.at(j));
            farthest = std::min(farthest, distance);
            EXPECT_GT(distance, 0.9f) << "seeds " << i + 1 << " and " << j + 1;
        }
    }
    // Printed on success too, so a shrinking margin shows before a limit is crossed.
    std::printf("[          ] largest distance of a changed copy %.3f, smallest between unrelated %.3f\n",
                closest, farthest);
}

TEST(FeaturePrintCalibration, PrintIsUnitLengthAndNullImageHasNone)
{
    const FeaturePrint print = *FeaturePrint::ofImage(generatedPhoto(7, QSize(300, 500)));
    // The sum of squares is the squared length, which is 1 exactly when the length is 1. The
    // tolerance covers float rounding.
    double length = 0;
    for (float value : print.values())
        length += double(value) * value;
    EXPECT_NEAR(length, 1.0, 1e-4);
    EXPECT_FALSE(FeaturePrint::ofImage(QImage()).has_value());
    // A flat grey image has no shape and no colour: still a print, not a crash.
    QImage flat(64, 64, QImage::Format_RGB32);
    flat.fill(Qt::gray);
    EXPECT_TRUE(FeaturePrint::ofImage(flat).has_value());
}

TEST(FeaturePrintCalibration, UnreadableFilesGiveNoPrint)
{
    TestDir dir;
    // Two different failures must end the same way: a file that cannot be decoded and a path with
    // no file.
    EXPECT_FALSE(featurePrint(dir.createFile("broken.jpg", "not an image at all")).has_value());
    EXPECT_FALSE(featurePrint(dir.filePath("missing.jpg")).has_value());
    // A large photo and a small copy of it: the print comes from a thumbnail.
    const QImage large = generatedPhoto(3, QSize(2400, 1800));
    ASSERT_TRUE(savePhoto(large, dir.filePath("large.png")));
    // The copy differs in size, 400x300 against 2400x1800, and in format, so both effects add to
    // the distance.
    ASSERT_TRUE(savePhoto(large.scaledToWidth(400, Qt::SmoothTransformation), dir.filePath("small.jpg")));
    const auto largePrint = featurePrint(dir.filePath("large.png"));
    const auto smallPrint = featurePrint(dir.filePath("small.jpg"));
    // Both prints must exist before they are dereferenced below.
    ASSERT_TRUE(largePrint && smallPrint);
    EXPECT_LT(largePrint->distance(*smallPrint), 0.3f);
}

// ---- The finder's rules, with prints given by a table ----------------------

// Prints from a table keyed by file name; names not in the table have none.
// Records which files were asked for.
class PrintTable
{
public:
    // Setting a name again replaces its print. Fill the table before the finder runs, as this
    // takes no lock.
    void set(const QString &name, std::vector<float> values) { m_prints.insert(name, FeaturePrint(std::move(values))); }

    // The returned function keeps a pointer to this table, so the table must outlive every use of
    // it. Calls may come from several threads at once, hence the lock.
    FeaturePrintMaker maker()
    {
        return [this](const QString &path) -> std::optional<FeaturePrint> {
            // The folder is dropped, so files of the same name in different folders would share a
            // print. Without a slash, lastIndexOf() gives -1 and the whole string is used.
            const QString name = path.mid(path.lastIndexOf(u'/') + 1);
            QMutexLocker lock(&m_mutex);
            // Recorded before the lookup, so a file without a print still counts as asked for.
            m_asked.insert(name);
            const auto it = m_prints.constFind(name);
            return it == m_prints.cend() ? std::nullopt : std::optional<FeaturePrint>(*it);
        };
    }
    // Takes no lock, so call it after the finder has returned.
    QSet<QString> asked() const { return m_asked; }

private:
    QHash<QString, FeaturePrint> m_prints;
    QSet<QString> m_asked;
    QMutex m_mutex;
};

// All these photos share one folder, where names that differ only in extension are joined without
// prints. Tests about distance must therefore use different base names.
FileItem photo(const QString &name, qint64 createdSeconds, qint64 size = 1000)
{
    return makeItem({QStringLiteral("/p/") + name, size, testDate(createdSeconds)});
}

TEST(LookAlikeFinder, TooFewCandidatesGiveNothingAndOnlyFinalProgress)
{
    // With the text file the lists hold one and two items, so the second case shows that a file
    // that is no photo does not make up the pair.
    for (int count : {0, 1}) {
        PrintTable table;
        QList<FileItem> items{makeItem({"/p/notes.txt", 10})};
        for (int i = 0; i < count; ++i)
            items.append(photo(QStringLiteral("a%1.jpg").arg(i), i));
        QList<double> reports;
        EXPECT_TRUE(findLookAlikes(items, 0.45f, [&](double f) { reports.append(f); }, table.maker()).isEmpty());
        EXPECT_EQ(reports, QList<double>{1.0});
        // A single photo has nothing to be compared with, so no print may be made for it.
        EXPECT_TRUE(table.asked().isEmpty());
    }
}

TEST(LookAlikeFinder, OnlyPhotoCandidatesAreExamined)
{
    PrintTable table;
    QList<FileItem> items;
    // All nine get the image category, so the first seven can be refused only for their extension.
    for (const char *name : {"a.gif", "b.svg", "c.ico", "d.icns", "e.psd", "f.ai", "g.eps", "h.jpg", "i.png"})
        items.append(makeItem({QStringLiteral("/p/") + QLatin1String(name), 1000, testDate(0), FileCategory::images}));
    // The size limit is exclusive: 60000000 bytes is out and one byte less is in.
    items.append(makeItem({"/p/big.jpg", 60000000}));
    items.append(makeItem({"/p/almost.jpg", 59999999}));
    items.append(makeItem({"/p/doc.pdf", 1000}));
    findLookAlikes(items, 0.45f, {}, table.maker());
    EXPECT_EQ(table.asked(), (QSet<QString>{"h.jpg", "i.png", "almost.jpg"}));
}

TEST(LookAlikeFinder, OnlyTheNewest4000AreExamined)
{
    // No prints are needed, because the test looks at what was asked for and not at the groups.
    PrintTable table;
    QList<FileItem> items;
    // Given newest first, so the cut must follow the creation date.
    for (int i = 4000; i >= 0; --i)
        items.append(photo(QStringLiteral("p%1.jpg").arg(i), i));
    findLookAlikes(items, 0.45f, {}, table.maker());
    // One photo over the limit is given, and the oldest, p0, is the one left out.
    EXPECT_EQ(table.asked().size(), 4000);
    EXPECT_FALSE(table.asked().contains("p0.jpg"));
    EXPECT_TRUE(table.asked().contains("p1.jpg"));
}

TEST(LookAlikeFinder, DistanceMustBeStrictlyBelowTheThreshold)
{
    // Orthogonal prints lie exactly 4 apart.
    struct Case { float threshold; bool grouped; };
    // The first case is the boundary itself: a distance equal to the threshold does not group.
    for (const Case &c : {Case{4.0f, false}, Case{4.01f, true}, Case{3.99f, false}}) {
        PrintTable table;
        table.set("a.jpg", {1.0f, 0.0f});
        table.set("b.jpg", {0.0f, 1.0f});
        const auto groups = findLookAlikes({photo("a.jpg", 0), photo("b.jpg", 1)}, c.threshold, {}, table.maker());
        EXPECT_EQ(groups.size(), c.grouped ? 1 : 0) << c.threshold;
    }
}

TEST(LookAlikeFinder, EachPhotoIsComparedWithTheNext14Only)
{
    // Every photo has a print of its own (orthogonal to all others) except
    // the later photo of a pair that a case makes alike, which copies the
    // earlier one's.
    struct Case { QList<std::pair<int, int>> alike; QList<QStringList> expected; };
    // In the second case the two prints are identical, so nothing but the gap of 15 positions
    // keeps the photos apart.
    const QList<Case> cases{
        {{{0, 14}}, {{"p0.jpg", "p14.jpg"}}},
        {{{0, 15}}, {}},
        // Photos 15 or more apart still meet through photos between them.
        {{{0, 10}, {10, 20}}, {{"p0.jpg", "p10.jpg", "p20.jpg"}}},
    };
    for (const Case &c : cases) {
        PrintTable table;
        QList<FileItem> items;
        // For each photo, the one coordinate of its print that is 1. Equal entries mean identical
        // prints.
        QList<int> axis;
        for (int i = 0; i < 21; ++i) {
            axis.append(i);
            for (const auto &[a, b] : c.alike) {
                // The earlier photo's entry is already final, so chains work: with {0, 10} and
                // {10, 20}, photo 10 takes axis 0 and photo 20 then takes it from photo 10.
                if (i == b)
                    axis[i] = axis[a];
            }
            // One coordinate per photo, so the length must match the loop's 21.
            std::vector<float> values(21, 0.0f);
            values[size_t(axis[i])] = 1.0f;
            // Dates rise with i, so a photo's number is also its place in creation order.
            items.append(photo(QStringLiteral("p%1.jpg").arg(i), i));
            table.set(items.last().name(), values);
        }
        EXPECT_EQ(groupNames(findLookAlikes(items, 0.45f, {}, table.maker()), false), c.expected);
    }
}

TEST(LookAlikeFinder, SameNameInOneFolderJoinsWithoutPrints)
{
    // Names are case-sensitive here: only the extension may differ, in
    // anything; the rest of the path must match exactly.
    struct Case
    {
        const char *first;
        const char *second;
        bool joined;
    };
    const Case cases[] = {
        {"/p/IMG_1.HEIC", "/p/IMG_1.jpg", true},
        {"/p/IMG_1.HEIC", "/p/IMG_1.JPG", true},
        {"/p/Report.png", "/p/Report.PNG", true},
        {"/p/Report.png", "/p/report.PNG", false},
        {"/p/Report.png", "/p/report.png", false},
        {"/p/IMG_0001.HEIC", "/p/img_0001.jpg", false},
        {"/Photos/a.jpg", "/photos/a.png", false},
        {"/p/Photo.jpg", "/q/Photo.png", false},
    };
    for (const Case &c : cases) {
        // With an empty table, a group can come from the names alone.
        PrintTable table; // no prints at all
        const QList<FileItem> items{
            makeItem({QString::fromUtf8(c.first), 1000, testDate(0), FileCategory::images}),
            makeItem({QString::fromUtf8(c.second), 900, testDate(5), FileCategory::images}),
        };
        const auto groups = findLookAlikes(items, 0.45f, {}, table.maker());
        // Stops the test on a wrong count, since first() below needs a group.
        ASSERT_EQ(groups.size(), c.joined ? 1 : 0) << c.first << " " << c.second;
        if (c.joined) {
            // Photos joined by name count as similar, not exact, although no picture was compared.
            EXPECT_EQ(groups.first().kind, DuplicateGroup::Kind::similar);
        }
    }
}

TEST(LookAlikeFinder, ProgressOfTwentyFiveCandidates)
{
    // None of the photos has a print, and progress must still advance through all of them.
    PrintTable table;
    QList<FileItem> items;
    for (int i = 0; i < 25; ++i)
        items.append(photo(QStringLiteral("p%1.jpg").arg(i), i));
    QList<double> reports;
    findLookAlikes(items, 0.45f, [&](double f) { reports.append(f); }, table.maker());
    // Four reports for 25 photos, so progress comes in steps and not per photo. The count is
    // asserted because the lines below index the list.
    ASSERT_EQ(reports.size(), 4);
    EXPECT_DOUBLE_EQ(reports[0], 0.0);
    EXPECT_DOUBLE_EQ(reports[1], 0.36);
    EXPECT_DOUBLE_EQ(reports[2], 0.72);
    EXPECT_DOUBLE_EQ(reports[3], 1.0);
}

TEST(LookAlikeFinder, KeeperHasMostPixelsThenLargestFileThenOldest)
{
    TestDir dir;
    // `pixels` is the real size of the image written to disk, while `size` is just the byte count
    // stated in the item and need not match the file.
    struct Photo { QSize pixels; qint64 size; };
    struct Case { Photo older; Photo newer; bool keepNewer; };
    // Each row settles one step of the tie-break. In the first, 1200 pixels beat 600 despite fewer
    // bytes; in the last, 9000 bytes do not help a file whose pixels cannot be read.
    const QList<Case> cases{
        {{{30, 20}, 5000}, {{40, 30}, 1000}, true},   // more pixels, smaller file
        {{{40, 30}, 900}, {{40, 30}, 1000}, true},    // same pixels, larger file
        {{{40, 30}, 1000}, {{40, 30}, 1000}, false},  // identical: the older
        {{{40, 30}, 1000}, {{0, 0}, 9000}, false},    // unreadable counts 0 pixels
    };
    int n = 0;
    for (const Case &c : cases) {
        QList<FileItem> items;
        for (const Photo &p : {c.older, c.newer}) {
            // Both files of a case are called "shot" in a folder of their own, with different
            // extensions, so they are joined by name and do not mix with other cases.
            const QString path = dir.filePath(QStringLiteral("k%1/shot.%2").arg(n).arg(items.isEmpty() ? "png" : "jpg"));
            if (p.pixels.isEmpty()) {
                // createFile() is given a path relative to the test folder, so the folder's path
                // and the slash after it are cut off.
                dir.createFile(path.mid(dir.path().size() + 1), "broken");
            } else {
                // Saving an image does not create missing folders.
                dir.createDir(QStringLiteral("k%1").arg(n));
                QImage image(p.pixels, QImage::Format_RGB32);
                image.fill(Qt::darkCyan);
                ASSERT_TRUE(savePhoto(image, path));
            }
            // The list size is 0 for the first photo and 1 for the second, which makes the first
            // the older one.
            items.append(makeItem({path, p.size, testDate(items.size())}));
        }
        PrintTable table; // joined by name only
        const auto groups = findLookAlikes(items, 0.45f, {}, table.maker());
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups.first().keep, items.at(c.keepNewer ? 1 : 0).path()) << "case " << n;
        ++n;
    }
}

// ---- The whole finder on generated photos ----------------------------------

TEST(LookAlikeFinder, FindsChangedCopiesOfGeneratedPhotos)
{
    TestDir dir;
    QList<FileItem> items;
    int created = 0;
    // Each call moves the creation date on by one, so the order of the calls below is the order of
    // age.
    const auto add = [&](const QImage &image, const QString &name) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(savePhoto(image, path));
        items.append(itemForFile(path, testDate(created++)));
    };
    const QImage beach = generatedPhoto(101);
    const QImage forest = generatedPhoto(202);
    // Copies are mixed with unrelated photos, so matches are not neighbours. With eight photos in
    // all, each pair is still within the 14 that are compared.
    add(beach, "beach.jpg");
    add(generatedPhoto(301), "other1.jpg");
    add(changedPhoto(beach, PhotoChange::resized), "beach small.jpg");
    add(forest, "forest.png");
    add(changedPhoto(beach, PhotoChange::cropped), "beach cropped.jpg");
    add(generatedPhoto(302), "other2.png");
    add(changedPhoto(forest, PhotoChange::brightened), "forest light.jpg");
    add(generatedPhoto(303), "other3.jpg");
    // Exists on disk but is not put in `items`, which is what the finder is given.
    dir.createFile("notes.txt", "text");

    QList<double> reports;
    const auto groups = findLookAlikes(items, 0.45f, [&](double f) { reports.append(f); });
    // Groups and the names in them are expected in order of creation.
    EXPECT_EQ(groupNames(groups, false), (QList<QStringList>{{"beach.jpg", "beach small.jpg", "beach cropped.jpg"},
                                                      {"forest.png", "forest light.jpg"}}));
    // Brightening keeps the pixel count, so forest.png and its lighter copy tie at 960x720 and the
    // byte size of the saved files decides. Either is accepted here, while beach.jpg has clearly
    // more pixels than its copies.
    for (const DuplicateGroup &group : groups) {
        // The originals have the most pixels (the cropped and small copies fewer).
        EXPECT_TRUE(group.keep.endsWith("beach.jpg") || group.keep.endsWith("forest.png")
                    || group.keep.endsWith("forest light.jpg"))
            << group.keep.toStdString();
    }
    EXPECT_EQ(reports.last(), 1.0);
    // Progress may repeat a value but must not go back.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

} // namespace
