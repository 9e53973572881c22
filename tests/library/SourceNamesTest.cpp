#include "Vantrello/library/SourceNames.h"

#include <QRandomGenerator>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct SourceCase
{
    const char *what;
    QStringList whereFrom;
    std::optional<QString> expected;
};

TEST(DetectSourceName, Cases)
{
    const SourceCase cases[] = {
        {"file host then page on a subdomain of the main domain",
         {"https://files.slack.com/files-pri/T1-F2/report.pdf", "https://acme.slack.com/archives/C1"},
         QStringLiteral("Slack")},
        {"edge-content domain", {"https://a.slack-edge.com/x.png"}, QStringLiteral("Slack")},
        {"same letters without the dot do not match", {"https://myslack.com/download"},
         QStringLiteral("myslack.com")},
        {"x.com does not swallow box.com", {"https://box.com/s/1"}, QStringLiteral("box.com")},
        {"exact host", {"https://x.com/status/1"}, QStringLiteral("X")},
        {"upper-case host", {"HTTPS://FILES.SLACK.COM/X.PDF"}, QStringLiteral("Slack")},
        {"table host first, unknown host last",
         {"https://mail.google.com/mail/u/0", "https://example.org/page"}, QStringLiteral("Gmail")},
        {"last known host wins", {"https://github.com/a/b", "https://www.dropbox.com/s/1"},
         QStringLiteral("Dropbox")},
        {"Outlook business host before Microsoft 365", {"https://outlook.office.com/mail/inbox"},
         QStringLiteral("Outlook")},
        {"Office domain itself", {"https://www.office.com/launch"}, QStringLiteral("Microsoft 365")},
        {"look-alike of the Office domain", {"https://outlook.office365.com/owa"},
         QStringLiteral("outlook.office365.com")},
        {"drive download host", {"https://drive.usercontent.google.com/download?id=1"},
         QStringLiteral("Google Drive")},
        {"chat files domain", {"https://files.oaiusercontent.com/file-1"}, QStringLiteral("ChatGPT")},
        {"only an e-mail address", {"someone@example.com"}, QStringLiteral("Mail")},
        {"mail link without ://", {"mailto:someone@example.com"}, QStringLiteral("Mail")},
        {"message identifier", {"<CAF1234@mail.example.com>"}, QStringLiteral("Mail")},
        {"unknown host plus an e-mail address", {"https://unknown.example/x", "someone@example.com"},
         QStringLiteral("Mail")},
        {"an at sign inside a URL is no e-mail", {"https://user@files.example.net/x"},
         QStringLiteral("files.example.net")},
        {"unknown host loses its www label", {"https://www.example.org/x"},
         QStringLiteral("example.org")},
        {"unknown host without the label", {"https://example.org/x"}, QStringLiteral("example.org")},
        {"www only as a prefix label", {"https://wwwexample.org/x"}, QStringLiteral("wwwexample.org")},
        {"the last parseable host", {"https://www.example.org/x", "https://cdn.other.net/y", "not a url"},
         QStringLiteral("cdn.other.net")},
        {"empty list", {}, std::nullopt},
        {"no host and no at sign", {"not a url at all", "12345", "file:///home/me/x.pdf", ""},
         std::nullopt},
    };
    for (const SourceCase &c : cases)
        EXPECT_EQ(detectSourceName(c.whereFrom), c.expected) << c.what;
}

TEST(DetectSourceName, RecordsOfOneServiceShareTheNameText)
{
    const std::optional<QString> a = detectSourceName({QStringLiteral("https://github.com/a")});
    const std::optional<QString> b = detectSourceName({QStringLiteral("https://gist.github.com/b")});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->constData(), b->constData());
}

// The host as a strict URL parse finds it, the answer the plain reading
// must give wherever it gives one.
QString parsedHost(const QString &string)
{
    const QUrl url(string, QUrl::StrictMode);
    return url.isValid() ? url.host().toLower() : QString();
}

void expectSameHostAsParser(const QString &string)
{
    EXPECT_EQ(addressHost(string), parsedHost(string)) << qPrintable(string);
    if (const std::optional<QStringView> host = plainWebAddressHost(string)) {
        const QUrl url(string, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << qPrintable(string);
        EXPECT_EQ(host->toString().toLower(), url.host()) << qPrintable(string);
    }
}

TEST(AddressHost, PlainReadingAgreesWithTheParser)
{
    struct Case
    {
        const char16_t *address;
        bool plain; // whether the plain reading answers by itself
    };
    const Case cases[] = {
        {u"https://files.slack.com/files-pri/T1-F2/report.pdf", true},
        {u"http://example.org", true},
        {u"https://example.org?q=1&r=a%20b#top", true},
        {u"https://Mail.Google.COM/mail/u/0/#inbox", true},
        {u"https://example.org:8443/x", true},
        {u"https://a-b.example.org/~me/(1);x=y,z*!$'+@:", true},
        {u"HTTPS://example.org/", false},
        {u"https://user@example.org/x", false},
        {u"https://user:secret@example.org/x", false},
        {u"https://example.org:/x", false},
        {u"https://example.org:65536/x", false},
        {u"https://example.org:99999999/x", false},
        {u"https://example.org:8a/x", false},
        {u"https://[::1]:80/x", false},
        {u"https://[fe80::1%25eth0]/", false},
        {u"http://127.0.0.1/x", false},
        {u"http://1234/x", false},
        {u"http://0x7f.1/x", false},
        {u"https://xn--bcher-kva.example/x", false},
        {u"https://b\u00fccher.example/x", false},
        {u"https://EXAMPLE.xn--p1ai/", false},
        {u"https://a--b.example/", false},
        {u"https://-a.example/", false},
        {u"https://a-.example/", false},
        {u"https://a..example/", false},
        {u"https://example.org./", false},
        {u"https://.example.org/", false},
        {u"https:///path", false},
        {u"https://", false},
        {u"https://exa mple.org/", false},
        {u"https://example.org/a b", false},
        {u"https://example.org/%zz", false},
        {u"https://example.org/%4", false},
        {u"https://example.org/a#b#c", false},
        {u"https://example.org/a[1]", false},
        {u"https://example.org/a|b", false},
        {u"https://example.org/\u00e9t\u00e9", false},
        {u"https://example.org/a\tb", false},
        {u"https://exa%6Dple.org/", false},
        {u"https://example.org\\evil.com/", false},
        {u"https:/example.org/", false},
        {u"example.org/x", false},
        {u"//example.org/x", false},
        {u"mailto:someone@example.com", false},
        {u"someone@example.com", false},
        {u"file:///home/me/x.pdf", false},
        {u"ftp://files.example.org/x", false},
        {u"", false},
    };
    for (const Case &c : cases) {
        const QString address = QString::fromUtf16(c.address);
        EXPECT_EQ(plainWebAddressHost(address).has_value(), c.plain) << qPrintable(address);
        expectSameHostAsParser(address);
    }
}

TEST(AddressHost, PlainReadingAgreesWithTheParserOnGeneratedAddresses)
{
    // Ordinary addresses with one piece swapped for something awkward, so
    // that both readings meet each kind of trouble in every position.
    const QStringList starts{"http://", "https://", "HTTP://", "https:/", "https:///", "hxxp://"};
    const QStringList hosts{"example.org", "a.b.c", "EXAMPLE.ORG", "xn--d1acufc.xn--p1ai", "1.2.3.4", "99",
                            "a-b.c", "-ab.c", "a_b.c", "", "[::1]", "user@host.org", "\u00fcber.de", "a.b.",
                            "a..b", "host.o1", "0x10.c", "a%41.org"};
    const QStringList ports{"", ":80", ":0", ":65535", ":65536", ":", ":08", ":1x", ":123456"};
    const QStringList rests{"", "/", "/a/b?c=d#e", "?q", "#f", "/a b", "/%41%4a", "/%4", "/%g1", "/#a#b", "/[x]",
                            "/\u00e9", "/a\"b", "/a<b>", "/a^b", "/a`b", "/a{b}", "/\x7f", "/a\\b", "/@:;,=+$!*'()~",
                            "?a=/b?c"};
    QRandomGenerator random(45);
    for (int round = 0; round < 3000; ++round) {
        const auto pick = [&](const QStringList &list) { return list[random.bounded(int(list.size()))]; };
        expectSameHostAsParser(pick(starts) + pick(hosts) + pick(ports) + pick(rests) + pick(rests));
    }
}

} // namespace
