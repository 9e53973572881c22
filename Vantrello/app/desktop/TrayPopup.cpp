/*
 * Lists the newest downloads in a popup and offers shortcuts to the rest of the program. The
 * constructor wraps the actions it is given so that each closes the popup first, builds the fixed
 * parts, and then calls showDownloads(), which the store's signals call again on later changes.
 * Showing the popup also makes sure that AppState holds a way to open the main window, which the
 * action from programActions() looks up when it runs.
 */
#include "Vantrello/app/desktop/TrayPopup.h"

#include "Vantrello/app/desktop/ShelfController.h"
#include "Vantrello/app/search/QuickSearchController.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/Quitting.h"
#include "Vantrello/app/shell/Shortcuts.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/platform/UserFolders.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The button is made without a parent; it gets one, and with it an owner, when the header layout
// joins the popup's column.
QToolButton *headerButton(const QString &symbol, const QString &help)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(symbolIcon(symbol));
    button->setToolTip(help);
    return button;
}

QPushButton *footerButton(const QString &title)
{
    auto *button = new QPushButton(title);
    button->setFlat(true);
    return button;
}

// `action` preceded by closing `popup`: using one of its buttons or rows is
// done with it, as with a menu, and it would otherwise stay over what the
// action brings forward.
template <typename... Args>
std::function<void(Args...)> closingFirst(QWidget *popup, std::function<void(Args...)> action)
{
    // The closure holds a plain pointer to the popup, so it must not be run after the popup is
    // gone. With WA_DeleteOnClose, which TrayIcon sets, close() only schedules the deletion for
    // the event loop, so the action stored here can still run after it.
    return [popup, action = std::move(action)](Args... args) {
        popup->close();
        action(args...);
    };
}

} // namespace

TrayPopup::Actions TrayPopup::programActions(LibraryStore &store, AppState &app)
{
    Actions actions;
    actions.row.open = &openWithDesktop;
    actions.row.reveal = [](const QString &path) { showItemsInFileManager({path}); };
    actions.toggleShelf = [] { ShelfController::shared().toggle(); };
    actions.showQuickSearch = [] { QuickSearchController::shared().show(); };
    // The opener is looked up at each use, so one registered after the actions were built is still
    // found. The first pair of parentheses fetches it, the second runs it. Both objects are
    // captured by reference and must outlive the actions.
    actions.openMainWindow = [&store, &app] {
        if (app.openMainWindow())
            app.openMainWindow()();
        else
            showNewMainWindow(store, app);
    };
    actions.openDownloadsFolder = [] { openWithDesktop(userFolderPath(UserFolder::Downloads)); };
    actions.quit = &quitVantrello;
    return actions;
}

TrayPopup::TrayPopup(LibraryStore &store, AppState &app, Actions actions, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_store(store)
    , m_app(app)
    , m_actions(std::move(actions))
{
    // The wrapping has to come before showDownloads() at the end of the constructor, which passes
    // m_actions.row to the first rows; those would otherwise run their actions with the popup
    // still open.
    m_actions.row.open = closingFirst(this, std::move(m_actions.row.open));
    m_actions.row.reveal = closingFirst(this, std::move(m_actions.row.reveal));
    // The loop goes over pointers so that the members themselves are replaced, not copies of them.
    for (std::function<void()> *action : {&m_actions.toggleShelf, &m_actions.showQuickSearch, &m_actions.openMainWindow,
                                          &m_actions.openDownloadsFolder, &m_actions.quit})
        *action = closingFirst(this, std::move(*action));
    setFixedWidth(340);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Latest Downloads"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch();
    QToolButton *shelf = headerButton(QStringLiteral("tray.full"), QStringLiteral("Show the Shelf (%1)").arg(keyText(shelfKey)));
    connect(shelf, &QToolButton::clicked, this, [this] { m_actions.toggleShelf(); });
    QToolButton *search = headerButton(QStringLiteral("magnifyingglass"), QStringLiteral("Quick Search (%1)").arg(keyText(quickSearchKey)));
    connect(search, &QToolButton::clicked, this, [this] { m_actions.showQuickSearch(); });
    header->addWidget(shelf);
    header->addWidget(search);
    column->addLayout(header);

    m_empty = new QLabel;
    setTextTone(m_empty, TextTone::secondary);
    m_empty->setContentsMargins(0, 12, 0, 12);
    column->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    m_hint = new QLabel(QStringLiteral("Drag any file straight into another app."));
    setTextTone(m_hint, TextTone::secondary);
    QFont small = m_hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_hint->setFont(small);
    column->addWidget(m_hint);

    auto *divider = dividerLine(nullptr);
    column->addWidget(divider);

    auto *footer = new QHBoxLayout;
    QPushButton *open = footerButton(QStringLiteral("Open Vantrello"));
    connect(open, &QPushButton::clicked, this, [this] { m_actions.openMainWindow(); });
    QPushButton *downloads = footerButton(QStringLiteral("Downloads Folder"));
    connect(downloads, &QPushButton::clicked, this, [this] { m_actions.openDownloadsFolder(); });
    QPushButton *quit = footerButton(QStringLiteral("Quit"));
    connect(quit, &QPushButton::clicked, this, [this] { m_actions.quit(); });
    footer->addWidget(open);
    footer->addWidget(downloads);
    footer->addStretch();
    footer->addWidget(quit);
    column->addLayout(footer);

    // The scanning state matters as well as the snapshot, because it picks the text of an empty
    // list. The signals report only later changes, hence the direct call for the first content.
    connect(&store, &LibraryStore::snapshotChanged, this, &TrayPopup::showDownloads);
    connect(&store, &LibraryStore::isScanningChanged, this, &TrayPopup::showDownloads);
    showDownloads();
}

void TrayPopup::showDownloads()
{
    // Taking entry 0 until none is left empties the layout. A layout item does not own its widget,
    // so the row and the item are deleted separately.
    while (QLayoutItem *entry = m_rows->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    const QList<FileItem> &downloads = m_store.snapshot().recentDownloads();
    // With 13 downloads the rows show indexes 0 to 9, in the store's order; with three, all three.
    for (qsizetype i = 0; i < std::min<qsizetype>(downloads.size(), maximumRows); ++i)
        m_rows->addWidget(new TrayPopupRow(downloads[i], m_actions.row));
    const bool empty = downloads.isEmpty();
    m_empty->setText(empty ? (m_store.isScanning() ? QStringLiteral("Scanning…") : QStringLiteral("No downloads yet"))
                           : QString());
    m_empty->setVisible(empty);
    m_hint->setVisible(!empty);
    // The width is fixed, so only the height follows the number of rows.
    adjustSize();
}

// Reads the rows back from the layout, from top to bottom, so there is no second list to keep in
// step with showDownloads().
QList<TrayPopupRow *> TrayPopup::rows() const
{
    QList<TrayPopupRow *> rows;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto *row = qobject_cast<TrayPopupRow *>(m_rows->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

QString TrayPopup::emptyText() const
{
    // isHidden() reflects what showDownloads() set on the label itself, whereas isVisible() would
    // also be false whenever the popup is not on screen.
    return m_empty->isHidden() ? QString() : m_empty->text();
}

bool TrayPopup::hintShown() const
{
    return !m_hint->isHidden();
}

void TrayPopup::showEvent(QShowEvent *event)
{
    // Done on showing rather than in the constructor, so a popup that is merely built leaves
    // AppState unchanged.
    registerOpenMainWindow();
    QWidget::showEvent(event);
}

void TrayPopup::registerOpenMainWindow()
{
    // An opener that is already set is kept, so showing the popup repeatedly registers at most one
    // while it stays set.
    if (m_app.openMainWindow())
        return;
    // The function stays in AppState after this popup is deleted, so it captures the two objects
    // and not `this`.
    LibraryStore *store = &m_store;
    AppState *app = &m_app;
    m_app.setOpenMainWindow([store, app] { showNewMainWindow(*store, *app); });
}
