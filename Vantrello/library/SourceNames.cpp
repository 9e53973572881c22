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

// The lower-case host of a string that parses as a URL with a host. Strict
// parsing rejects what is not a URL at all; an e-mail address or a
// "mailto:" link parses but has no host.
QString hostOf(const QString &string)
{
    const QUrl url(string, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    return url.host().toLower();
}

} // namespace

std::optional<QString> detectSourceName(const QStringList &whereFrom)
{
    QStringList hosts;
    for (const QString &string : whereFrom) {
        QString host = hostOf(string);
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
