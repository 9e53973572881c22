#include "Vantrello/library/SourceNames.h"

#include <QUrl>

#include <array>

namespace {

struct SourceHost
{
    QString host; // lower case, no scheme
    QString name;
};

// Tried from first to last, so a more specific host must stand before a
// broader one that it also ends in (outlook.office.com before office.com).
const std::array<SourceHost, 39> &sourceHosts()
{
    static const std::array<SourceHost, 39> hosts = {{
        {QStringLiteral("mail.google.com"), QStringLiteral("Gmail")},
        {QStringLiteral("mail-attachment.googleusercontent.com"), QStringLiteral("Gmail")},
        {QStringLiteral("chatgpt.com"), QStringLiteral("ChatGPT")},
        {QStringLiteral("chat.openai.com"), QStringLiteral("ChatGPT")},
        {QStringLiteral("oaiusercontent.com"), QStringLiteral("ChatGPT")},
        {QStringLiteral("claude.ai"), QStringLiteral("Claude")},
        {QStringLiteral("anthropic.com"), QStringLiteral("Claude")},
        {QStringLiteral("slack.com"), QStringLiteral("Slack")},
        {QStringLiteral("slack-edge.com"), QStringLiteral("Slack")},
        {QStringLiteral("github.com"), QStringLiteral("GitHub")},
        {QStringLiteral("raw.githubusercontent.com"), QStringLiteral("GitHub")},
        {QStringLiteral("drive.google.com"), QStringLiteral("Google Drive")},
        {QStringLiteral("drive.usercontent.google.com"), QStringLiteral("Google Drive")},
        {QStringLiteral("docs.google.com"), QStringLiteral("Google Docs")},
        {QStringLiteral("dropbox.com"), QStringLiteral("Dropbox")},
        {QStringLiteral("dropboxusercontent.com"), QStringLiteral("Dropbox")},
        {QStringLiteral("whatsapp.net"), QStringLiteral("WhatsApp")},
        {QStringLiteral("whatsapp.com"), QStringLiteral("WhatsApp")},
        {QStringLiteral("telegram.org"), QStringLiteral("Telegram")},
        {QStringLiteral("discordapp.com"), QStringLiteral("Discord")},
        {QStringLiteral("discord.com"), QStringLiteral("Discord")},
        {QStringLiteral("figma.com"), QStringLiteral("Figma")},
        {QStringLiteral("notion.so"), QStringLiteral("Notion")},
        {QStringLiteral("notion-static.com"), QStringLiteral("Notion")},
        {QStringLiteral("outlook.live.com"), QStringLiteral("Outlook")},
        {QStringLiteral("outlook.office.com"), QStringLiteral("Outlook")},
        {QStringLiteral("office.com"), QStringLiteral("Microsoft 365")},
        {QStringLiteral("sharepoint.com"), QStringLiteral("SharePoint")},
        {QStringLiteral("onedrive.live.com"), QStringLiteral("OneDrive")},
        {QStringLiteral("icloud.com"), QStringLiteral("iCloud")},
        {QStringLiteral("apple.com"), QStringLiteral("Apple")},
        {QStringLiteral("youtube.com"), QStringLiteral("YouTube")},
        {QStringLiteral("linkedin.com"), QStringLiteral("LinkedIn")},
        {QStringLiteral("x.com"), QStringLiteral("X")},
        {QStringLiteral("twitter.com"), QStringLiteral("X")},
        {QStringLiteral("twimg.com"), QStringLiteral("X")},
        {QStringLiteral("canva.com"), QStringLiteral("Canva")},
        {QStringLiteral("zoom.us"), QStringLiteral("Zoom")},
        {QStringLiteral("wetransfer.com"), QStringLiteral("WeTransfer")},
    }};
    return hosts;
}

// The host equals the domain or lies under it ("files.slack.com" under
// "slack.com"; "myslack.com" is not).
bool isWithin(const QString &host, const QString &domain)
{
    if (!host.endsWith(domain))
        return false;
    const qsizetype rest = host.size() - domain.size();
    return rest == 0 || host.at(rest - 1) == QLatin1Char('.');
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "http" or "https" in lower case followed by "://"; the length of that
// prefix, 0 when the string has another start.
qsizetype webSchemeLength(QStringView string)
{
    if (string.startsWith(u"http://"))
        return 7;
    if (string.startsWith(u"https://"))
        return 8;
    return 0;
}

// Dot-separated labels of letters, digits and inner hyphens, the last of
// letters only, without a double hyphen anywhere: a plain name that a URL
// parser keeps as it is but for case. What could be an IPv4 number, an
// encoded international name ("xn--") or an empty label is left out.
bool isPlainHostName(QStringView host)
{
    if (host.contains(u"--"))
        return false;
    bool lastLabelLetters = false;
    for (const QStringView label : host.tokenize(u'.')) {
        if (label.isEmpty() || label.front() == u'-' || label.back() == u'-')
            return false;
        lastLabelLetters = true;
        for (const QChar c : label) {
            if (isAsciiDigit(c.unicode()) || c == u'-')
                lastLabelLetters = false;
            else if (!isAsciiLetter(c.unicode()))
                return false;
        }
    }
    return lastLabelLetters;
}

// A port of at most five digits up to 65535, or none.
bool isPlainPort(QStringView port)
{
    if (port.isEmpty() || port.size() > 5)
        return false;
    int value = 0;
    for (const QChar c : port) {
        if (!isAsciiDigit(c.unicode()))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= 65535;
}

// Path, query and fragment made only of characters every URL parser takes
// as they are: unreserved and sub-delimiter characters, ":", "@", "/", "?",
// percent escapes of two hex digits and a single "#".
bool isPlainRest(QStringView rest)
{
    bool fragment = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char16_t c = rest[i].unicode();
        if (isAsciiLetter(c) || isAsciiDigit(c))
            continue;
        switch (c) {
        case u'-': case u'.': case u'_': case u'~': case u'!': case u'$': case u'&': case u'\'':
        case u'(': case u')': case u'*': case u'+': case u',': case u';': case u'=': case u':':
        case u'@': case u'/': case u'?':
            continue;
        case u'%':
            if (i + 2 >= rest.size() || !isHexDigit(rest[i + 1].unicode()) || !isHexDigit(rest[i + 2].unicode()))
                return false;
            i += 2;
            continue;
        case u'#':
            if (fragment)
                return false;
            fragment = true;
            continue;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QStringView> plainWebAddressHost(QStringView string)
{
    const qsizetype start = webSchemeLength(string);
    if (start == 0)
        return std::nullopt;
    qsizetype end = start;
    while (end < string.size() && string[end] != u'/' && string[end] != u'?' && string[end] != u'#')
        ++end;
    const QStringView authority = string.sliced(start, end - start);
    const qsizetype colon = authority.indexOf(u':');
    const QStringView host = colon < 0 ? authority : authority.first(colon);
    if (!isPlainHostName(host) || (colon >= 0 && !isPlainPort(authority.sliced(colon + 1)))
        || !isPlainRest(string.sliced(end)))
        return std::nullopt;
    return host;
}

QString addressHost(const QString &string)
{
    // The scan asks this for most downloads: a full parse is kept for the
    // addresses whose host a plain reading could get wrong.
    if (const std::optional<QStringView> host = plainWebAddressHost(string))
        return host->toString().toLower();
    const QUrl url(string, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    return url.host().toLower();
}

std::optional<QString> detectSourceName(const QStringList &whereFrom)
{
    QStringList hosts;
    for (const QString &string : whereFrom) {
        QString host = addressHost(string);
        if (!host.isEmpty())
            hosts.append(std::move(host));
    }

    // The last address is usually the page the download started from, the
    // most telling one; every host is tried before any fallback.
    for (auto host = hosts.crbegin(); host != hosts.crend(); ++host) {
        for (const SourceHost &row : sourceHosts()) {
            if (isWithin(*host, row.host))
                return row.name;
        }
    }

    static const QString mail = QStringLiteral("Mail");
    for (const QString &string : whereFrom) {
        if (string.contains(QLatin1Char('@')) && !string.contains(QLatin1String("://")))
            return mail;
    }

    if (hosts.isEmpty())
        return std::nullopt;
    const QString &last = hosts.constLast();
    // A bare "www." keeps its label rather than becoming an empty name.
    return last.startsWith(QLatin1String("www.")) && last.size() > 4 ? last.mid(4) : last;
}
