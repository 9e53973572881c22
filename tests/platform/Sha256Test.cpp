#include "Vantrello/platform/Sha256.h"

#include <gtest/gtest.h>

namespace {

// A digest object reused for many short streams must give each stream's own
// digest, as a new object would.
TEST(Sha256, RestartedObjectGivesEachStreamItsOwnDigest)
{
    const QByteArray abc = QByteArray::fromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const QByteArray empty = QByteArray::fromHex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    Sha256 hash;
    hash.add("ab", 2);
    hash.add("c", 1);
    EXPECT_EQ(hash.finish(), abc);
    hash.restart();
    char digest[Sha256::digestSize];
    hash.finish(digest);
    EXPECT_EQ(QByteArray(digest, Sha256::digestSize), empty);
    hash.restart();
    hash.add(QByteArrayLiteral("abc"));
    hash.finish(digest);
    EXPECT_EQ(QByteArray(digest, Sha256::digestSize), abc);
}

} // namespace
