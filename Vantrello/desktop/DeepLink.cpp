/*
 * Takes a link apart by hand from its raw text, leaving to QUrl only the validity test and the
 * percent-decoding. The scheme is cut off first, then host and query are read independently from
 * what follows it. Decoded paths are returned unchecked, so each still has to pass through
 * cleanLinkPath before it is used as a file path.
 */
#include "Vantrello/desktop/DeepLink.h"

#include <QDir>
#include <QUrl>

namespace {

const QString kScheme = QStringLiteral("vantrello");

// The host of the authority that follows "scheme:", without user
// information and port; empty when the link has no authority.
QString hostOf(QStringView afterScheme)
{
    if (!afterScheme.startsWith(u"//"))
        return {};
    QStringView authority = afterScheme.mid(2);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        if (authority[i] == u'/' || authority[i] == u'?' || authority[i] == u'#') {
            authority = authority.left(i);
            break;
        }
    }
    // Must come before the port is cut: in "user:pw@host:80" the first ":" belongs to the user
    // information.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    // A bracketed IPv6 address has colons of its own, so the cut at the first ":" is not applied
    // to it.
    if (!authority.startsWith(u'[')) {
        const qsizetype colon = authority.indexOf(u':');
        if (colon >= 0)
            authority = authority.left(colon);
    }
    return authority.toString();
}

// The raw query: after the first "?", up to the fragment.
QStringView queryOf(QStringView afterScheme)
{
    // The fragment goes first, so that a "?" inside it starts no query.
    const qsizetype fragment = afterScheme.indexOf(u'#');
    if (fragment >= 0)
        afterScheme = afterScheme.left(fragment);
    const qsizetype question = afterScheme.indexOf(u'?');
    return question < 0 ? QStringView() : afterScheme.mid(question + 1);
}

QString decoded(QStringView text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

std::optional<DeepLink> parseDeepLink(const QString &text)
{
    // The length is tested first, so an overlong text is never parsed.
    if (text.size() > kMaxDeepLinkLength || !QUrl(text, QUrl::StrictMode).isValid())
        return std::nullopt;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || QStringView(text).left(colon) != kScheme)
        return std::nullopt;

    const QStringView rest = QStringView(text).mid(colon + 1);
    DeepLink link;
    link.host = hostOf(rest);
    bool qSeen = false;
    const QStringView query = queryOf(rest);
    if (query.isEmpty())
        return link;
    // Splitting comes before decoding, so an encoded separator stays in its value: "path=/a%26b"
    // gives "/a&b".
    for (QStringView item : query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name = decoded(equals < 0 ? item : item.left(equals));
        if (name == u"path") {
            if (equals >= 0 && link.paths.size() < kMaxDeepLinkPaths)
                link.paths.append(decoded(item.mid(equals + 1)));
        } else if (name == u"q" && !qSeen) {
            // Only the first "q" counts, also when it has no value.
            qSeen = true;
            if (equals >= 0)
                link.query = decoded(item.mid(equals + 1));
        }
    }
    return link;
}

std::optional<QString> cleanLinkPath(const QString &path)
{
    if (!path.startsWith(u'/') || path.contains(QChar(u'\0')))
        return std::nullopt;
    // Each round of the loop below drops one leading "/..": "/../../a" becomes "/../a", then "/a";
    // a bare "/.." becomes "/".
    QString clean = QDir::cleanPath(path);
    // ".." above the root is the root; cleanPath keeps it.
    while (clean == u"/.." || clean.startsWith(u"/../"))
        clean = clean.size() == 3 ? QStringLiteral("/") : clean.mid(3);
    return clean;
}
