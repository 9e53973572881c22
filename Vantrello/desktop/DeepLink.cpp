#include "Vantrello/desktop/DeepLink.h"

#include <QUrl>
#include <QUrlQuery>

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
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    if (!authority.startsWith(u'[')) {
        const qsizetype colon = authority.indexOf(u':');
        if (colon >= 0)
            authority = authority.left(colon);
    }
    return authority.toString();
}

// The raw query: after the first "?", up to the fragment.
QString queryOf(QStringView afterScheme)
{
    const qsizetype fragment = afterScheme.indexOf(u'#');
    if (fragment >= 0)
        afterScheme = afterScheme.left(fragment);
    const qsizetype question = afterScheme.indexOf(u'?');
    return question < 0 ? QString() : afterScheme.mid(question + 1).toString();
}

} // namespace

std::optional<DeepLink> parseDeepLink(const QString &text)
{
    if (!QUrl(text, QUrl::StrictMode).isValid())
        return std::nullopt;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || QStringView(text).left(colon) != kScheme)
        return std::nullopt;

    const QStringView rest = QStringView(text).mid(colon + 1);
    DeepLink link;
    link.host = hostOf(rest);
    const QUrlQuery query(queryOf(rest));
    link.paths = query.allQueryItemValues(QStringLiteral("path"), QUrl::FullyDecoded);
    link.query = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    return link;
}
