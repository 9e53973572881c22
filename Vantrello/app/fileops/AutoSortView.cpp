/*
 * Builds the Auto-Sort page and keeps it in step with the sorter, the library and the planner.
 * Changes to the library or the rules go to the planner; its new plan, like a change in the
 * sorter's state, asks for a redraw through scheduleRender, and render then updates the switch,
 * the rule rows and the preview together. Edits run the other way: the page changes a copy of the
 * rule list and hands it to the sorter, whose signal brings the result back to the page. m_plan is
 * the plan last drawn and the one Sort Now performs. Progress of a running sort or undo skips the
 * full redraw.
 */
#include "Vantrello/app/fileops/AutoSortView.h"

#include "Vantrello/app/fileops/FileActionsMenu.h"
#include "Vantrello/app/fileops/MenuText.h"
#include "Vantrello/app/fileops/ResultLine.h"
#include "Vantrello/app/fileops/RuleEditor.h"
#include "Vantrello/app/fileops/RuleRow.h"
#include "Vantrello/app/fileops/SortPreviewModel.h"
#include "Vantrello/app/fileops/StayedText.h"
#include "Vantrello/app/shell/ElidedLabel.h"
#include "Vantrello/app/shell/FlatProgressBar.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PageScroll.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/fileops/SortPlanner.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/platform/UserFolders.h"
#include "Vantrello/store/LibraryStore.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal largeTitleScale = 1.9;
constexpr qreal title3Scale = 1.25;
// Limit of the content column in pixels; a wider page leaves the rest empty at the right.
constexpr int kMaxWidth = 900;

QLabel *secondaryLabel(const QString &text, qreal scale, QWidget *parent, const QString &objectName = {})
{
    QLabel *label = plainLabel(text, parent, objectName);
    label->setWordWrap(true);
    label->setFont(scaledFont(label->font(), scale));
    setTextTone(label, TextTone::secondary);
    return label;
}

QString filesCount(int count)
{
    return formatCountOf(count, QStringLiteral("file"), CountGrouping::plain);
}

} // namespace

// The order matters: render writes to widgets the four sections create and reads m_planner, which
// startPlanning creates. Drawing once here also shows whatever the sorter already holds, such as
// its rules and last moves, without waiting for a signal.
AutoSortView::AutoSortView(LibraryStore &store, AppState &app, AutoSorter &sorter, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
    , m_sorter(sorter)
{
    setObjectName(QStringLiteral("autoSortView"));
    QVBoxLayout *column = makePage();
    QWidget *content = column->parentWidget();
    column->addLayout(makeHeader(content));
    column->addLayout(makeAutomaticSection(content));
    column->addLayout(makeRulesSection(content));
    column->addLayout(makePreviewSection(content));
    startPlanning();
    render();
}

// The returned column is the layout of the content widget, so the constructor gets that widget
// back through parentWidget() and uses it as the parent of the sections' widgets.
QVBoxLayout *AutoSortView::makePage()
{
    QScrollArea *scroll = pageScrollArea(this);
    auto *page = new QWidget(scroll);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(28, 28, 28, 28);
    auto *content = new QWidget(page);
    content->setMaximumWidth(kMaxWidth);
    // As wide as the page up to the limit, kept at the left beyond it.
    pageLayout->addWidget(content, 1, Qt::AlignTop);
    pageLayout->addStretch(0);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    scroll->setWidget(page);
    return column;
}

QLayout *AutoSortView::makeHeader(QWidget *content)
{
    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel *title = plainLabel(QStringLiteral("Auto-Sort Downloads"), content, QStringLiteral("pageTitle"));
    scaleFont(title, largeTitleScale, true);
    header->addWidget(title);
    header->addWidget(secondaryLabel(QStringLiteral("Rules that move files out of Downloads into the right folder. "
                                                    "Preview first, sort with one click, undo anytime."),
                                     1.0, content));
    return header;
}

QLayout *AutoSortView::makeAutomaticSection(QWidget *content)
{
    auto *automatic = new QVBoxLayout;
    automatic->setSpacing(4);
    m_autoSwitch = new QCheckBox(QStringLiteral("Sort new downloads automatically"), content);
    m_autoSwitch->setObjectName(QStringLiteral("autoSortSwitch"));
    // The comparison keeps a state the sorter already has from being written to it again.
    connect(m_autoSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_sorter.autoEnabled())
            m_sorter.setAutoEnabled(on);
    });
    automatic->addWidget(m_autoSwitch, 0, Qt::AlignLeft);
    automatic->addWidget(secondaryLabel(QStringLiteral("Only files that arrive after you turn this on are moved, a "
                                                       "minute after they finish downloading."),
                                        captionScale, content, QStringLiteral("autoSortCaption")));
    return automatic;
}

QLayout *AutoSortView::makeRulesSection(QWidget *content)
{
    auto *rules = new QVBoxLayout;
    rules->setSpacing(10);
    auto *rulesHeader = new QHBoxLayout;
    QLabel *rulesTitle = plainLabel(QStringLiteral("Rules"), content);
    scaleFont(rulesTitle, title3Scale, true);
    rulesHeader->addWidget(rulesTitle);
    rulesHeader->addStretch(1);
    rulesHeader->addWidget(makeAddRuleButton(content));
    rules->addLayout(rulesHeader);
    // The box holds the rows as direct children and nothing else in this class goes in it;
    // ruleRows finds them there, so a row put into a nested widget would be missed.
    m_rulesBox = new QWidget(content);
    m_rulesLayout = new QVBoxLayout(m_rulesBox);
    m_rulesLayout->setContentsMargins(0, 0, 0, 0);
    m_rulesLayout->setSpacing(10);
    rules->addWidget(m_rulesBox);
    m_rulesCaption = secondaryLabel(QStringLiteral("Rules are checked top to bottom; the first match wins. Drag isn't "
                                                   "needed — edit a rule to make it more specific."),
                                    captionScale, content, QStringLiteral("rulesCaption"));
    rules->addWidget(m_rulesCaption);
    // Shares its place with the box and the caption: renderRules shows either this text or those
    // two, depending on whether there are rules.
    m_emptyRules = secondaryLabel(QStringLiteral("No rules yet. Add one from a template — for example, move "
                                                 "installers into their own folder."),
                                  1.0, content, QStringLiteral("noRules"));
    m_emptyRules->setContentsMargins(0, 8, 0, 8);
    rules->addWidget(m_emptyRules);
    m_setAside = secondaryLabel(QString(), captionScale, content, QStringLiteral("rulesSetAside"));
    rules->addWidget(m_setAside);
    return rules;
}

QToolButton *AutoSortView::makeAddRuleButton(QWidget *content)
{
    m_addRule = new QToolButton(content);
    m_addRule->setObjectName(QStringLiteral("addRule"));
    m_addRule->setText(QStringLiteral("Add Rule"));
    m_addRule->setIcon(symbolIcon(QStringLiteral("plus")));
    m_addRule->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own; a click anywhere on it opens the menu at once.
    m_addRule->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_addRule);
    menu->addSection(QStringLiteral("Start from a template"));
    // The lambda keeps its own copy of the template, since the loop's reference is gone by the
    // time the entry is chosen.
    for (const SortRule &rule : SortRule::templates())
        menu->addAction(menuText(rule.name), this, [this, rule] { startFromTemplate(rule); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Custom Rule…"), this, &AutoSortView::startCustomRule);
    m_addRule->setMenu(menu);
    return m_addRule;
}

// The header, the buttons' states and the texts for remaining moves are left empty here;
// renderPreview fills them from the plan.
QLayout *AutoSortView::makePreviewSection(QWidget *content)
{
    auto *preview = new QVBoxLayout;
    preview->setSpacing(10);
    auto *previewHeader = new QHBoxLayout;
    m_previewHeader = plainLabel(QString(), content, QStringLiteral("previewHeader"));
    scaleFont(m_previewHeader, title3Scale, true);
    previewHeader->addWidget(m_previewHeader);
    previewHeader->addStretch(1);
    m_undoButton = new QPushButton(QStringLiteral("Undo Last Sort"), content);
    m_undoButton->setObjectName(QStringLiteral("undoSort"));
    connect(m_undoButton, &QPushButton::clicked, this, &AutoSortView::undoSort);
    previewHeader->addWidget(m_undoButton);
    m_sortButton = new QPushButton(content);
    m_sortButton->setObjectName(QStringLiteral("sortNow"));
    m_sortButton->setDefault(true);
    FocusRing::attach(m_sortButton);
    connect(m_sortButton, &QPushButton::clicked, this, &AutoSortView::sortNow);
    previewHeader->addWidget(m_sortButton);
    preview->addLayout(previewHeader);
    m_message = new ResultLine(calloutScale, content);
    preview->addWidget(m_message);
    preview->addLayout(makeProgress(content));
    preview->addWidget(makePreviewList(content));
    m_more = secondaryLabel(QString(), captionScale, content, QStringLiteral("moreMoves"));
    preview->addWidget(m_more);
    return preview;
}

QLayout *AutoSortView::makeProgress(QWidget *content)
{
    auto *progress = new QVBoxLayout;
    progress->setSpacing(4);
    m_progress = new FlatProgressBar(content);
    m_progress->setObjectName(QStringLiteral("sortProgress"));
    m_progress->setFixedHeight(8);
    progress->addWidget(m_progress);
    // One line that changes with every file done: as it keeps its height,
    // a new count only repaints it, never lays out the page again.
    m_progressLabel = new ElidedLabel(QString(), Qt::ElideRight, content);
    m_progressLabel->setObjectName(QStringLiteral("sortProgressText"));
    m_progressLabel->setFont(scaledFont(m_progressLabel->font(), captionScale));
    setTextTone(m_progressLabel, TextTone::secondary);
    progress->addWidget(m_progressLabel);
    return progress;
}

QListView *AutoSortView::makePreviewList(QWidget *content)
{
    m_previewModel = new SortPreviewModel(this);
    m_previewList = new QListView(content);
    m_previewList->setObjectName(QStringLiteral("sortPreview"));
    m_previewList->setModel(m_previewModel);
    m_previewList->setItemDelegate(new SortPreviewDelegate(m_previewList));
    // All rows share one height, which lets renderPreview size the list from its first row alone.
    m_previewList->setUniformItemSizes(true);
    m_previewList->setFrameShape(QFrame::NoFrame);
    // The list is made tall enough for all its rows, so scrolling is left to the page around it.
    m_previewList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_previewList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_previewList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_previewList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_previewList->viewport()->setAutoFillBackground(false);
    // The position is in the viewport's coordinates, hence indexAt takes it as it is and
    // mapToGlobal is called on the viewport. A click where there is no row gives an invalid index
    // and no menu. Each request makes a new menu for that one file, which deletes itself on
    // closing because popup returns at once.
    connect(m_previewList, &QListView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_previewList->indexAt(pos);
        if (!index.isValid())
            return;
        auto *menu = new FileActionsMenu({index.data(SortPreviewModel::PathRole).toString()}, m_store, m_app,
                                         m_previewList);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_previewList->viewport()->mapToGlobal(pos));
    });
    return m_previewList;
}

// The planner is given the current rules and items before its signal is connected; the
// constructor's render that follows shows whatever plan it has by then.
void AutoSortView::startPlanning()
{
    m_planner = new SortPlanner(userFolderPath(UserFolder::Downloads), this);
    m_planner->setRules(m_sorter.rules());
    m_planner->setItems(m_store.snapshot().items());
    connect(m_planner, &SortPlanner::planChanged, this, &AutoSortView::scheduleRender);
    // No redraw is asked for here: the page changes when the planner reports a plan made from the
    // new items.
    connect(&m_store, &LibraryStore::snapshotChanged, this, [this] { m_planner->setItems(m_store.snapshot().items()); });
    // The redraw doesn't wait for the new plan, so an added, edited or deleted rule shows in the
    // rows right away; the counts follow with planChanged.
    connect(&m_sorter, &AutoSorter::rulesChanged, this, [this] {
        m_planner->setRules(m_sorter.rules());
        scheduleRender();
    });
    connect(&m_sorter, &AutoSorter::lastMovesChanged, this, &AutoSortView::scheduleRender);
    connect(&m_sorter, &AutoSorter::autoEnabledChanged, this, &AutoSortView::scheduleRender);
    connect(&m_sorter, &AutoSorter::unreadableRulesChanged, this, &AutoSortView::scheduleRender);
    connect(&m_sorter.operation(), &FileOperation::runningChanged, this, &AutoSortView::scheduleRender);
    // Connected straight to renderProgress, since progress can change with every file and a full
    // render would redo the rules and the preview each time.
    connect(&m_sorter.operation(), &FileOperation::progressChanged, this, &AutoSortView::renderProgress);
}

QList<RuleRow *> AutoSortView::ruleRows() const
{
    return m_rulesBox->findChildren<RuleRow *>(Qt::FindDirectChildrenOnly);
}

// Both conditions are needed: once a plan has been made, the page still shows the old one until
// the queued render has run.
bool AutoSortView::isUpToDate() const
{
    return !m_planner->isPlanning() && !m_renderPending;
}

// Null also when the slot is empty, as qobject_cast passes a null pointer through.
RuleEditor *AutoSortView::editor() const
{
    return qobject_cast<RuleEditor *>(m_editor.sheet());
}

void AutoSortView::scheduleRender()
{
    // A row's switch writes the rules from inside its own signal: the rows
    // are rebuilt once control is back in the event loop.
    if (m_renderPending)
        return;
    // Joins requests: three signals arriving in one turn of the event loop lead to one render.
    // With the page as its context, the timer is dropped if the page is destroyed first.
    m_renderPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rendering, so that a change signalled during render queues another one
        // instead of being lost.
        m_renderPending = false;
        render();
    });
}

void AutoSortView::render()
{
    // Copied, not looked up again later: Sort Now must perform the moves on screen even if the
    // planner has a newer plan that isn't drawn yet. It has to come before renderPreview, which
    // reads m_plan.
    m_plan = m_planner->plan().moves;
    {
        // Setting the check mark would otherwise emit toggled, as if the user had clicked.
        const QSignalBlocker blocker(m_autoSwitch);
        m_autoSwitch->setChecked(m_sorter.autoEnabled());
    }
    // Without rules there is nothing to sort by, so the switch can't be used; its check mark still
    // shows the sorter's setting.
    m_autoSwitch->setEnabled(!m_sorter.rules().isEmpty());
    renderRules();
    renderPreview();
}

void AutoSortView::renderRules()
{
    const QList<SortRule> &rules = m_sorter.rules();
    const QHash<QUuid, int> &matches = m_planner->plan().matches;
    // Compares the whole list, so any change, be it a rule switched on or off or a new order, goes
    // to the other branch and rebuilds all rows. On the first call with no rules both lists are
    // empty and there are no rows to update.
    if (rules == m_shownRules) {
        // Only the counts follow a new plan: new rows would be laid out and
        // drawn again, every row's text shaped anew, after every sort, undo
        // and scan.
        const QList<RuleRow *> rows = ruleRows();
        // Row i belongs to rule i, because the rows were added in the order of m_shownRules, which
        // equals rules here. A rule missing from the hash gets the count 0.
        for (qsizetype i = 0; i < rows.size() && i < rules.size(); ++i)
            rows[i]->setMatches(matches.value(rules[i].id));
    } else {
        // Deleted at once rather than with deleteLater, which would leave the old rows among the
        // children that ruleRows returns. This relies on render not being called from a row's own
        // signal; scheduleRender sees to that.
        for (RuleRow *row : ruleRows())
            delete row;
        m_shownRules = rules;
        for (const SortRule &rule : rules) {
            // The actions find their rule by id rather than by its place in the list, which may
            // have changed by the time they are used.
            const QUuid id = rule.id;
            RuleRow::Actions actions;
            actions.setEnabled = [this, id](bool on) { setRuleEnabled(id, on); };
            // Looks the rule up when the action is used, so the editor opens with the sorter's
            // current version. If the rule is gone by then, nothing opens.
            actions.onEdit = [this, id] {
                for (const SortRule &current : m_sorter.rules()) {
                    if (current.id == id)
                        return edit(current);
                }
            };
            actions.onDelete = [this, rule] { deleteRule(rule); };
            m_rulesLayout->addWidget(new RuleRow(rule, matches.value(id), std::move(actions), m_rulesBox));
        }
    }
    m_rulesBox->setVisible(!rules.isEmpty());
    m_rulesCaption->setVisible(!rules.isEmpty());
    m_emptyRules->setVisible(rules.isEmpty());
    // Independent of the rules above: the note can appear beside the text for an empty list when
    // none of the saved rules could be read.
    const int setAside = m_sorter.unreadableRuleCount();
    m_setAside->setVisible(setAside > 0);
    m_setAside->setText(formatCountOf(setAside, QStringLiteral("saved rule"), CountGrouping::plain)
                        + (takesSingular(setAside) ? QStringLiteral(" couldn't be read and was set aside.")
                                                   : QStringLiteral(" couldn't be read and were set aside.")));
}

// Takes the count from m_plan, not from the planner, so the header, the button and the list all
// describe the same moves.
void AutoSortView::renderPreview()
{
    const int count = int(m_plan.size());
    m_previewHeader->setText(count > 0 ? QStringLiteral("Ready to sort · ") + filesCount(count)
                                       : QStringLiteral("Nothing to sort right now"));
    const bool busy = m_sorter.operation().isRunning();
    // Undo is shown while the sorter has a record of last moves and is merely disabled during an
    // operation, so it keeps its place in the header.
    m_undoButton->setVisible(!m_sorter.lastMoves().isEmpty());
    m_undoButton->setEnabled(!busy);
    m_sortButton->setText(
        QStringLiteral("Sort %1 Now").arg(formatCountOf(count, QStringLiteral("File"), CountGrouping::plain)));
    m_sortButton->setEnabled(count > 0 && !busy);
    // A start or end of an operation reaches the page through scheduleRender, so this call is what
    // shows and hides the bar.
    renderProgress();
    // The model must have the plan before its row count is read below.
    m_previewModel->setPlan(m_plan);
    const int shown = m_previewModel->rowCount();
    m_previewList->setVisible(shown > 0);
    if (shown > 0) {
        // The page scrolls as a whole: the list is as tall as its rows.
        const int rowHeight = m_previewList->sizeHintForRow(0);
        // For example, 12 rows of 30 pixels make a list 360 pixels tall; the frame adds nothing
        // while its shape is NoFrame.
        m_previewList->setFixedHeight(rowHeight * shown + 2 * m_previewList->frameWidth());
    }
    // Zero or negative when the plan fits within kShownMoves, which hides the line. If the limit
    // were 50, a plan of 62 moves would give "…and 12 more".
    const int rest = count - SortPreviewModel::kShownMoves;
    m_more->setVisible(rest > 0);
    m_more->setText(rest > 0 ? QStringLiteral("…and ") + QString::number(rest) + QStringLiteral(" more") : QString());
}

// Called both from render and directly for each progress signal, so it does no more than set two
// widgets. When nothing is running it hides them and leaves their last values alone.
void AutoSortView::renderProgress()
{
    const FileOperation &operation = m_sorter.operation();
    const bool busy = operation.isRunning();
    m_progress->setVisible(busy);
    m_progressLabel->setVisible(busy);
    if (!busy)
        return;
    // A QProgressBar with the range 0 to 0 shows an endless busy animation, so a total of 0 is
    // raised to 1 and the bar stays empty instead.
    m_progress->setRange(0, std::max(1, operation.total()));
    m_progress->setValue(operation.done());
    const QString of = QString::number(operation.done()) + QStringLiteral(" of ") + QString::number(operation.total());
    m_progressLabel->setText(m_undoing ? QStringLiteral("Moving files back to Downloads… ") + of
                                       : QStringLiteral("Moving files… ") + of);
}

// One editor at a time: while a sheet is open, a further request is dropped and the open one keeps
// its unsaved input. The rule reaches the sorter when the editor calls back with the saved
// version.
void AutoSortView::edit(const SortRule &rule)
{
    if (m_editor.sheet())
        return;
    m_editor.open(new RuleEditor(rule, [this](const SortRule &saved) { saveEditedRule(saved); }, this));
}

void AutoSortView::startFromTemplate(const SortRule &rule)
{
    SortRule copy = rule;
    // A fresh id makes saveEditedRule append the copy, and lets the same template be used for
    // several rules without one replacing another.
    copy.id = QUuid::createUuid();
    edit(copy);
}

// The values are just what the editor starts with; the sorter knows nothing of the rule until it
// is saved.
void AutoSortView::startCustomRule()
{
    SortRule rule;
    rule.id = QUuid::createUuid();
    rule.name = QStringLiteral("New rule");
    rule.enabled = true;
    rule.destination = QStringLiteral("~/Documents");
    edit(rule);
}

// Replaces the rule with the same id where it stands, because the first match wins and a move in
// the list would change which files it gets. An unknown id goes to the end, behind all other
// rules: that is a new rule, or one deleted while its editor was open.
void AutoSortView::saveEditedRule(const SortRule &rule)
{
    QList<SortRule> rules = m_sorter.rules();
    for (SortRule &existing : rules) {
        if (existing.id == rule.id) {
            existing = rule;
            m_sorter.setRules(rules);
            return;
        }
    }
    rules.append(rule);
    m_sorter.setRules(rules);
}

void AutoSortView::deleteRule(const SortRule &rule)
{
    QList<SortRule> rules = m_sorter.rules();
    // Matches by id alone, so the row's copy of the rule still removes the right one if other
    // fields have changed since.
    rules.removeIf([&](const SortRule &existing) { return existing.id == rule.id; });
    m_sorter.setRules(rules);
}

// Called from within a row's switch. The rulesChanged signal this may set off must not delete that
// row right away, which is why it leads to scheduleRender and not to render.
void AutoSortView::setRuleEnabled(const QUuid &id, bool enabled)
{
    QList<SortRule> rules = m_sorter.rules();
    for (SortRule &rule : rules) {
        if (rule.id == id)
            rule.enabled = enabled;
    }
    m_sorter.setRules(rules);
}

void AutoSortView::sortNow()
{
    // The plan of the rendering the button was drawn in, all of it. The
    // sort goes on when the page goes away; its line is then not shown.
    m_undoing = false;
    // The callback may come after the page was destroyed; the QPointer is null then and the
    // outcome is dropped. Capturing the plain pointer would leave it dangling.
    m_sorter.perform(m_plan, [page = QPointer<AutoSortView>(this)](const AutoSorter::Outcome &outcome) {
        if (!page)
            return;
        QString text = QStringLiteral("Moved ") + filesCount(outcome.moved);
        // Added when something failed: with 12 moved and 2 failed the line ends in " · 2 couldn't
        // be moved.", with none failed it is just the count of moved files.
        if (outcome.failed > 0)
            text += QStringLiteral(" · ") + QString::number(outcome.failed) + QStringLiteral(" couldn't be moved");
        text += QLatin1Char('.');
        page->m_message->setResult(text, outcome.failed > 0, stayedLines(outcome.stayed, QStringLiteral("sorted")));
    });
}

// Works like sortNow, with the sorter's own record in place of m_plan. The result is marked as
// incomplete when fewer files came back than were to be moved, such as 9 of 10, and the files that
// stayed are listed with it.
void AutoSortView::undoSort()
{
    m_undoing = true;
    m_sorter.undoLastSort([page = QPointer<AutoSortView>(this)](const UndoResult &result) {
        if (page)
            page->m_message->setResult(undoneSentence(result, QStringLiteral("Moved %1 back to Downloads")),
                                       result.back < result.total,
                                       stayedLines(result.stayed, QStringLiteral("sorted")));
    });
}
