#include "Vantrello/app/shell/DeepLinkRouter.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFileInfo>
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

void openMainWindow(AppState &app)
{
    if (app.openMainWindow())
        app.openMainWindow()();
}

void reveal(const QStringList &paths, AppState &app, LibraryStore &store)
{
    for (const QString &path : paths) {
        // Only a file the library lists is shown; the lookup is by exact
        // path, so a path spelled another way (relative, with "..") matches
        // nothing. The file must still be there: the library may be older
        // than the link.
        if (!store.item(path) || !QFileInfo::exists(path))
            continue;
        app.reveal(path);
        return;
    }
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

void handleDeepLink(const QString &url, AppState &app, LibraryStore &store)
{
    const std::optional<DeepLink> link = parseDeepLink(url);
    if (!link)
        return;
    if (link->host == u"search") {
        app.setQuery(link->query);
        openMainWindow(app);
    } else if (link->host == u"cleanup") {
        app.setQuery(QString());
        app.setSidebar(SidebarItem::of(SidebarItem::Kind::cleanup));
        openMainWindow(app);
    } else if (link->host == u"reveal") {
        reveal(link->paths, app, store);
    } else if (link->host == u"copytext" || link->host == u"shelf") {
        // Copying the named files' text and parking them on the shelf come
        // with the shelf and the text-copy service; until then these links
        // are accepted and do nothing, rather than open the main window as
        // an unknown action would.
    } else {
        openMainWindow(app);
    }
}

void handleDeepLink(const QString &url)
{
    handleDeepLink(url, AppState::shared(), LibraryStore::shared());
}
