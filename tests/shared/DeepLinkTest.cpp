#include "shared/DeepLink.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The optional query tells "no text" from "empty text": std::nullopt leaves q out, while a null
// QString still gives "&q=" after the paths.
struct LinkCase
{
    const char *name;
    QString action;
    QStringList paths;
    std::optional<QString> query;
    QByteArray expected; // the link as sent to other programs
};

QByteArray sent(const QUrl &url)
{
    // toEncoded gives the fully percent-encoded form. Comparing a display form instead could show
    // decoded characters and hide a wrong escape.
    return url.toEncoded();
}

TEST(DeepLink, BuildsOneFixedForm)
{
    // A percent sign has to become %25, or a name such as "d%e" would be read as holding an
    // escape. A plus becomes %2B because form-style decoders turn a bare plus into a space, so
    // "c++" is sent as q=c%2B%2B.
    const QList<LinkCase> cases = {
        {"no paths, no text", "cleanup", {}, std::nullopt, "vantrello://cleanup"},
        {"one path with a space", "reveal", {"/tmp/a b.pdf"}, std::nullopt, "vantrello://reveal?path=/tmp/a%20b.pdf"},
        {"plain path", "reveal", {"/tmp/report.pdf"}, std::nullopt, "vantrello://reveal?path=/tmp/report.pdf"},
        {"paths keep their order", "shelf", {"/tmp/c.txt", "/tmp/a.txt", "/tmp/b.txt"}, std::nullopt,
         "vantrello://shelf?path=/tmp/c.txt&path=/tmp/a.txt&path=/tmp/b.txt"},
        {"the same path twice", "copytext", {"/x", "/x"}, std::nullopt, "vantrello://copytext?path=/x&path=/x"},
        {"empty text still gives q", "shelf", {"/tmp/a.txt"}, QString(), "vantrello://shelf?path=/tmp/a.txt&q="},
        {"text after the paths", "search", {"/a"}, QStringLiteral("pdfs & more"),
         "vantrello://search?path=/a&q=pdfs%20%26%20more"},
        {"text alone", "search", {}, QStringLiteral("c++"), "vantrello://search?q=c%2B%2B"},
        {"an empty path is still an item", "shelf", {""}, std::nullopt, "vantrello://shelf?path="},
        {"delimiters inside a value", "reveal", {"/d/a&b=c#d%e+f?g;h"}, std::nullopt,
         "vantrello://reveal?path=/d/a%26b%3Dc%23d%25e%2Bf%3Fg%3Bh"},
        {"newline and tab", "reveal", {"/d/a\nb\tc"}, std::nullopt, "vantrello://reveal?path=/d/a%0Ab%09c"},
        {"non-ASCII letters as UTF-8", "reveal", {QStringLiteral(u"/d/Résumé – ø.pdf")}, std::nullopt,
         "vantrello://reveal?path=/d/R%C3%A9sum%C3%A9%20%E2%80%93%20%C3%B8.pdf"},
        {"unreserved marks stay", "reveal", {"/d/a-b_c.d~e"}, std::nullopt, "vantrello://reveal?path=/d/a-b_c.d~e"},
        {"upper-case action", "Reveal", {"/a"}, std::nullopt, "vantrello://open"},
        {"empty action", "", {"/a"}, std::nullopt, "vantrello://open"},
        {"action with a slash", "reveal/x", {"/a"}, std::nullopt, "vantrello://open"},
        {"action with a space", "re veal", {}, std::nullopt, "vantrello://open"},
        {"action with a colon", "host:80", {}, std::nullopt, "vantrello://open"},
        {"action with a query mark", "reveal?path=/etc", {}, std::nullopt, "vantrello://open"},
        {"non-ASCII action", QStringLiteral(u"révéler"), {}, std::nullopt, "vantrello://open"},
        // A host of digits would be read as an IP address and come out changed.
        {"numeric action", "99", {}, std::nullopt, "vantrello://open"},
        {"hexadecimal action", "0x10", {}, std::nullopt, "vantrello://open"},
        {"dotted numeric action", "127.1", {}, std::nullopt, "vantrello://open"},
        {"action that starts with a hyphen", "-reveal", {}, std::nullopt, "vantrello://open"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run names each
    // failing case.
    for (const LinkCase &c : cases) {
        const QUrl url = deepLink(c.action, c.paths, c.query);
        EXPECT_TRUE(url.isValid()) << c.name;
        EXPECT_EQ(sent(url), c.expected) << c.name;
        // The text form is the same link (what a handler receives as its
        // argument), and it reads back as the same URL.
        EXPECT_EQ(QUrl::fromEncoded(sent(url), QUrl::StrictMode), url) << c.name;
    }
}

TEST(DeepLink, FileSystemBytesAreEncodedAsTheyAre)
{
    const QByteArray latin1 = "/home/me/caf\xe9.txt"; // not UTF-8
    const QByteArray broken = "/tmp/\xff\xfe\x80 x";
    // Uses the overload that takes bytes, since a file name need not be valid text. Byte E9 goes
    // out as %E9; passed through a QString it would become a replacement character and the name
    // would be lost.
    const QUrl url = deepLink(QStringLiteral("copytext"), QList<QByteArray>{latin1, broken});
    EXPECT_EQ(sent(url), QByteArray("vantrello://copytext?path=/home/me/caf%E9.txt&path=/tmp/%FF%FE%80%20x"));

    // Taken apart by the raw query, each value decodes to the exact bytes.
    const QByteArray query = sent(url).mid(sent(url).indexOf('?') + 1);
    // Splitting at '&' before decoding is sound because an ampersand inside a value is sent as
    // %26.
    const QList<QByteArray> items = query.split('&');
    ASSERT_EQ(items.size(), 2);
    // mid(5) drops the five characters of "path=".
    EXPECT_EQ(QByteArray::fromPercentEncoding(items[0].mid(5)), latin1);
    EXPECT_EQ(QByteArray::fromPercentEncoding(items[1].mid(5)), broken);

    // Text paths give the same link as their UTF-8 bytes.
    const QString text = QStringLiteral(u"/d/ünïcode");
    EXPECT_EQ(deepLink(QStringLiteral("reveal"), QStringList{text}),
              deepLink(QStringLiteral("reveal"), QList<QByteArray>{text.toUtf8()}));
}

TEST(DeepLink, ManyPathsStayOneLink)
{
    QStringList paths;
    for (int i = 0; i < 5000; ++i)
        paths.append(QStringLiteral("/home/me/Pictures/photo %1.jpg").arg(i));
    const QUrl url = deepLink(QStringLiteral("shelf"), paths);
    // The query is handed over still encoded, so that items are split before their values are
    // decoded.
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    // Comparing whole lists checks the count, the order and the decoded spaces of the 5000 paths
    // together.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("path"), QUrl::FullyDecoded), paths);
}

} // namespace
