#include "Vantrello/app/library/FileCollectionView.h"

#include "Vantrello/app/library/FileCollectionModel.h"
#include "Vantrello/app/library/FileTable.h"
#include "Vantrello/app/library/GridGeometry.h"
#include "Vantrello/app/library/GridTileDelegate.h"
#include "Vantrello/app/library/MarqueeOverlay.h"
#include "Vantrello/app/library/SelectionBar.h"
#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/library/TileContextMenu.h"
#include "Vantrello/app/library/TileGrid.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

FileCollectionView::FileCollectionView(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
    , m_opener(openWithDesktop)
{
    m_model = new FileCollectionModel(this);
    m_delegate = new GridTileDelegate(app, this);

    auto *grid = new TileGrid(this, app, this);
    grid->setObjectName(QStringLiteral("fileGrid"));
    grid->setModel(m_model);
    grid->setItemDelegate(m_delegate);
    m_grid = grid;
    m_marqueeOverlay = new MarqueeOverlay(grid->viewport());

    auto *gridPage = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(grid, 1);
    m_moreButton = new QPushButton(gridPage);
    m_moreButton->setObjectName(QStringLiteral("showMore"));
    connect(m_moreButton, &QPushButton::clicked, this, &FileCollectionView::showMore);
    auto *moreRow = new QHBoxLayout;
    moreRow->setContentsMargins(0, 6, 0, 20);
    moreRow->addStretch(1);
    moreRow->addWidget(m_moreButton);
    moreRow->addStretch(1);
    gridLayout->addLayout(moreRow);

    m_table = new FileTable(this, this);
    m_table->setObjectName(QStringLiteral("fileTable"));
    m_table->setModel(m_model);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileCollectionView::tableSelectionChanged);
    connect(m_table, &QTableView::doubleClicked, this, [this] { open(selectedPaths()); });

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(gridPage);
    m_stack->addWidget(m_table);

    m_bar = new SelectionBar(store, app, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_bar);

    ThumbnailLoader &loader = ThumbnailLoader::shared();
    connect(&loader, &ThumbnailLoader::loaded, this, [this] { currentView()->viewport()->update(); });
    connect(&app, &AppState::selectionChanged, this, &FileCollectionView::selectionChanged);
    connect(&app, &AppState::sortChanged, this, [this] {
        if (m_token && sortToken() != *m_token)
            applySort();
    });
    connect(&app, &AppState::viewModeChanged, this, &FileCollectionView::updateMode);
    connect(&app, &AppState::lookChanged, this, [this] { m_grid->viewport()->update(); });
    connect(&app, &AppState::tileSizeChanged, this, &FileCollectionView::updateGridGeometry);
    connect(&app, &AppState::gridFocusTokenChanged, this, &FileCollectionView::enterFiles);
    connect(&store, &LibraryStore::filesTrashed, this, &FileCollectionView::noteTileAfterTrash);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_marquee)
            m_marqueeOverlay->setGeometry(m_grid->viewportRect(*m_marquee));
    });

    updateMode();
    selectionChanged();
}

FileCollectionView::~FileCollectionView() = default;

QAbstractItemView *FileCollectionView::gridView() const
{
    return m_grid;
}

QTableView *FileCollectionView::tableView() const
{
    return m_table;
}

QAbstractItemView *FileCollectionView::currentView() const
{
    if (m_app.viewMode() == ViewMode::list)
        return m_table;
    return m_grid;
}

const QList<FileItem> &FileCollectionView::sorted() const
{
    return m_model->records();
}

int FileCollectionView::shownCount() const
{
    return m_model->shownCount();
}

void FileCollectionView::setItems(const QList<FileItem> &items)
{
    releaseInBackground(this, std::exchange(m_items, items));
    // Only a change of the count, the ends or the key re-sorts: comparing
    // every record on each update would cost more than the sort saves.
    if (m_token && sortToken() != *m_token)
        applySort();
}

FileCollectionView::SortToken FileCollectionView::sortToken() const
{
    SortToken token;
    token.count = m_items.size();
    if (!m_items.isEmpty()) {
        token.first = m_items.first().path();
        token.last = m_items.last().path();
    }
    token.sort = m_app.sort();
    return token;
}

void FileCollectionView::applySort()
{
    m_token = sortToken();
    const quint64 sorting = ++m_sorting;
    if (m_items.size() < kSortOnWorkerFrom) {
        showSorted(sortPage(m_items, m_app.sort()));
        return;
    }
    // Until the new order is in, the page shows the last one whole: what the
    // user sees stays what Select All and the keys act on.
    runInBackground(
        TaskPriority::UserInitiated, this, [items = m_items, sort = m_app.sort()] { return sortPage(items, sort); },
        [this, sorting](SortedPage page) {
            // A newer list or order came meanwhile: only the last is shown.
            if (sorting == m_sorting)
                showSorted(std::move(page));
            else
                releaseInBackground(this, std::move(page));
        });
}

FileCollectionView::SortedPage FileCollectionView::sortPage(const QList<FileItem> &items, SortKey sort)
{
    SortedPage page;
    page.records = sortItems(items, sort);
    // Every file of the page, also those past the limit, so that Select All
    // takes them all.
    page.paths.reserve(page.records.size());
    for (const FileItem &item : std::as_const(page.records))
        page.paths.append(item.path());
    return page;
}

void FileCollectionView::showSorted(SortedPage page)
{
    m_limit = kPageSize;
    const int shown = m_app.viewMode() == ViewMode::list ? 4 * m_limit : m_limit;
    // The lists replaced may hold the last references to a former library,
    // whose freeing is no work for the window.
    releaseInBackground(this, SortedPage{m_model->records(), std::exchange(m_published, std::move(page.paths))});
    m_model->setRecords(page.records, shown);
    // A list off screen is no list the user sees: it is put there when it
    // comes on screen.
    if (isVisible())
        m_app.fileSelection().setVisibleURLs(m_published);
    updateRows();
    syncTableSelection();
    // The reset forgot the current tile; it stays on its file.
    if (m_current)
        setCurrent(*m_current);
    selectTileAfterTrash();
}

void FileCollectionView::noteTileAfterTrash(const QSet<QString> &trashed)
{
    // The first file after the first one trashed that stays, else the last
    // one before it: where the keyboard carries on once the page shows the
    // files gone (a moment later).
    const auto first = std::find_if(m_published.cbegin(), m_published.cend(),
                                    [&](const QString &path) { return trashed.contains(path); });
    m_tileAfterTrash.reset();
    if (!isVisible() || first == m_published.cend())
        return;
    const auto stays = [&](const QString &path) { return !trashed.contains(path); };
    if (const auto after = std::find_if(first, m_published.cend(), stays); after != m_published.cend())
        m_tileAfterTrash = *after;
    else if (const auto before = std::find_if(std::make_reverse_iterator(first), m_published.crend(), stays);
             before != m_published.crend())
        m_tileAfterTrash = *before;
}

void FileCollectionView::selectTileAfterTrash()
{
    if (!m_tileAfterTrash || !m_published.contains(*m_tileAfterTrash))
        return;
    const QString path = *std::exchange(m_tileAfterTrash, std::nullopt);
    m_app.fileSelection().select(path);
    setCurrent(path);
    if (isVisible() && (!QApplication::focusWidget() || !window()->isAncestorOf(QApplication::focusWidget())
                        || isAncestorOf(QApplication::focusWidget())))
        currentView()->setFocus(Qt::OtherFocusReason);
}

void FileCollectionView::showMore()
{
    m_limit += kPageSize;
    updateRows();
    syncTableSelection();
}

void FileCollectionView::updateMode()
{
    const bool list = m_app.viewMode() == ViewMode::list;
    m_stack->setCurrentIndex(list ? 1 : 0);
    updateRows();
    syncTableSelection();
    if (list)
        m_grid->clearFocus();
}

void FileCollectionView::updateRows()
{
    const bool list = m_app.viewMode() == ViewMode::list;
    m_model->setShownCount(list ? 4 * m_limit : m_limit);
    const qsizetype total = m_model->records().size();
    const bool more = !list && m_limit < total;
    m_moreButton->setVisible(more);
    if (more) {
        m_moreButton->setText(QStringLiteral("Show ") + QString::number(std::min<qsizetype>(total - m_limit, kPageSize))
                              + QStringLiteral(" more of ") + formatGroupedInteger(total));
    }
}

int FileCollectionView::columnCount() const
{
    return m_grid->geometry().columns();
}

void FileCollectionView::updateGridGeometry()
{
    m_grid->doItemsLayout();
}

QSet<QString> FileCollectionView::tilesInMarquee(const QRect &contentRect) const
{
    QSet<QString> hits;
    if (m_app.viewMode() == ViewMode::list)
        return hits;
    for (qsizetype row : m_grid->geometry().tilesIn(QRectF(contentRect)))
        hits.insert(m_model->record(int(row)).path());
    return hits;
}

QStringList FileCollectionView::selectedPaths() const
{
    return m_app.fileSelection().selectedPaths();
}

const FileSelection &FileCollectionView::selection() const
{
    return m_app.fileSelection();
}

void FileCollectionView::tileClicked(int row, Qt::KeyboardModifiers modifiers)
{
    const QString path = m_model->record(row).path();
    setCurrent(path);
    m_app.fileSelection().click(path, modifiers);
}

void FileCollectionView::backgroundTapped()
{
    m_app.setSelection({});
}

void FileCollectionView::updateMarquee(const QPoint &start, const QPoint &current, Qt::KeyboardModifiers modifiers)
{
    if (!m_marqueeBase) {
        // Modifiers count only at the start of the drag.
        const bool adds = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
        m_marqueeBase = adds ? m_app.selection() : QSet<QString>();
    }
    m_marquee = QRect(QPoint(std::min(start.x(), current.x()), std::min(start.y(), current.y())),
                      QSize(std::abs(current.x() - start.x()), std::abs(current.y() - start.y())));
    m_marqueeOverlay->setGeometry(m_grid->viewportRect(*m_marquee));
    m_marqueeOverlay->show();
    m_app.setSelection(*m_marqueeBase | tilesInMarquee(*m_marquee));
}

void FileCollectionView::endMarquee()
{
    m_marquee.reset();
    m_marqueeBase.reset();
    m_marqueeOverlay->hide();
}

bool FileCollectionView::moveByKey(QKeyEvent *event)
{
    TileGrid *grid = m_grid;
    const GridGeometry geometry = grid->geometry();
    const QSet<QString> &selection = m_app.selection();
    // The tile the keyboard is on: the one it last moved to while that is
    // still selected, else the anchor of the last click, else any selected.
    std::optional<int> from;
    for (const std::optional<QString> &path : {m_current, m_app.fileSelection().selectionAnchor()}) {
        if (!from && path && selection.contains(*path))
            from = m_model->position(*path);
    }
    if (!from && !selection.isEmpty())
        from = m_model->position(*selection.cbegin());
    const int pageRows = int(grid->viewport()->height() / geometry.rowPitch());
    std::optional<qsizetype> to = geometry.keyTarget(from.value_or(-1), event->key(), pageRows);
    if (!to)
        return false;
    // With nothing selected, a move starts on the tile that shows the focus.
    const QModelIndex current = grid->currentIndex();
    if (!from && current.isValid() && event->key() != Qt::Key_Home && event->key() != Qt::Key_End)
        to = current.row();
    const QString path = m_model->record(int(*to)).path();
    // Shift extends from the anchor as a Shift-click does; Ctrl plays no part.
    m_app.fileSelection().click(path, event->modifiers() & Qt::ShiftModifier);
    setCurrent(path);
    grid->scrollTo(m_model->index(int(*to), 0), QAbstractItemView::EnsureVisible);
    return true;
}

bool FileCollectionView::handleKey(QKeyEvent *event)
{
    if (moveByKey(event))
        return true;
    const QSet<QString> &selection = m_app.selection();
    if (selection.isEmpty())
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        m_app.setSelection({});
        return true;
    case Qt::Key_Space:
        if (m_app.quickLookURL())
            m_app.setQuickLookURL(std::nullopt);
        else
            m_app.setQuickLookURL(*selection.cbegin());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open(selectedPaths());
        return true;
    default:
        return false;
    }
}

void FileCollectionView::setCurrent(const QString &path)
{
    m_current = path;
    const std::optional<int> row = m_model->position(path);
    const QModelIndex index = row && *row < m_model->shownCount() ? m_model->index(*row, 0) : QModelIndex();
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (m_app.viewMode() == ViewMode::list && index.isValid()) {
        m_syncingTable = true;
        m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        m_syncingTable = false;
    }
}

std::optional<QString> FileCollectionView::currentPath() const
{
    const QModelIndex index = currentView()->currentIndex();
    if (!index.isValid())
        return std::nullopt;
    return m_model->record(index.row()).path();
}

void FileCollectionView::ensureCurrent()
{
    if (m_grid->currentIndex().isValid() || m_model->shownCount() == 0)
        return;
    // The anchor of the selection, else the first selected in display
    // order, else the first file.
    const QSet<QString> &selection = m_app.selection();
    const std::optional<QString> &anchor = m_app.fileSelection().selectionAnchor();
    if (anchor && selection.contains(*anchor)) {
        setCurrent(*anchor);
        return;
    }
    for (int row = 0; row < m_model->shownCount(); ++row) {
        if (selection.contains(m_model->record(row).path())) {
            setCurrent(m_model->record(row).path());
            return;
        }
    }
    setCurrent(m_model->record(0).path());
}

void FileCollectionView::enterFiles()
{
    // Only the list on screen answers; a page kept hidden waits its turn.
    if (!isVisible())
        return;
    // The keyboard lands on the selection.
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && !m_app.selection().isEmpty()
        && !m_app.selection().contains(m_model->record(current.row()).path()))
        m_grid->selectionModel()->clearCurrentIndex();
    ensureCurrent();
    currentView()->setFocus(Qt::OtherFocusReason);
}

void FileCollectionView::open(const QStringList &paths)
{
    if (!m_opener)
        return;
    for (const QString &path : paths)
        m_opener(path);
}

void FileCollectionView::showContextMenu(const QStringList &paths, const QPoint &globalPos)
{
    TileContextMenu::open(paths, m_store, m_app, this, globalPos);
}

void FileCollectionView::selectionChanged()
{
    // A selection made with no current file yet (Select All, a marquee, the
    // files a rename selected) gives the keyboard its place.
    if (!m_app.selection().isEmpty() && !m_grid->currentIndex().isValid())
        ensureCurrent();
    m_bar->setVisible(m_app.selection().size() >= 2);
    m_grid->viewport()->update();
    syncTableSelection();
}

void FileCollectionView::syncTableSelection()
{
    if (m_syncingTable || m_app.viewMode() != ViewMode::list)
        return;
    const QSet<QString> &selection = m_app.selection();
    QItemSelection rows;
    int start = -1;
    const int count = m_model->shownCount();
    for (int row = 0; row <= count; ++row) {
        const bool selected = row < count && selection.contains(m_model->record(row).path());
        if (selected && start < 0)
            start = row;
        if (!selected && start >= 0) {
            rows.select(m_model->index(start, 0), m_model->index(row - 1, FileCollectionModel::ColumnCount - 1));
            start = -1;
        }
    }
    m_syncingTable = true;
    m_table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    m_syncingTable = false;
}

void FileCollectionView::tableSelectionChanged()
{
    if (m_syncingTable)
        return;
    QSet<QString> selection;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        selection.insert(m_model->record(index.row()).path());
    m_syncingTable = true;
    m_app.setSelection(selection);
    m_syncingTable = false;
}

void FileCollectionView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        applySort();
}

void FileCollectionView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window still shows the page; only leaving the screen for
    // good ends what Select All may take.
    // Another list may have published since (the page that replaces this
    // one): only our own list is taken back.
    if (!event->spontaneous())
        m_app.fileSelection().withdrawVisibleURLs(m_published);
}
