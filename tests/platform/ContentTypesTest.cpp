/*
 * Checks contentTypeForExtension against a table of file extensions and from several threads at
 * once. Each table row holds two bit masks, which the first test compares with the families mask
 * of the returned type, so a row states what must be set and what must be clear and leaves the
 * other families open. The remaining tests cover the query for a single family, extensions that
 * give no type, and the agreement of threads asking for the same extensions together.
 */
#include "Vantrello/platform/ContentTypes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <initializer_list>
#include <thread>
#include <vector>

namespace {

// Ors the listed families into one mask, so rows can name families where the checks need bits.
// Order and repeats make no difference, and an empty list gives 0.
quint16 familiesOf(std::initializer_list<TypeFamily> list)
{
    quint16 bits = 0;
    for (TypeFamily family : list)
        bits |= quint16(family);
    return bits;
}

// The two masks of a row must not share a bit, as no type could then pass both checks. A family in
// neither mask is not checked at all.
struct FamilyCase
{
    const char *extension;
    // 0 demands nothing, because any mask and-ed with 0 is 0; the docx row uses this to state only
    // what the type is not.
    quint16 required; // families the classification of files relies on
    quint16 excluded; // families that would put the file into the wrong kind
};

using F = TypeFamily;

const FamilyCase kFamilyCases[] = {
    {"png", familiesOf({F::image}), familiesOf({F::text, F::movie})},
    {"heic", familiesOf({F::image}), 0},
    {"svg", familiesOf({F::image}), 0},
    {"mp4", familiesOf({F::movie}), familiesOf({F::audio})},
    {"mov", familiesOf({F::movie}), familiesOf({F::audio})},
    {"mkv", familiesOf({F::movie}), familiesOf({F::audio})},
    {"mp3", familiesOf({F::audio}), familiesOf({F::movie})},
    {"flac", familiesOf({F::audio}), familiesOf({F::movie})},
    {"zip", familiesOf({F::archive}), 0},
    {"tar", familiesOf({F::archive}), 0},
    {"gz", familiesOf({F::archive}), 0},
    {"tgz", familiesOf({F::archive}), 0},
    {"bz2", familiesOf({F::archive}), 0},
    {"xz", familiesOf({F::archive}), 0},
    {"zst", familiesOf({F::archive}), 0},
    {"7z", familiesOf({F::archive}), 0},
    {"rar", familiesOf({F::archive}), 0},
    {"deb", familiesOf({F::archive}), 0},
    {"rpm", familiesOf({F::archive}), 0},
    {"jar", familiesOf({F::archive}), 0},
    {"iso", familiesOf({F::diskImage}), 0},
    {"dmg", familiesOf({F::diskImage}), 0},
    {"img", familiesOf({F::diskImage}), 0},
    {"c", familiesOf({F::sourceCode, F::text}), familiesOf({F::script})},
    {"h", familiesOf({F::sourceCode}), familiesOf({F::script})},
    {"cpp", familiesOf({F::sourceCode}), familiesOf({F::script})},
    {"hpp", familiesOf({F::sourceCode}), familiesOf({F::script})},
    {"java", familiesOf({F::sourceCode}), familiesOf({F::script})},
    {"cs", familiesOf({F::sourceCode}), 0},
    {"go", familiesOf({F::sourceCode}), 0},
    {"kt", familiesOf({F::sourceCode}), 0},
    {"mm", familiesOf({F::sourceCode}), 0},
    {"sh", familiesOf({F::script, F::sourceCode}), familiesOf({F::applicationBundle})},
    {"py", familiesOf({F::script, F::sourceCode}), familiesOf({F::applicationBundle})},
    {"pl", familiesOf({F::script}), 0},
    {"rb", familiesOf({F::script}), 0},
    {"js", familiesOf({F::script}), 0},
    {"pdf", familiesOf({F::pdf}), familiesOf({F::text, F::archive})},
    {"txt", familiesOf({F::text}), familiesOf({F::sourceCode, F::script})},
    {"md", familiesOf({F::text}), 0},
    {"csv", familiesOf({F::text}), 0},
    {"rtf", familiesOf({F::text}), 0},
    // JSON is JavaScript by syntax only: data, not a program.
    {"json", familiesOf({F::text}), familiesOf({F::script, F::sourceCode})},
    {"odp", familiesOf({F::presentation}), familiesOf({F::archive})},
    {"ppt", familiesOf({F::presentation}), 0},
    {"pptx", familiesOf({F::presentation}), familiesOf({F::archive})},
    {"pptm", familiesOf({F::presentation}), familiesOf({F::archive})},
    {"key", familiesOf({F::presentation}), familiesOf({F::archive})},
    {"ods", familiesOf({F::spreadsheet}), familiesOf({F::archive})},
    {"xls", familiesOf({F::spreadsheet}), 0},
    {"xlsx", familiesOf({F::spreadsheet}), familiesOf({F::archive})},
    {"xlsm", familiesOf({F::spreadsheet}), familiesOf({F::archive})},
    {"numbers", familiesOf({F::spreadsheet}), familiesOf({F::archive})},
    // Documents stored as zip files are not archives.
    {"docx", 0, familiesOf({F::archive})},
    {"odt", 0, familiesOf({F::archive})},
    {"epub", 0, familiesOf({F::archive})},
    {"appimage", familiesOf({F::applicationBundle}), 0},
    {"desktop", familiesOf({F::applicationBundle}), 0},
    // A theme file is written like a launcher but launches nothing.
    {"theme", 0, familiesOf({F::applicationBundle})},
    {"exe", 0, familiesOf({F::applicationBundle})},
};

TEST(ContentTypes, FamiliesFollowTheTypesAndTheirParents)
{
    for (const FamilyCase &c : kFamilyCases) {
        // Names the extension in every failure below, including that of the ASSERT, which prints
        // no extension itself.
        SCOPED_TRACE(c.extension);
        const std::optional<ContentType> type = contentTypeForExtension(QString::fromLatin1(c.extension));
        // The lines below dereference the optional, so the test has to stop here if it is empty;
        // the rows after it then go unchecked.
        ASSERT_TRUE(type.has_value());
        // Comparing with the mask, not with zero, demands every listed family: for "sh", a type
        // with script but without sourceCode fails.
        EXPECT_EQ(type->families & c.required, c.required) << type->mimeName.toStdString();
        // Here a single shared bit is enough to fail: for "pdf", either text or archive.
        EXPECT_EQ(type->families & c.excluded, 0) << type->mimeName.toStdString();
        EXPECT_FALSE(type->description.isEmpty());
    }
}

// Asks conformsTo once for a family png has and once for one it lacks, so an implementation with a
// constant answer fails.
TEST(ContentTypes, ConformsToTestsOneFamily)
{
    const std::optional<ContentType> png = contentTypeForExtension(QStringLiteral("png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->mimeName, QStringLiteral("image/png"));
    EXPECT_TRUE(png->conformsTo(TypeFamily::image));
    EXPECT_FALSE(png->conformsTo(TypeFamily::movie));
}

// An unknown extension must give an empty optional, which callers can tell from a known type that
// belongs to no family.
TEST(ContentTypes, UnknownExtensionsHaveNoType)
{
    for (const char *extension : {"", "qqqzzz", "no-such-kind", " ", "."}) {
        SCOPED_TRACE(extension);
        EXPECT_FALSE(contentTypeForExtension(QString::fromLatin1(extension)).has_value());
    }
}

TEST(ContentTypes, ConcurrentFirstLookupsAgree)
{
    // Extensions no other test has asked for, so the threads race on filling
    // the cache rather than reading it.
    const QStringList extensions = {QStringLiteral("webm"), QStringLiteral("ogg"), QStringLiteral("lz4"),
                                    QStringLiteral("qcow2"), QStringLiteral("rs"), QStringLiteral("lua"),
                                    QStringLiteral("otp"), QStringLiteral("ots"), QStringLiteral("unknownext"),
                                    QStringLiteral("gif")};
    constexpr int kThreads = 8;
    // Sized before the threads start, so the outer vector never reallocates under them. Each
    // thread appends only to its own inner vector, which is why no lock is needed.
    std::vector<std::vector<std::optional<ContentType>>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run. The rest may
        // be captured by reference, as it outlives the join below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (const QString &extension : extensions)
                    seen[t].push_back(contentTypeForExtension(extension));
            }
        });
    }
    // Joining comes before any read of the results, and before the vector is destroyed: destroying
    // a thread that is still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(20 * extensions.size()));
        for (size_t i = 0; i < seen[t].size(); ++i) {
            // Results were appended in list order, round after round, so the position gives the
            // extension: i = 23 is the third round, 23 % 10 = 3, "qcow2".
            const std::optional<ContentType> expected = contentTypeForExtension(extensions[i % extensions.size()]);
            ASSERT_EQ(seen[t][i].has_value(), expected.has_value());
            // Neither lookup found a type, so there is nothing to dereference or compare;
            // "unknownext" is in the list to take this path.
            if (!expected)
                continue;
            EXPECT_EQ(seen[t][i]->mimeName, expected->mimeName);
            EXPECT_EQ(seen[t][i]->description, expected->description);
            EXPECT_EQ(seen[t][i]->families, expected->families);
        }
    }
    // The loop compares the lookup only with itself, so an answer that is wrong every time would
    // pass it. These two lines pin one missing and one known type to fixed results.
    EXPECT_FALSE(contentTypeForExtension(QStringLiteral("unknownext")).has_value());
    EXPECT_TRUE(contentTypeForExtension(QStringLiteral("gif"))->conformsTo(TypeFamily::image));
}

} // namespace
