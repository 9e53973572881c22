#include "shared/DeepLink.h"

namespace {

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

// QUrl lower-cases a host, rejects some characters in it and reads a host
// that starts with a digit as an IP address ("99" becomes "0.0.0.99"); an
// action that would come out different from what was asked must not reach
// the router as another action. Every action is a word that starts with a
// letter.
bool isActionWord(const QString &action)
{
    if (action.isEmpty() || !(action.front() >= u'a' && action.front() <= u'z'))
        return false;
    for (const QChar c : action) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

void appendItem(QByteArray &query, const char *name, const QByteArray &value)
{
    static const char hex[] = "0123456789ABCDEF";
    if (!query.isEmpty())
        query += '&';
    query += name;
    query += '=';
    for (const char c : value) {
        if (isUnreserved(c) || c == '/') {
            query += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            query += '%';
            query += hex[byte >> 4];
            query += hex[byte & 0xF];
        }
    }
}

} // namespace

QUrl fallbackDeepLink()
{
    return QUrl(QStringLiteral("vantrello://open"));
}

QUrl deepLink(const QString &action, const QList<QByteArray> &paths, const std::optional<QString> &query)
{
    if (!isActionWord(action))
        return fallbackDeepLink();
    QByteArray items;
    for (const QByteArray &path : paths)
        appendItem(items, "path", path);
    if (query)
        appendItem(items, "q", query->toUtf8());

    QByteArray text = "vantrello://" + action.toLatin1();
    if (!items.isEmpty())
        text += '?' + items;
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    return url.isValid() && url.host() == action ? url : fallbackDeepLink();
}

QUrl deepLink(const QString &action, const QStringList &paths, const std::optional<QString> &query)
{
    QList<QByteArray> encoded;
    encoded.reserve(paths.size());
    for (const QString &path : paths)
        encoded.append(path.toUtf8());
    return deepLink(action, encoded, query);
}
