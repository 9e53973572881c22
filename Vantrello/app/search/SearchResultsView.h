#pragma once

#include "Vantrello/library/FileItem.h"
#include "Vantrello/search/SearchFilter.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class AddFilterMenu;
class AppState;
class ChipRow;
class Debouncer;
class EmptyStateView;
class FileCollectionView;
class FilterChip;
class LibraryStore;
class PageHeader;
class QAbstractButton;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;

// The page of a search: the header (title or "Search", the number and total
// size of the files found, "Save Search" on a live search), the offer to
// ask the query as a question, the understood filters as removable chips,
// and the files found.
//
// A live search has no title and follows the typed query through setQuery
// (the page stays in place, so the previous results stay on screen until
// the new search completes); a saved search has its name as title and
// offers neither saving, nor adding filters, nor asking.
//
// The search is tied to a SearchKey: every change of the key (a new query,
// a chip removed or the chips reset, a finished scan, the text index having
// crossed another multiple of 50 texts) waits 0.12 s and then parses the
// query and filters copies of the library's items, texts and labels in the
// background; a newer key drops the result of an older search. Results
// found over older texts and labels, while the search keys of newer ones were
// being made (LibraryStore::searchSources), are shown at once and then
// replaced, without the busy indicator, by those over the texts and labels
// of now, sought right after them (searchLibrary). A new
// query's chips arrive with its results (a pasted page costs the main
// thread nothing), and the chip row shows as many as fit. The page starts
// with no results and searching, and searches at once.
//
// Asked to go into the files (AppState::gridFocusToken) while it searches,
// the page does so when the results are in, on the first file, selected.
//
// Main thread; the store and the state must outlive the page.
class SearchResultsView : public QWidget
{
    Q_OBJECT

public:
    struct SearchKey
    {
        QString query;
        QSet<QString> removed;
        std::optional<QDateTime> scan;
        qsizetype textCount = 0; // the number of texts, divided by 50

        friend bool operator==(const SearchKey &, const SearchKey &) = default;
    };

    SearchResultsView(LibraryStore &store, AppState &app, const QString &query, const std::optional<QString> &title,
                      QWidget *parent = nullptr);
    ~SearchResultsView() override;

    // A new query for the same page: the removed chips come back; the
    // results stay until the new search completes.
    void setQuery(const QString &query);
    const QString &query() const { return m_query; }
    const std::optional<QString> &title() const { return m_title; }

    // The filters understood in the query (as parsed by the last search, in
    // the background after its wait), in the parser's order, without those
    // whose label was removed. Empty until the first search of a query has
    // finished.
    QList<SearchFilter> activeFilters() const;
    // The labels of the chips the user removed.
    const QSet<QString> &removed() const { return m_removed; }
    void removeFilter(const QString &label);
    void resetRemoved();

    // The files found by the last completed search, in library order.
    const QList<FileItem> &results() const { return m_results; }
    // Whether a search is waiting or running.
    bool isSearching() const { return m_searching; }
    SearchKey searchKey() const;

    PageHeader *header() const { return m_header; }
    // Null on a saved search's page.
    QAbstractButton *saveSearchButton() const { return m_saveButton; }
    AddFilterMenu *addFilterMenu() const { return m_addFilter; }
    // Shown only for a live search whose query reads like a question.
    QAbstractButton *askRow() const { return m_askRow; }
    // The chips on show: those of activeFilters() that fit the row; the
    // row counts the rest ("+N more").
    QList<FilterChip *> chips() const;
    ChipRow *chipRow() const { return m_chipRow; }
    QAbstractButton *resetButton() const { return m_reset; }
    // What fills the space under the divider: the files, the busy
    // indicator or the empty state.
    QWidget *content() const;
    FileCollectionView *collectionView() const { return m_collection; }
    QWidget *busyIndicator() const { return m_busy; }
    EmptyStateView *emptyState() const { return m_empty; }

Q_SIGNALS:
    // After a search's results were put in place (searching is false).
    void searchFinished();

private:
    QWidget *makeAskRow();
    QWidget *makeFiltersRow();
    void askQuestion();
    void saveSearch();
    void updateSearch();
    // Shows that a search runs, then requests it.
    void startSearch();
    // The search of the query, after the wait; what is shown stays meanwhile.
    void requestSearch();
    void applyResults(const QList<FileItem> &results);
    void updateQueryParts();
    void updateChips();
    void updateContent();

    LibraryStore &m_store;
    AppState &m_app;
    QString m_query;
    std::optional<QString> m_title;
    QSet<QString> m_removed;
    QList<SearchFilter> m_parsed; // every filter of m_parsedQuery
    QString m_parsedQuery;
    QList<FileItem> m_results;
    bool m_searching = true;
    bool m_enterWhenFound = false; // the files were asked for while searching
    std::optional<SearchKey> m_key; // of the search last started
    Debouncer *m_debouncer = nullptr;

    PageHeader *m_header = nullptr;
    QAbstractButton *m_saveButton = nullptr;
    QWidget *m_askBox = nullptr; // the ask row with its padding
    QAbstractButton *m_askRow = nullptr;
    ChipRow *m_chipRow = nullptr;
    AddFilterMenu *m_addFilter = nullptr;
    QAbstractButton *m_reset = nullptr;
    QStackedWidget *m_stack = nullptr;
    FileCollectionView *m_collection = nullptr;
    QWidget *m_busy = nullptr;
    EmptyStateView *m_empty = nullptr;
};
