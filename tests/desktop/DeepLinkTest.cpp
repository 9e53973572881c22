/*
 * Checks how the text of a link is split into a host, a list of paths and an optional query, and
 * how one path from a link becomes a clean absolute path. The two steps are tested apart: parsing
 * hands paths on as decoded, even an empty one, and cleanLinkPath is the step that refuses what is
 * not absolute.
 */
#include "Vantrello/desktop/DeepLink.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *name;
    QString text;
    bool parsed;
    QString host;
    QStringList paths;
    // Absent and empty differ: nullopt when the first q has no "=", an empty string for "q=".
    std::optional<QString> query;
};

TEST(DeepLinkParse, ReadsSchemeHostAndItemsFromTheRawText)
{
    const std::nullopt_t none = std::nullopt;
    const QList<ParseCase> cases = {
        {"paths in order, decoded, plus kept, fragment ignored",
         "vantrello://copytext?path=/a%20b/c.txt&q=x&path=/d%26e&path=/f+g#path=/h", true, "copytext",
         {"/a b/c.txt", "/d&e", "/f+g"}, QStringLiteral("x")},
        {"item without = is skipped, empty value kept", "vantrello://shelf?path&path=&path=/x", true, "shelf",
         {"", "/x"}, none},
        {"first q wins", "vantrello://search?q=invoice&q=other", true, "search", {}, QStringLiteral("invoice")},
        {"first q without value is absent", "vantrello://search?q&q=later", true, "search", {}, none},
        {"empty q is empty text", "vantrello://search?q=", true, "search", {}, QString()},
        {"host case kept", "vantrello://SEARCH", true, "SEARCH", {}, none},
        {"no host", "vantrello:?q=x", true, "", {}, QStringLiteral("x")},
        {"empty authority", "vantrello://", true, "", {}, none},
        {"encoded item name", "vantrello://shelf?p%61th=/y", true, "shelf", {"/y"}, none},
        {"newline in a path", "vantrello://shelf?path=/a%0Ab", true, "shelf", {"/a\nb"}, none},
        {"scheme in capitals", "VANTRELLO://search", false, {}, {}, none},
        {"another scheme", "https://search", false, {}, {}, none},
        {"no scheme", "search?q=x", false, {}, {}, none},
        {"not a URL", "vantrello://search?q=two words", false, {}, {}, none},
        {"empty", "", false, {}, {}, none},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DeepLink> link = parseDeepLink(c.text);
        ASSERT_EQ(link.has_value(), c.parsed);
        // A refused text has no fields to compare.
        if (!link)
            continue;
        EXPECT_EQ(link->host, c.host);
        EXPECT_EQ(link->paths, c.paths);
        EXPECT_EQ(link->query, c.query);
    }
}

TEST(DeepLinkParse, OversizedLinksAndPathFloodsAreBounded)
{
    // The 21 characters before the filler put the text over the limit by exactly that much.
    const QString tooLong = QStringLiteral("vantrello://search?q=") + QString(kMaxDeepLinkLength, u'a');
    EXPECT_FALSE(parseDeepLink(tooLong));

    QString flood = QStringLiteral("vantrello://shelf?path=/a");
    // Each item adds 8 characters, so the text is 25 + 40,000 long. It has to stay within
    // kMaxDeepLinkLength, or the link would be refused whole instead of having its paths cut to
    // the limit.
    for (int i = 0; i < 5000; ++i)
        flood += QStringLiteral("&path=/b");
    const std::optional<DeepLink> link = parseDeepLink(flood);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->paths.size(), kMaxDeepLinkPaths);
    EXPECT_EQ(link->paths.first(), QStringLiteral("/a"));
}

TEST(DeepLinkParse, LinkPathsAreMadeAbsoluteAndClean)
{
    // A ".." at the root stays at the root, so three of them after two folders still give
    // /etc/passwd. A NUL would end the name early in a system call, so such a path is refused.
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {"/home/u/a.txt", QStringLiteral("/home/u/a.txt")},
        {"/home/u/../../etc/passwd", QStringLiteral("/etc/passwd")},
        {"//home///u/./a.txt", QStringLiteral("/home/u/a.txt")},
        {"/../..", QStringLiteral("/")},
        {"/home/u/../../../etc/passwd", QStringLiteral("/etc/passwd")},
        {"relative/a.txt", std::nullopt},
        {"../a.txt", std::nullopt},
        {"", std::nullopt},
        {QStringLiteral("/a") + QChar(u'\0') + QStringLiteral("b"), std::nullopt},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(cleanLinkPath(path), expected) << path.toStdString();
}

} // namespace
