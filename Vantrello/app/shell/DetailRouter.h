#pragma once

#include "Vantrello/app/library/FileBrowser.h"
#include "Vantrello/app/shell/DetailRoute.h"

#include <QWidget>

#include <optional>

class AppState;
class LibraryStore;
class PreviewWindow;

// The detail column: shows the page of the current route (DetailRoute) and
// makes a new page whenever the route changes, so a page's own state lives
// as long as it stays on screen under the same route. The one exception is
// the live search: while only the typed query changes, its page stays and
// takes the new query (SearchResultsView::setQuery). Pages that are not
// built yet appear as a placeholder naming the destination. The first page
// is made by makeFirstPage or when the router first shows (no page until
// then).
//
// The pages that list a plain set of files (a category, a smart collection,
// a tag, the recents, the large files, the screenshots) are a FileBrowser
// whose files follow the library as it changes. The router also owns the
// preview window that follows AppState::quickLookURL.
//
// Every page change first tells the file selection that no list is on
// screen: the files of the page that goes leave the selection and no longer
// define what "Select All" selects; a page with a file list writes its own.
// Main thread; the store and the state must outlive it.
class DetailRouter : public QWidget
{
    Q_OBJECT

public:
    DetailRouter(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    const DetailRoute &route() const { return m_route; }
    QWidget *currentPage() const { return m_page; }
    PreviewWindow *previewWindow() const { return m_preview; }
    // Makes the page of the current route when there is none yet; the
    // first showing makes it at the latest.
    void makeFirstPage();

Q_SIGNALS:
    // After a new page was put in place.
    void pageChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void update();
    QWidget *makePage(const DetailRoute &route);
    // Whether the route is the search of the typed query (not a saved search).
    bool isLiveSearch(const DetailRoute &route) const;
    // The files of the current file page.
    QList<FileItem> fileBrowserItems() const;
    // The screenshots page's "Rename N with Vantrello…": the first 100 of the
    // screenshots whose names say nothing; none when no name needs it.
    std::optional<FileBrowser::Action> screenshotsRenameAction(const QList<FileItem> &screenshots);
    void refreshFiles();

    LibraryStore &m_store;
    AppState &m_app;
    DetailRoute m_route;
    QWidget *m_page = nullptr;
    PreviewWindow *m_preview = nullptr;
};
