#pragma once

#include "Vantrello/app/DetailRoute.h"

#include <QWidget>

class AppState;
class LibraryStore;

// The detail column: shows the page of the current route (DetailRoute) and
// makes a new page whenever the route changes, so a page's own state lives
// as long as it stays on screen under the same route. Pages that are not
// built yet appear as a placeholder naming the destination.
//
// Every page change first empties AppState::visibleURLs: the file list that
// leaves the screen no longer defines what "Select All" selects; a page with
// a file list writes its own. Main thread; the store and the state must
// outlive it.
class DetailRouter : public QWidget
{
    Q_OBJECT

public:
    DetailRouter(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    const DetailRoute &route() const { return m_route; }
    QWidget *currentPage() const { return m_page; }

Q_SIGNALS:
    // After a new page was put in place.
    void pageChanged();

private:
    void update();
    QWidget *makePage(const DetailRoute &route);

    LibraryStore &m_store;
    AppState &m_app;
    DetailRoute m_route;
    QWidget *m_page = nullptr;
};
