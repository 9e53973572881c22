/*
 * Builds the main window's toolbar and keeps it in step with AppState in both directions.
 * Triggering an action calls a setter on AppState; its change signals then run the update methods,
 * which read the state again and set the check marks and the look icon. The widgets therefore hold
 * no state of their own to rely on. The constructor adds items in the order they appear, and
 * connects the signals before a first run of the update methods.
 */
#include "Vantrello/app/shell/MainToolbar.h"

#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Shortcuts.h"
#include "Vantrello/platform/Symbols.h"

#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSizePolicy>
#include <QToolButton>

namespace {

QString sortLabel(SortKey key)
{
    // There is no default case: `kind` leaves the switch for the shared return below, so the
    // function returns a label on every path.
    switch (key) {
    case SortKey::modified:
        return QStringLiteral("Date Modified");
    case SortKey::added:
        return QStringLiteral("Date Added");
    case SortKey::name:
        return QStringLiteral("Name");
    case SortKey::size:
        return QStringLiteral("Size");
    case SortKey::kind:
        break;
    }
    return QStringLiteral("Kind");
}

} // namespace

MainToolbar::MainToolbar(AppState &app, QWidget *parent)
    : QToolBar(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(18, 18));

    auto *logo = new QLabel(this);
    logo->setPixmap(appIcon().pixmap(28, 28));
    logo->setFixedSize(28, 28);
    logo->setAlignment(Qt::AlignCenter);
    logo->setToolTip(QStringLiteral("Vantrello"));
    logo->setAccessibleName(QStringLiteral("Vantrello"));
    addWidget(logo);

    // An expanding empty widget takes the spare width, which pushes everything added after it to
    // the far end.
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);

    // The view picker: two exclusive segments.
    auto *viewGroup = new QActionGroup(this);
    m_grid = addAction(symbolIcon(QStringLiteral("square.grid.2x2")), QStringLiteral("Grid"));
    m_list = addAction(symbolIcon(QStringLiteral("list.bullet")), QStringLiteral("List"));
    for (QAction *action : {m_grid, m_list}) {
        action->setCheckable(true);
        // Both segments show the same tip, naming the grid key first and the list key second.
        action->setToolTip(QStringLiteral("Grid or list (%1 / %2)").arg(keyText(gridKey), keyText(listKey)));
        viewGroup->addAction(action);
    }
    // `triggered` comes from the user's activation and not from setChecked, so updateViewMode can
    // check a segment without calling the setter again.
    connect(m_grid, &QAction::triggered, this, [this] { m_app.setViewMode(ViewMode::grid); });
    connect(m_list, &QAction::triggered, this, [this] { m_app.setViewMode(ViewMode::list); });

    auto *sortMenu = new QMenu(QStringLiteral("Sort"), this);
    sortMenu->addSection(QStringLiteral("Sort By"));
    m_sortGroup = new QActionGroup(this);
    for (SortKey key : allSortKeys()) {
        QAction *entry = sortMenu->addAction(sortLabel(key));
        entry->setCheckable(true);
        // The key travels with the entry as an int, which updateSort compares with the current
        // sort key.
        entry->setData(int(key));
        m_sortGroup->addAction(entry);
        // `key` is captured by value, as the loop variable is gone by the time an entry is chosen.
        connect(entry, &QAction::triggered, this, [this, key] { m_app.setSort(key); });
    }
    m_sortButton = new QToolButton(this);
    m_sortButton->setText(QStringLiteral("Sort"));
    m_sortButton->setIcon(symbolIcon(QStringLiteral("arrow.up.arrow.down")));
    m_sortButton->setToolTip(QStringLiteral("Sort"));
    m_sortButton->setMenu(sortMenu);
    // A click anywhere on the button opens the menu, as the button has no action of its own.
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    addWidget(m_sortButton);

    m_look = addAction(QStringLiteral("Look"));
    m_look->setToolTip(QStringLiteral("Switch between Playful and Minimal (%1)").arg(keyText(lookKey)));
    connect(m_look, &QAction::triggered, this, [this] {
        // The setter stores the new look under "look".
        m_app.setLook(m_app.look() == Look::playful ? Look::minimal : Look::playful);
    });

    m_inspector = addAction(symbolIcon(QStringLiteral("info.circle")), QStringLiteral("Inspector"));
    m_inspector->setToolTip(QStringLiteral("Inspector (%1)").arg(keyText(inspectorKey)));
    connect(m_inspector, &QAction::triggered, this, [this] { m_app.setShowInspector(!m_app.showInspector()); });

    connect(&app, &AppState::viewModeChanged, this, &MainToolbar::updateViewMode);
    connect(&app, &AppState::sortChanged, this, &MainToolbar::updateSort);
    connect(&app, &AppState::lookChanged, this, &MainToolbar::updateLook);
    // The signals report later changes only, so the starting state is applied here; without these
    // calls nothing would be checked and the look switch would have no icon.
    updateViewMode();
    updateSort();
    updateLook();
}

void MainToolbar::updateViewMode()
{
    (m_app.viewMode() == ViewMode::grid ? m_grid : m_list)->setChecked(true);
}

void MainToolbar::updateSort()
{
    for (QAction *entry : m_sortGroup->actions())
        entry->setChecked(entry->data().toInt() == int(m_app.sort()));
}

void MainToolbar::updateLook()
{
    m_look->setIcon(symbolIcon(m_app.look() == Look::playful ? QStringLiteral("paintpalette")
                                                             : QStringLiteral("circle.lefthalf.filled")));
}
