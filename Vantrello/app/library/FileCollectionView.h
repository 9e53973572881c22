#pragma once

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/library/FileItem.h"

#include <QList>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class FileCollectionModel;
class GridTileDelegate;
class LibraryStore;
class QAbstractItemView;
class QKeyEvent;
class QPushButton;
class QStackedWidget;
class QTableView;
class SelectionBar;
class TileGrid;

// The list of files of a page, as a grid of tiles or a table after
// AppState::viewMode, sorted by AppState::sort. The grid places its tiles
// by GridGeometry (columns, spacing and padding worked out from its width and
// AppState::tileSize) and shows 600 files and a button that shows 600 more;
// the table shows four times as many rows and no button. Their context menu
// is TileContextMenu, which outlives the view; from the keyboard it opens
// for the current file, at its tile or row. The grid shows the focus as a
// ring on its current tile. The selection lives in AppState's FileSelection:
// the grid applies its rules (click, Ctrl-click, Shift-click from the
// anchor, marquee on empty space, arrow keys, Home, End, Page Up and Page
// Down as in the table, with Shift extending from the anchor, Escape, Space
// for the preview, Return to open), the table the platform's, mirrored
// into it. Each re-sort (on coming on screen, and when
// the sort key, the count or the first or last file changes) starts the
// paging over and publishes every sorted path to the file selection's
// visibleURLs (which keeps only what the new list shows selected), taken
// back when the view leaves the screen. A selection bar
// shows while two or more files are selected. Main thread; the store and
// the state must outlive it.
class FileCollectionView : public QWidget
{
    Q_OBJECT

public:
    using Opener = std::function<void(const QString &path)>;

    static constexpr int kPageSize = 600;
    // Lists from this long are put in order on a worker: sorting hundreds of
    // thousands of records, and listing their paths, takes longer than a
    // frame. Shorter ones are sorted at once.
    static constexpr qsizetype kSortOnWorkerFrom = 20'000;

    FileCollectionView(LibraryStore &store, AppState &app, QWidget *parent = nullptr);
    ~FileCollectionView() override;

    // The caller's records, in the caller's order; shared, never copied.
    void setItems(const QList<FileItem> &items);
    const QList<FileItem> &items() const { return m_items; }

    // The records in display order (empty until the view has come on screen).
    // A list of kSortOnWorkerFrom records or more is sorted on a worker: until
    // then the view, its published paths and this keep the list before.
    const QList<FileItem> &sorted() const;
    // How many files the grid may show (600, then 600 more per press).
    int limit() const { return m_limit; }
    // The number of rows of the view of the current mode.
    int shownCount() const;
    int columnCount() const;
    // The paths of the tiles shown that a rectangle of the grid's contents touches.
    QSet<QString> tilesInMarquee(const QRect &contentRect) const;

    QPushButton *moreButton() const { return m_moreButton; }
    QAbstractItemView *gridView() const;
    QTableView *tableView() const;
    QAbstractItemView *currentView() const;
    SelectionBar *selectionBar() const { return m_bar; }
    FileCollectionModel *model() const { return m_model; }

    // Opens a file (Return, double-click); the desktop's opener by default.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // Event handlers of the inner views.
    void tileClicked(int row, Qt::KeyboardModifiers modifiers);
    void backgroundTapped();
    void updateMarquee(const QPoint &start, const QPoint &current, Qt::KeyboardModifiers modifiers);
    void endMarquee();
    const std::optional<QRect> &marquee() const { return m_marquee; }
    bool handleKey(QKeyEvent *event);
    void open(const QStringList &paths);
    // The file actions for `paths`, without waiting for the menu to close.
    void showContextMenu(const QStringList &paths, const QPoint &globalPos);
    QStringList selectedPaths() const;
    const FileSelection &selection() const;

    // The current file: the one the keyboard is on, which shows the focus
    // and whose context menu the Menu key and Shift+F10 open. A click or a
    // key that moves the selection makes its file current; the file stays
    // current through a re-sort.
    std::optional<QString> currentPath() const;
    // When the grid gets the focus with no current file: the anchor or the
    // first selected tile becomes current, else the first tile.
    void ensureCurrent();
    // What raising AppState::gridFocusToken does to the list on screen: it
    // takes the focus, its current file on the selection (the anchor, else
    // the first selected) when there is one.
    void enterFiles();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct SortToken
    {
        qsizetype count = 0;
        std::optional<QString> first;
        std::optional<QString> last;
        SortKey sort = SortKey::modified;
        friend bool operator==(const SortToken &, const SortToken &) = default;
    };

    // A page in its order, with the paths it publishes.
    struct SortedPage
    {
        QList<FileItem> records;
        QStringList paths;
    };
    SortToken sortToken() const;
    void applySort();
    static SortedPage sortPage(const QList<FileItem> &items, SortKey sort);
    // The page in its new order on screen, published, paging started over.
    void showSorted(SortedPage page);
    void showMore();
    void updateMode();
    void updateRows();
    void updateGridGeometry();
    void selectionChanged();
    void syncTableSelection();
    // The grid's arrow keys, Home, End, Page Up and Page Down: select the
    // tile they move to, or with Shift the tiles from the anchor to it.
    bool moveByKey(QKeyEvent *event);
    void tableSelectionChanged();
    // After a move to the Trash from this page, the next file that stays
    // becomes the selection and the keyboard stays in the file list.
    void noteTileAfterTrash(const QSet<QString> &trashed);
    void selectTileAfterTrash();
    void setCurrent(const QString &path);

    LibraryStore &m_store;
    AppState &m_app;
    QList<FileItem> m_items;
    QStringList m_published; // the list this view last put on screen
    std::optional<QString> m_tileAfterTrash;
    std::optional<SortToken> m_token;
    quint64 m_sorting = 0; // counts the orders asked for: only the last is shown
    int m_limit = kPageSize;
    std::optional<QRect> m_marquee;
    std::optional<QSet<QString>> m_marqueeBase;
    FileCollectionModel *m_model = nullptr;
    GridTileDelegate *m_delegate = nullptr;
    QStackedWidget *m_stack = nullptr;
    TileGrid *m_grid = nullptr;
    QTableView *m_table = nullptr;
    QWidget *m_marqueeOverlay = nullptr;
    QPushButton *m_moreButton = nullptr;
    SelectionBar *m_bar = nullptr;
    Opener m_opener;
    bool m_syncingTable = false;
    std::optional<QString> m_current; // the file the keys or a click last went to
};
