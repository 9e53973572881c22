#include "Vantrello/app/cleanup/CleanupReviewSheet.h"

#include "Vantrello/app/cleanup/CleanupCardView.h"
#include "Vantrello/app/cleanup/CleanupItemsModel.h"
#include "Vantrello/app/cleanup/TrashReport.h"
#include "Vantrello/app/cleanup/TrashConfirmation.h"
#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/ScreenFit.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/cleanup/CleanupTrashCheck.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

CleanupReviewSheet::CleanupReviewSheet(const CleanupCard &card, LibraryStore &store, AppState &app, QWidget *parent)
    : QDialog(parent)
    , m_card(card)
    , m_shown(std::make_shared<const CleanupTrashCheck>(QList<CleanupCard>{card}))
    , m_store(store)
    , m_app(app)
{
    setObjectName(QStringLiteral("cleanupReviewSheet"));
    setWindowTitle(card.title);
    // Its size gives way to a small screen, and the user may resize it to
    // see more of a long list.
    fitToScreen(this, QSize(760, 540));
    setSizeGripEnabled(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(makeHeader());
    column->addLayout(makeTable(), 1);
    column->addLayout(makeFooter());
    showSelection();
}

// The card's symbol and title over "{n} items · {size}".
QLayout *CleanupReviewSheet::makeHeader()
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 16);
    header->setSpacing(12);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(symbolIcon(m_card.symbol, m_card.color).pixmap(28, 28));
    header->addWidget(symbol);
    auto *titles = new QVBoxLayout;
    QLabel *title = plainLabel(m_card.title, this, QStringLiteral("sheetTitle"));
    scaleFont(title, 1.4, true);
    titles->addWidget(title);
    QLabel *summary = plainLabel(formatCountOf(m_card.items.size(), QStringLiteral("item"), CountGrouping::plain)
                                     + QStringLiteral(" · ") + formatByteCount(CleanupCardView::cardSize(m_card)),
                                 this, QStringLiteral("sheetSummary"));
    setTextTone(summary, TextTone::secondary);
    titles->addWidget(summary);
    header->addLayout(titles, 1);
    return header;
}

// The table of the card's files: rows selected together, previewed on a
// double click or Return, the file actions on a right click.
QLayout *CleanupReviewSheet::makeTable()
{
    m_model = new CleanupItemsModel(m_card.items, this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons: its rows are chosen with the
    // arrows, and nothing in a cell is edited.
    m_table->setTabKeyNavigation(false);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setIconSize(QSize(22, 22));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(30);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setMinimumSectionSize(60);
    m_table->setColumnWidth(CleanupItemsModel::name, 300);
    m_table->setColumnWidth(CleanupItemsModel::size, 80);
    m_table->setColumnWidth(CleanupItemsModel::lastTouched, 110);
    m_table->horizontalHeader()->setSectionResizeMode(CleanupItemsModel::folder, QHeaderView::Stretch);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CleanupReviewSheet::showSelection);
    // Double click (and Return, through the filter below).
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex &index) {
        const QStringList selected = selectedPaths();
        preview(selected.isEmpty() ? QStringList{m_model->item(index.row()).path()} : selected);
    });
    m_table->installEventFilter(this);
    connect(m_table, &QTableView::customContextMenuRequested, this, &CleanupReviewSheet::showMenu);
    // The table lines up with the header and the buttons, not with the sheet's edges.
    auto *tableBox = new QHBoxLayout;
    tableBox->setContentsMargins(20, 0, 20, 0);
    tableBox->addWidget(m_table);
    return tableBox;
}

// Cancel, then "Trash Selected ({n})" and "Trash All".
QLayout *CleanupReviewSheet::makeFooter()
{
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 16, 20, 16);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    footer->addWidget(cancel);
    footer->addStretch(1);
    m_trashSelected = new QPushButton(this);
    m_trashSelected->setAutoDefault(false);
    footer->addWidget(m_trashSelected);
    // No button of the sheet is its default: Return belongs to the table,
    // and a move to the Trash is never one key press away.
    m_trashAll = new QPushButton(QStringLiteral("Trash All"), this);
    m_trashAll->setAutoDefault(false);
    footer->addWidget(m_trashAll);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_trashSelected, &QPushButton::clicked, this, &CleanupReviewSheet::trashSelected);
    connect(m_trashAll, &QPushButton::clicked, this, &CleanupReviewSheet::confirmAll);
    return footer;
}

QStringList CleanupReviewSheet::selectedPaths() const
{
    QStringList paths;
    for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
        paths.append(m_model->item(row.row()).path());
    return paths;
}

void CleanupReviewSheet::showSelection()
{
    const qsizetype count = m_table->selectionModel()->selectedRows().size();
    m_trashSelected->setText(QStringLiteral("Trash Selected (%1)").arg(count));
    m_trashSelected->setEnabled(count > 0);
}

void CleanupReviewSheet::preview(const QStringList &paths)
{
    m_app.setQuickLookURL(paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.first()));
}

void CleanupReviewSheet::showMenu(const QPoint &at)
{
    const QModelIndex clicked = m_table->indexAt(at);
    QStringList paths = selectedPaths();
    // A right click outside the selection acts on the row under the pointer.
    if (clicked.isValid() && !m_table->selectionModel()->isRowSelected(clicked.row()))
        paths = {m_model->item(clicked.row()).path()};
    if (paths.isEmpty())
        return;
    auto *menu = new FileActionsMenu(paths, m_store, m_app, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_table->viewport()->mapToGlobal(at));
}

bool CleanupReviewSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The table previews on Return and keeps the key: left to travel on, it
    // would reach the dialog, which presses buttons on Return.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex current = m_table->currentIndex();
            const QStringList selected = selectedPaths();
            if (!selected.isEmpty() || current.isValid())
                preview(selected.isEmpty() ? QStringList{m_model->item(current.row()).path()} : selected);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CleanupReviewSheet::trashSelected()
{
    moveToTrash(selectedPaths());
}

void CleanupReviewSheet::confirmAll()
{
    if (m_confirmation.sheet())
        return;
    const QString question = QStringLiteral("Move all %1 to the Trash?")
                                 .arg(formatCountOf(m_card.items.size(), QStringLiteral("item"), CountGrouping::plain));
    m_confirmation.open(openTrashConfirmation(
        this,
        {QStringLiteral("trashAllConfirmation"), question, {},
         QStringLiteral("Move %1 to Trash").arg(formatByteCount(CleanupCardView::cardSize(m_card)))},
        [this] { moveToTrash(m_shown->paths()); }));
}

void CleanupReviewSheet::moveToTrash(const QStringList &paths)
{
    // Each file as the sheet showed it, and still meeting the card's rule.
    moveToTrashReporting(m_store, paths, [shown = m_shown](const QString &path) { return shown->reasonToStay(path); });
    accept();
}

QMessageBox *CleanupReviewSheet::confirmation() const
{
    return qobject_cast<QMessageBox *>(m_confirmation.sheet());
}
