/*
 * Keeps one page in the layout and swaps it only when the route computed from query and sidebar
 * differs from the one on screen. Both signals lead to update(), while the constructor makes the
 * first page itself, without pageChanged.
 */
#include "Vantrello/app/DetailRouter.h"

#include "Vantrello/app/AppState.h"
#include "Vantrello/app/NeverOpenedPage.h"
#include "Vantrello/app/PlaceholderPage.h"

#include <QVBoxLayout>

DetailRouter::DetailRouter(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&app, &AppState::queryChanged, this, &DetailRouter::update);
    connect(&app, &AppState::sidebarChanged, this, &DetailRouter::update);
    m_route = detailRoute(app.query(), app.sidebar());
    m_app.visibleURLs.clear();
    m_page = makePage(m_route);
    layout->addWidget(m_page);
}

void DetailRouter::update()
{
    const DetailRoute route = detailRoute(m_app.query(), m_app.sidebar());
    // Typing that changes the query but not the route ends here, so the page keeps its scroll
    // position and selection.
    if (route == m_route)
        return;
    m_route = route;
    // Emptied before makePage(), so a list the new page writes while it is built is kept.
    m_app.visibleURLs.clear();
    QWidget *page = makePage(route);
    layout()->replaceWidget(m_page, page);
    delete m_page;
    m_page = page;
    // A widget made after its parent was shown stays hidden until told.
    m_page->show();
    Q_EMIT pageChanged();
}

QWidget *DetailRouter::makePage(const DetailRoute &route)
{
    if (route.page == DetailRoute::Page::neverOpened)
        return new NeverOpenedPage(m_store, m_app, this);
    return new PlaceholderPage(route.title, route.subtitle, this);
}
