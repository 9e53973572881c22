#include "Vantrello/app/shell/DetailRouter.h"

#include "Vantrello/app/cleanup/CleanupView.h"
#include "Vantrello/app/cleanup/DuplicatesView.h"
#include "Vantrello/app/cleanup/StorageView.h"
#include "Vantrello/app/fileops/AutoSortView.h"
#include "Vantrello/app/library/FileBrowser.h"
#include "Vantrello/app/library/HomeView.h"
#include "Vantrello/app/library/LocationView.h"
#include "Vantrello/app/library/NeverOpenedView.h"
#include "Vantrello/app/library/SourcesView.h"
#include "Vantrello/app/search/AskView.h"
#include "Vantrello/app/search/SearchResultsView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/PreviewWindow.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/QueryText.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/store/ProgramServices.h"

#include <QVBoxLayout>

DetailRouter::DetailRouter(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made when a file is first previewed: its PDF view and document would
    // otherwise add to the first showing of the window.
    const auto makePreview = [this] {
        if (!m_preview && m_app.quickLookURL())
            m_preview = new PreviewWindow(m_app, this);
    };
    connect(&app, &AppState::quickLookURLChanged, this, makePreview);
    makePreview();
    connect(&app, &AppState::queryChanged, this, &DetailRouter::update);
    connect(&app, &AppState::sidebarChanged, this, &DetailRouter::update);
    connect(&store, &LibraryStore::snapshotChanged, this, &DetailRouter::refreshFiles);
    connect(&store, &LibraryStore::collectionsChanged, this, &DetailRouter::refreshFiles);
    m_route = detailRoute(app.query(), app.sidebar());
    m_app.fileSelection().clearVisibleURLs();
}

void DetailRouter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    makeFirstPage();
}

void DetailRouter::makeFirstPage()
{
    // Made with the window, the first page (the home page, most often) took
    // as long as the rest of the window: it comes on a step of its own, or
    // with the first showing at the latest.
    if (m_page)
        return;
    m_route = detailRoute(m_app.query(), m_app.sidebar());
    m_page = makePage(m_route);
    layout()->addWidget(m_page);
    // Made after the router's own children were shown, it stays hidden
    // until told; made before, it shows with them.
    if (isVisible())
        m_page->show();
}

void DetailRouter::update()
{
    // Until the first showing there is no page: it is made for the route of
    // then.
    if (!m_page)
        return;
    const DetailRoute route = detailRoute(m_app.query(), m_app.sidebar());
    if (route == m_route)
        return;
    // While the user types, the live search page stays in place with its
    // results; only the query changes.
    auto *search = qobject_cast<SearchResultsView *>(m_page);
    if (search && !search->title() && isLiveSearch(route)) {
        m_route = route;
        search->setQuery(route.argument);
        return;
    }
    m_route = route;
    m_app.fileSelection().clearVisibleURLs();
    QWidget *page = makePage(route);
    layout()->replaceWidget(m_page, page);
    delete m_page;
    m_page = page;
    // A widget made after its parent was shown stays hidden until told.
    m_page->show();
    Q_EMIT pageChanged();
}

bool DetailRouter::isLiveSearch(const DetailRoute &route) const
{
    // A saved search's route is a search too; the typed query tells them apart.
    return route.page == DetailRoute::Page::searchResults && !trimmedQuery(m_app.query()).isEmpty();
}

QList<FileItem> DetailRouter::fileBrowserItems() const
{
    using Kind = SidebarItem::Kind;
    const SidebarItem item = m_app.sidebar().value_or(SidebarItem::of(Kind::home));
    const LibrarySnapshot &snapshot = m_store.snapshot();
    switch (item.kind) {
    case Kind::category:
        return snapshot.byCategory(item.category);
    case Kind::collection: {
        const auto found = m_store.collections().find(item.collection);
        return found == m_store.collections().end() ? QList<FileItem>() : found->second;
    }
    case Kind::tag:
        for (const SourceGroup &group : snapshot.tagGroups()) {
            if (group.name == item.text)
                return group.items;
        }
        return {};
    case Kind::recents:
        return snapshot.recents();
    case Kind::large:
        return snapshot.largeFiles();
    case Kind::screenshots:
        return snapshot.screenshots();
    default:
        return {};
    }
}

void DetailRouter::refreshFiles()
{
    if (auto *browser = qobject_cast<FileBrowser *>(m_page))
        browser->setItems(fileBrowserItems());
}

std::optional<FileBrowser::Action> DetailRouter::screenshotsRenameAction(const QList<FileItem> &screenshots)
{
    // At most this many go to the rename sheet at once.
    constexpr qsizetype kBatch = 100;
    QList<FileItem> qualifying;
    for (const FileItem &item : screenshots) {
        if (needsBetterName(item))
            qualifying.append(item);
    }
    if (qualifying.isEmpty())
        return std::nullopt;
    qualifying = qualifying.mid(0, kBatch);
    AppState *app = &m_app;
    return FileBrowser::Action{QStringLiteral("Rename ") + QString::number(qualifying.size())
                                   + QStringLiteral(" with Vantrello…"),
                               [app, qualifying] { app->setRenameItems(qualifying); }};
}

QWidget *DetailRouter::makePage(const DetailRoute &route)
{
    switch (route.page) {
    case DetailRoute::Page::home:
        return new HomeView(m_store, m_app, this);
    case DetailRoute::Page::sources:
        return new SourcesView(m_store, m_app, this);
    case DetailRoute::Page::location:
        return new LocationView(route.argument, m_store, m_app, this);
    case DetailRoute::Page::ask:
        return new AskView(programAskModel(), AskModel::exampleQuestions(), m_store, m_app, LocalModel::shared(), this);
    case DetailRoute::Page::duplicates:
        return new DuplicatesView(m_store, m_app, this);
    case DetailRoute::Page::cleanup:
        return new CleanupView(m_store, m_app, this);
    case DetailRoute::Page::storage:
        return new StorageView(m_store, m_app, this);
    case DetailRoute::Page::autoSort:
        return new AutoSortView(m_store, m_app, AutoSorter::shared(), this);
    case DetailRoute::Page::neverOpened:
        return new NeverOpenedView(m_store, m_app, this);
    case DetailRoute::Page::searchResults:
        if (isLiveSearch(route))
            return new SearchResultsView(m_store, m_app, route.argument, std::nullopt, this);
        return new SearchResultsView(m_store, m_app, route.argument, route.title, this);
    case DetailRoute::Page::fileBrowser: {
        const std::optional<QString> subtitle =
            route.subtitle.isEmpty() ? std::nullopt : std::optional<QString>(route.subtitle);
        const QList<FileItem> items = fileBrowserItems();
        const bool screenshots = m_app.sidebar() && m_app.sidebar()->kind == SidebarItem::Kind::screenshots;
        return new FileBrowser(m_store, m_app, route.title, subtitle, items,
                               screenshots ? screenshotsRenameAction(items) : std::nullopt, this);
    }
    }
    return nullptr;
}
