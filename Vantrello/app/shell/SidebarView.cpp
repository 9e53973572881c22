/*
 * Shows the sidebar's list and keeps its selection and the state's current page in step. A user's
 * selection goes through userSelectionChanged() into AppState; a change of the state, or a rebuild
 * of the model, comes back through selectCurrentDestination(), with m_following keeping the second
 * path from setting off the first. An event filter takes over the navigation keys and starts the
 * model's icons after the first paint. Context menu actions change the store or the state, not the
 * model directly.
 */
#include "Vantrello/app/shell/SidebarView.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/SidebarDelegate.h"
#include "Vantrello/app/shell/SidebarModel.h"
#include "Vantrello/app/shell/StatusFooter.h"
#include "Vantrello/library/FolderScan.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/search/QueryText.h"
#include "Vantrello/store/LibraryStore.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

SidebarView::SidebarView(LibraryStore &store, AppState &app, AutoSorter &sorter, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
{
    setMinimumWidth(210);
    setMaximumWidth(300);

    m_model = new SidebarModel(store, app, sorter, this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("sidebarList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new SidebarDelegate(m_view));
    m_view->setHeaderHidden(true);
    m_view->setRootIsDecorated(false);
    // Keeps the user from folding a section; expand() calls from code still work.
    m_view->setItemsExpandable(false);
    m_view->setIndentation(0);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Opens the sections the model made in its constructor, before the rowsInserted handler below
    // is connected.
    m_view->expandAll();

    m_footer = new StatusFooter(store, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    // The model changes in place: only a section that comes in needs
    // opening, and rows that move may carry the highlight away.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // A valid parent means rows were added inside a section, which is open already.
        if (parent.isValid())
            return;
        for (int row = first; row <= last; ++row)
            m_view->expand(m_model->index(row, 0));
    });
    connect(m_model, &SidebarModel::rebuilt, this, &SidebarView::selectCurrentDestination);
    // The rows' icons come once the list has painted its first frame.
    m_view->viewport()->installEventFilter(this);
    // Two filters for two kinds of event: key presses go to the view, paint events to its
    // viewport.
    m_view->installEventFilter(this);
    // Has to come after setModel(), which gives the view a new selection model; a connection to
    // the earlier one would hear nothing.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SidebarView::userSelectionChanged);
    connect(&app, &AppState::sidebarChanged, this, &SidebarView::selectCurrentDestination);
    connect(&app, &AppState::queryChanged, this, &SidebarView::selectCurrentDestination);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        QMenu *menu = contextMenu(m_view->indexAt(position), this);
        if (!menu)
            return;
        // popup() returns at once, so the menu has to live on after this handler and delete itself
        // when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // For a scroll area such as this view, the requested position is in the viewport's
        // coordinates.
        menu->popup(m_view->viewport()->mapToGlobal(position));
    });
    // The model's first rebuilt() came before the connection above, so the first highlight is set
    // here.
    selectCurrentDestination();
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    // The arrows only show pages; Return goes into the one shown.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        const int key = press->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusPage();
            return true;
        }
        const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
        // Arrows on the number pad carry KeypadModifier and count as plain ones. With another
        // modifier, as in Shift+Down, the key goes on to the view.
        if (moves && !(press->modifiers() & ~Qt::KeypadModifier)) {
            moveToRow(key);
            return true;
        }
    }
    if (watched == m_view->viewport() && event->type() == QEvent::Paint) {
        // One paint is enough, so the filter goes. The timer of 0 puts showIcons() after this
        // paint event, which is passed on below and still has to draw the list.
        m_view->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, m_model, &SidebarModel::showIcons);
    }
    return QWidget::eventFilter(watched, event);
}

QMenu *SidebarView::contextMenu(const QModelIndex &index, QWidget *parent)
{
    const std::optional<SidebarItem> item = m_model->destination(index);
    if (!item)
        return nullptr;
    if (item->kind == SidebarItem::Kind::location) {
        auto *menu = new QMenu(parent);
        // The actions capture copies of the key or id, because the model may rebuild its
        // destinations while the menu is open.
        const QString key = item->text;
        menu->addAction(QStringLiteral("Open in %1").arg(fileManagerName()),
                        [key] { QDesktopServices::openUrl(QUrl::fromLocalFile(key)); });
        menu->addAction(QStringLiteral("Remove from Vantrello"), this, [this, key] { removeRoot(key); });
        return menu;
    }
    if (item->kind == SidebarItem::Kind::saved) {
        auto *menu = new QMenu(parent);
        const QUuid id = item->saved.id;
        menu->addAction(QStringLiteral("Remove Saved Search"), this, [this, id] { m_app.deleteSavedSearch(id); });
        return menu;
    }
    return nullptr;
}

void SidebarView::moveToRow(int key)
{
    // Section headers are passed over: each press lands on a destination.
    const bool down = key == Qt::Key_Down || key == Qt::Key_Home;
    const auto next = [&](const QModelIndex &index) {
        return down ? m_view->indexBelow(index) : m_view->indexAbove(index);
    };
    QModelIndex index;
    // Home starts at the first header and looks down; End goes to the last row of the last section
    // and looks up. The loop below then passes over whatever cannot be selected.
    if (key == Qt::Key_Home) {
        index = m_model->index(0, 0);
    } else if (key == Qt::Key_End) {
        index = m_model->index(m_model->rowCount() - 1, 0);
        while (m_model->rowCount(index) > 0 && m_view->isExpanded(index))
            index = m_model->index(m_model->rowCount(index) - 1, 0, index);
    } else {
        const QModelIndex current = m_view->currentIndex();
        index = current.isValid() ? next(current) : m_model->index(0, 0);
    }
    while (index.isValid() && !(index.flags() & Qt::ItemIsSelectable))
        index = next(index);
    // No destination lies that way, as with Down on the last row; the selection stays where it is.
    if (!index.isValid())
        return;
    // m_following is false here, so the resulting selection change counts as the user's and shows
    // the page.
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(index);
    // A page that takes the focus when shown leaves it here while the
    // arrows go on.
    m_view->setFocus(Qt::OtherFocusReason);
}

void SidebarView::selectCurrentDestination()
{
    // The search results belong to no row.
    const std::optional<SidebarItem> current =
        trimmedQuery(m_app.query()).isEmpty() ? m_app.sidebar() : std::optional<SidebarItem>();
    const QModelIndex index = current ? m_model->indexOf(*current) : QModelIndex();
    QItemSelectionModel *selection = m_view->selectionModel();
    // Nothing to do if the highlight is right already. With no row to show, only the selection is
    // checked and cleared; the current index stays, so the arrows go on from there, and clicking
    // the same row is again a change of selection.
    if (index.isValid() ? selection->currentIndex() == index && selection->isSelected(index)
                        : !selection->hasSelection())
        return;
    // The selection model signals during the calls below, so the flag has to be set before them
    // and reset after.
    m_following = true;
    if (index.isValid())
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        m_view->selectionModel()->clearSelection();
    m_following = false;
}

void SidebarView::userSelectionChanged()
{
    if (m_following)
        return;
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    // The selection was cleared, which chooses no page.
    if (selected.isEmpty())
        return;
    const std::optional<SidebarItem> item = m_model->destination(selected.constFirst());
    if (!item)
        return;
    // The row of the page under the search results leaves them for its page.
    if (m_app.sidebar() == item)
        m_app.setQuery(QString());
    else
        m_app.setSidebar(*item);
}

// Walks the focus chain, which is a ring, until it is back at the sidebar. If nothing takes the
// focus, it stays in the list.
void SidebarView::focusPage()
{
    // The first place after the sidebar that Tab would reach.
    for (QWidget *next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (isAncestorOf(next) || !next->isVisible() || !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus))
            continue;
        // A move by the keyboard, which the focus marks show as after Tab.
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        next->setFocus(Qt::TabFocusReason);
        return;
    }
}

// `key` is in the form rootKey() gives, so the stored roots are converted before comparing; their
// own text may differ from it.
void SidebarView::removeRoot(const QString &key)
{
    // Every entry that names this folder goes; setting the roots saves them
    // once, restarts watching and rescans.
    QStringList roots = m_store.roots();
    roots.removeIf([&key](const QString &root) { return rootKey(root) == key; });
    m_store.setRoots(roots);
}
