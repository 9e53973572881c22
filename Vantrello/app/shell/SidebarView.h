#pragma once

#include <QWidget>

class AppState;
class AutoSorter;
class LibraryStore;
class QMenu;
class QModelIndex;
class SidebarModel;
class StatusFooter;
class QTreeView;

// The sidebar column: the list of destinations (SidebarModel) with its
// selection bound both ways to AppState::sidebar, the context menus of roots
// and saved searches, and the status footer below the list. Moving through
// the list with the arrows, Home and End shows each page and leaves the
// focus in the list; Return moves it into the page, to the place Tab would
// reach. The highlight is on the row of the page shown: none while search
// results show (a file revealed from a link shows as a search for its
// name); a file revealed from Quick Search shows in the inspector beside
// the page that was shown, whose row stays highlighted. Main thread; the
// store, the state and the sorter must outlive it.
class SidebarView : public QWidget
{
    Q_OBJECT

public:
    SidebarView(LibraryStore &store, AppState &app, AutoSorter &sorter, QWidget *parent = nullptr);

    QTreeView *view() const { return m_view; }
    SidebarModel *model() const { return m_model; }
    StatusFooter *footer() const { return m_footer; }

    // The context menu of a row (empty for a row without one); the caller owns it.
    QMenu *contextMenu(const QModelIndex &index, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Up or Down: the next destination that way; Home or End: the first or
    // the last one; past the section headers.
    void moveToRow(int key);
    void selectCurrentDestination();
    void userSelectionChanged();
    void removeRoot(const QString &key);
    void focusPage();

    LibraryStore &m_store;
    AppState &m_app;
    SidebarModel *m_model = nullptr;
    QTreeView *m_view = nullptr;
    StatusFooter *m_footer = nullptr;
    // True while the view's selection follows the state, so that following
    // it is not taken for the user's choice.
    bool m_following = false;
};
