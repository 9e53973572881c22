// Links made by the extensions' builder, read back by the application's
// parser: every path and search text must arrive exactly as it was given.
#include "Vantrello/desktop/DeepLink.h"
#include "shared/DeepLink.h"

#include <gtest/gtest.h>

namespace {

// No query and an empty query are different cases: nullopt means the link carries no search text,
// while an empty text must arrive as one that is there.
struct RoundTrip
{
    const char *name;
    QString action;
    QStringList paths;
    std::optional<QString> query;
};

TEST(DeepLinkRoundTrip, PathsAndTextArriveUnchanged)
{
    const QList<RoundTrip> cases = {
        {"no paths", "cleanup", {}, std::nullopt},
        {"space", "reveal", {"/tmp/a b.pdf"}, std::nullopt},
        {"ampersand and equals", "copytext", {"/d/a&b=c.txt", "/d/x=&y"}, std::nullopt},
        {"hash", "reveal", {"/d/#1 notes#.md"}, std::nullopt},
        {"percent", "reveal", {"/d/100% done %20 %zz.txt"}, std::nullopt},
        {"plus", "shelf", {"/d/c++ a+b.cpp"}, std::nullopt},
        {"newline", "shelf", {"/d/two\nlines", "/d/cr\rreturn"}, std::nullopt},
        {"question mark and semicolon", "copytext", {"/d/what?;x"}, std::nullopt},
        {"non-ASCII letters", "reveal", {QStringLiteral(u"/d/Résumé – 日本語 😀.pdf")}, std::nullopt},
        {"three paths in order", "shelf", {"/c", "/a", "/b"}, std::nullopt},
        {"search text with delimiters", "search", {}, QStringLiteral("a&q=b #c +d %41")},
        {"empty search text", "search", {}, QString()},
        {"empty path", "shelf", {""}, std::nullopt},
    };
    for (const RoundTrip &c : cases) {
        const QUrl link = deepLink(c.action, c.paths, c.query);
        // The parser gets the encoded form of the link. A name holding the characters %20 must
        // come back with those three characters and not a space, and a plus sign must stay a plus.
        const std::optional<DeepLink> parsed = parseDeepLink(QString::fromUtf8(link.toEncoded()));
        // Asserted, since the lines below read through the result.
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->host, c.action) << c.name;
        EXPECT_EQ(parsed->paths, c.paths) << c.name;
        EXPECT_EQ(parsed->query, c.query) << c.name;
    }
}

// The fallback names the host open and carries no paths, and the same parser has to accept it as a
// valid link.
TEST(DeepLinkRoundTrip, TheFallbackIsALinkOfTheScheme)
{
    const std::optional<DeepLink> parsed = parseDeepLink(QString::fromUtf8(fallbackDeepLink().toEncoded()));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->host, QStringLiteral("open"));
    EXPECT_TRUE(parsed->paths.isEmpty());
}

} // namespace
