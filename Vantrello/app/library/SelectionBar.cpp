/*
 * Keeps a summary and a row of action buttons in step with the selection and the library, and
 * moves the buttons that lack room into a menu. Changes of either run refresh, which sets the
 * label first and then refolds, since a longer summary leaves less room; a resize just refolds.
 * The file actions ask AppState for the selected paths at the moment of the click, so they need no
 * update when the selection changes.
 */
#include "Vantrello/app/library/SelectionBar.h"

#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/platform/FileManager.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

SelectionBar::SelectionBar(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
{
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *divider = dividerLine(this);
    outer->addWidget(divider);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    // minimumSizeHint and foldButtons fetch this row as item 1 of the outer layout, so it has to
    // stay second, right after the divider.
    outer->addLayout(row);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("selectionSummary"));
    m_label->setTextFormat(Qt::PlainText);
    QFont font = m_label->font();
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    row->addWidget(m_label);
    row->addStretch(1);

    // Adds an action button to the row and to m_buttons. The order of these calls is the order on
    // screen, and foldButtons folds from its end, so the actions that should stay visible longest
    // come first.
    const auto button = [this, row](const QString &text, auto action) {
        auto *pushButton = new QPushButton(text, this);
        connect(pushButton, &QPushButton::clicked, this, action);
        row->addWidget(pushButton);
        m_buttons.append(pushButton);
        return pushButton;
    };
    button(QStringLiteral("Shelf"), [this] { FileActionsMenu::addToShelf(paths()); });
    button(QStringLiteral("Rename…"), [this] {
        QList<FileItem> items;
        const RecordIndex &index = m_store.snapshot().index();
        // A selected path that the index does not know is skipped, so the rename list can be
        // shorter than the selection.
        for (const QString &path : paths()) {
            if (const FileItem *found = index.find(path))
                items.append(*found);
        }
        m_app.setRenameItems(items);
    });
    button(QStringLiteral("Copy Text"), [this] { m_store.copyText(paths()); });
    button(QStringLiteral("Copy Files"), [this] { m_store.copyFiles(paths()); });
    button(QStringLiteral("Show in %1").arg(fileManagerName()), [this] { FileActionsMenu::showInFinder(paths()); });
    button(QStringLiteral("Move to Trash"), [this] { m_store.moveToTrash(paths()); })
        ->setObjectName(QStringLiteral("destructive"));
    // Made after the buttons, so that Tab reaches it after them, as it reads.
    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("moreActions"));
    m_more->setText(QStringLiteral("More"));
    m_more->setAutoRaise(true);
    m_more->setPopupMode(QToolButton::InstantPopup);
    // The menu exists from the start, though empty, because foldButtons clears and refills it
    // without a null check.
    m_more->setMenu(new QMenu(m_more));
    m_more->hide();
    row->addWidget(m_more);
    m_deselect = new QToolButton(this);
    m_deselect->setObjectName(QStringLiteral("deselectAll"));
    m_deselect->setAutoRaise(true);
    m_deselect->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill")));
    m_deselect->setToolTip(QStringLiteral("Deselect all (Esc)"));
    connect(m_deselect, &QToolButton::clicked, this, [this] { m_app.setSelection({}); });
    row->addWidget(m_deselect);

    connect(&app, &AppState::selectionChanged, this, &SelectionBar::refresh);
    connect(&store, &LibraryStore::snapshotChanged, this, &SelectionBar::refresh);
    // Has to come last: it measures the label, "More" and the deselect button, which must all
    // exist by then.
    refresh();
}

QStringList SelectionBar::paths() const
{
    return m_app.fileSelection().selectedPaths();
}

// The count covers the whole selection, the size just the files the index finds. With three paths
// selected and one of them gone from the library, it says 3 but adds up two sizes.
QString SelectionBar::summary() const
{
    const RecordIndex &index = m_store.snapshot().index();
    qint64 total = 0;
    for (const QString &path : m_app.selection()) {
        if (const FileItem *found = index.find(path))
            total += found->size();
    }
    return QString::number(m_app.selection().size()) + QStringLiteral(" selected · ") + formatByteCount(total);
}

void SelectionBar::refresh()
{
    m_label->setText(summary());
    foldButtons();
}

// Asks for the label, "More", the deselect button, the margins and two gaps of 10, which have to
// match the row's spacing. The action buttons are left out on purpose: counted in, they would keep
// the bar from getting narrow enough to fold them.
QSize SelectionBar::minimumSizeHint() const
{
    const QMargins margins = layout()->itemAt(1)->layout()->contentsMargins();
    const int width = margins.left() + m_label->minimumSizeHint().width() + 10 + m_more->sizeHint().width() + 10
                      + m_deselect->sizeHint().width() + margins.right();
    return {width, QWidget::minimumSizeHint().height()};
}

void SelectionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    foldButtons();
}

// Measures by size hints, which hidden buttons have too, so folded ones come back when the bar
// widens. For example, with a room of 300, six buttons of 70, a spacing of 10 and a "More" of 40,
// needed is 480, so room drops to 250. Three buttons leave 170, 90 and 10; the fourth gives −70,
// so it and the two after it fold.
void SelectionBar::foldButtons()
{
    const auto *row = static_cast<QHBoxLayout *>(layout()->itemAt(1)->layout());
    const QMargins margins = row->contentsMargins();
    const int spacing = row->spacing();
    int room = width() - margins.left() - margins.right() - m_label->sizeHint().width() - spacing
               - m_deselect->sizeHint().width();
    int needed = 0;
    for (QPushButton *button : std::as_const(m_buttons))
        needed += button->sizeHint().width() + spacing;
    // All of them, or as many as leave room for "More" beside them.
    if (needed > room)
        room -= m_more->sizeHint().width() + spacing;
    QMenu *menu = m_more->menu();
    // Clearing deletes the menu's own actions, and their connections with them, so repeated
    // folding does not pile up entries.
    menu->clear();
    bool folding = false;
    for (QPushButton *button : std::as_const(m_buttons)) {
        room -= button->sizeHint().width() + spacing;
        // Once one button fails to fit, the rest fold as well, even a narrower one that would fit,
        // so that the order on screen has no gaps.
        folding = folding || room < 0;
        button->setVisible(!folding);
        // The entry clicks the hidden button, so each action is defined in one place; a hidden
        // button still accepts click().
        if (folding)
            connect(menu->addAction(button->text()), &QAction::triggered, button, &QPushButton::click);
    }
    m_more->setVisible(folding);
}
