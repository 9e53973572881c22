#include "Vantrello/desktop/DeepLink.h"

#include <gtest/gtest.h>

namespace {

TEST(DeepLinkParse, KeepsEveryPathInOrderDecoded)
{
    const std::optional<DeepLink> link =
        parseDeepLink(QStringLiteral("vantrello://copytext?path=/a%20b/c.txt&q=x&path=/d%26e&path=/f+g#path=/h"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->host, QStringLiteral("copytext"));
    EXPECT_EQ(link->paths, (QStringList{"/a b/c.txt", "/d&e", "/f+g"}));
    EXPECT_EQ(link->query, QStringLiteral("x"));
}

} // namespace
