/*
 * Checks how a file name and an optional content type become a category, and how categories and
 * looks turn into strings and colours. The classification table runs one parameterised test per
 * row, with typeOf() building the content type from a list of families. The string and colour
 * tests walk allFileCategories(); the round trip also pins the enumerators to their position in
 * that list, counted from 0. The minimal look's greys are computed from the same numbers, so
 * reordering the enum shifts names and shades together.
 */
#include "Vantrello/library/FileCategory.h"

#include <gtest/gtest.h>

namespace {

// Families are OR-ed into one bit mask, so a type can belong to several at once, such as movie and
// audio. An empty list adds no bits: the type was reported but has no family, which the table
// keeps apart from std::nullopt.
ContentType typeOf(std::initializer_list<TypeFamily> families)
{
    ContentType type{QStringLiteral("test/type"), QStringLiteral("Test type"), 0};
    for (TypeFamily family : families)
        type.families |= quint16(family);
    return type;
}

struct ClassifyCase
{
    const char *fileName;
    // With std::nullopt no type was reported, and the name alone has to settle the category.
    std::optional<ContentType> type;
    FileCategory expected;
};

// Names the case in test listings by its file name.
void PrintTo(const ClassifyCase &c, std::ostream *out)
{
    *out << c.fileName;
}

class ClassifyFileTest : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(ClassifyFileTest, GivesCategory)
{
    const ClassifyCase &c = GetParam();
    // The message repeats the file name and the expected category as text, since the enum values
    // alone would say little about which row failed.
    EXPECT_EQ(classifyFile(QString::fromUtf8(c.fileName), c.type), c.expected)
        << c.fileName << " expected " << fileCategoryString(c.expected).toStdString();
}

// Tool.app with the image family still gives apps, because the extension is looked at before the
// type. Invented extensions such as x1 to x9 keep the extension sets out of play: a.x2 has the
// families image and pdf, and image wins by the fixed order.
INSTANTIATE_TEST_SUITE_P(
    ExtensionsAndTypes, ClassifyFileTest,
    ::testing::Values(
        // Extension sets, compared in lower case, win over any content type.
        ClassifyCase{"Report.PDF", std::nullopt, FileCategory::documents},
        ClassifyCase{"Tool.app", typeOf({}), FileCategory::apps},
        ClassifyCase{"Tool.app", typeOf({TypeFamily::image}), FileCategory::apps},
        ClassifyCase{"notes.md", std::nullopt, FileCategory::documents},
        ClassifyCase{"setup.sh", typeOf({TypeFamily::text}), FileCategory::code},
        ClassifyCase{"clip.ts", typeOf({TypeFamily::movie}), FileCategory::code},
        ClassifyCase{"data.JSON", typeOf({TypeFamily::text}), FileCategory::code},
        ClassifyCase{"page.html", std::nullopt, FileCategory::code},
        ClassifyCase{"Slides.key", typeOf({TypeFamily::applicationBundle}), FileCategory::documents},
        ClassifyCase{"Budget.numbers", std::nullopt, FileCategory::documents},
        ClassifyCase{"Installer.pkg", std::nullopt, FileCategory::archives},
        ClassifyCase{"Disk.dmg", typeOf({TypeFamily::diskImage}), FileCategory::archives},
        ClassifyCase{"backup.tar.gz", std::nullopt, FileCategory::archives},
        // The reported content type decides for other extensions.
        ClassifyCase{"Photo.HEIC", typeOf({TypeFamily::image}), FileCategory::images},
        ClassifyCase{"README", typeOf({TypeFamily::text}), FileCategory::documents},
        ClassifyCase{"Runner.AppImage", typeOf({TypeFamily::applicationBundle}), FileCategory::apps},
        ClassifyCase{"blob.bin", typeOf({}), FileCategory::other},
        // The first family in the fixed order wins when a type has several.
        ClassifyCase{"a.x1", typeOf({TypeFamily::applicationBundle, TypeFamily::image}), FileCategory::apps},
        ClassifyCase{"a.x2", typeOf({TypeFamily::image, TypeFamily::pdf}), FileCategory::images},
        ClassifyCase{"a.x3", typeOf({TypeFamily::movie, TypeFamily::audio}), FileCategory::videos},
        ClassifyCase{"a.x4", typeOf({TypeFamily::audio, TypeFamily::archive}), FileCategory::music},
        ClassifyCase{"a.x5", typeOf({TypeFamily::diskImage, TypeFamily::text}), FileCategory::archives},
        ClassifyCase{"a.x6", typeOf({TypeFamily::script, TypeFamily::text}), FileCategory::code},
        ClassifyCase{"a.x7", typeOf({TypeFamily::pdf, TypeFamily::sourceCode}), FileCategory::code},
        ClassifyCase{"a.x8", typeOf({TypeFamily::spreadsheet}), FileCategory::documents},
        ClassifyCase{"a.x9", typeOf({TypeFamily::presentation}), FileCategory::documents},
        // Without a reported type, the type assigned to the extension decides.
        ClassifyCase{"Photo.HEIC", std::nullopt, FileCategory::images},
        ClassifyCase{"movie.mp4", std::nullopt, FileCategory::videos},
        ClassifyCase{"song.mp3", std::nullopt, FileCategory::music},
        ClassifyCase{"picture.png", std::nullopt, FileCategory::images},
        ClassifyCase{"Makefile", std::nullopt, FileCategory::other},
        ClassifyCase{"mystery.zzqx", std::nullopt, FileCategory::other}));

TEST(FileCategoryStrings, RoundTripInDeclaredOrder)
{
    const QStringList names = {"images", "videos", "music", "documents",
                               "archives", "apps", "code", "other"};
    // Stops here on a length mismatch, because the loop indexes the category list by positions
    // taken from names.
    ASSERT_EQ(allFileCategories().size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const FileCategory category = allFileCategories()[i];
        // The numeric value must equal the position, for example 2 for music; the minimal look's
        // expected grey is worked out from it.
        EXPECT_EQ(int(category), i);
        EXPECT_EQ(fileCategoryString(category), names[i]);
        EXPECT_EQ(fileCategoryFromString(names[i]), category);
    }
}

// Matching is exact: a capital, a missing plural, a space at either end or a trailing newline is
// enough to give no value. Each list also holds a string that is valid for the other enum.
TEST(FileCategoryStrings, UnknownStringsGiveNoCategoryOrLook)
{
    for (const char *bad : {"", "Images", "image", " images", "images ", "other\n", "playful"})
        EXPECT_EQ(fileCategoryFromString(QString::fromUtf8(bad)), std::nullopt) << bad;
    for (const char *bad : {"", "Playful", "images", "minimal "})
        EXPECT_EQ(lookFromString(QString::fromUtf8(bad)), std::nullopt) << bad;
    EXPECT_EQ(lookFromString(QStringLiteral("playful")), Look::playful);
    EXPECT_EQ(lookFromString(QStringLiteral("minimal")), Look::minimal);
    EXPECT_EQ(lookString(Look::minimal), QStringLiteral("minimal"));
}

TEST(CategoryColor, MinimalLookIsOpaqueGreyDarkestForImages)
{
    for (FileCategory category : allFileCategories()) {
        const QColor colour = categoryColor(category, Look::minimal);
        // The grey rises by 0.08 per category: images is 0, giving 0.15, music is 2, giving 0.31,
        // and other is 7, giving 0.71. The tolerance absorbs the rounding of QColor's integer
        // channels.
        const double expected = 0.15 + 0.08 * int(category);
        EXPECT_NEAR(colour.redF(), expected, 1e-3);
        EXPECT_NEAR(colour.greenF(), expected, 1e-3);
        EXPECT_NEAR(colour.blueF(), expected, 1e-3);
        EXPECT_EQ(colour.alphaF(), 1.0);
    }
    EXPECT_NEAR(categoryColor(FileCategory::images, Look::minimal).redF(), 0.15, 1e-3);
    EXPECT_NEAR(categoryColor(FileCategory::other, Look::minimal).redF(), 0.71, 1e-3);
}

TEST(CategoryColor, PlayfulLookGivesEachCategoryItsOwnOpaqueTint)
{
    QList<QRgb> seen;
    for (FileCategory category : allFileCategories()) {
        const QColor colour = categoryColor(category, Look::playful);
        EXPECT_TRUE(colour.isValid());
        EXPECT_EQ(colour.alpha(), 255);
        // Looked up before it is appended, or each colour would find itself. rgb() leaves
        // transparency out, so two tints differing only in alpha would count as the same.
        EXPECT_FALSE(seen.contains(colour.rgb()));
        seen.append(colour.rgb());
    }
}

} // namespace
