#include "Vantrello/library/SourceNames.h"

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

} // namespace
