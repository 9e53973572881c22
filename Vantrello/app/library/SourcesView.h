#pragma once

#include <QWidget>

#include <optional>

class AppState;
class EmptyStateView;
class FileBrowser;
class LibraryStore;
class QListWidget;
class QStackedWidget;

// The page of download sources: a list of the snapshot's source groups
// (badge, name, "N files · size") and the files of the chosen one, titled
// "From " and its name; the first (largest) source until the user picks
// another, which the page keeps across new snapshots. Rebuilt on every new
// snapshot and look. Main thread; the store and the state must outlive it.
class SourcesView : public QWidget
{
    Q_OBJECT
public:
    SourcesView(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    const std::optional<QString> &selected() const { return m_selected; }
    // The name of the source whose files are shown; empty when none.
    QString shownSource() const { return m_shown; }
    // "From " and the shown source's name; empty when none is shown.
    QString detailTitle() const;
    FileBrowser *browser() const { return m_browser; }

private:
    void rebuild();
    void showDetail();

    LibraryStore &m_store;
    AppState &m_app;
    std::optional<QString> m_selected;
    QString m_shown;
    bool m_rebuilding = false;
    QListWidget *m_list = nullptr;
    QStackedWidget *m_detail = nullptr;
    FileBrowser *m_browser = nullptr; // the shown source's page; made again for another source
    EmptyStateView *m_empty = nullptr;
};
