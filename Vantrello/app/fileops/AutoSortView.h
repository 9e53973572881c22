#pragma once

#include "Vantrello/app/shell/SheetSlot.h"
#include "Vantrello/fileops/AutoSorter.h"

#include <QWidget>

#include <optional>

class AppState;
class ElidedLabel;
class LibraryStore;
class QCheckBox;
class QLabel;
class QLayout;
class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ResultLine;
class RuleEditor;
class RuleRow;
class SortPlanner;
class SortPreviewModel;

// The "Auto-Sort Downloads" page: the automatic switch, the rules with the
// number of files waiting for each, the editor sheet, the preview of the
// moves the rules would make now, Sort Now and Undo Last Sort with the line
// telling what happened. The rules, the switch and the undo record belong to
// the sorter. The plan is made off the main thread (SortPlanner) whenever
// the library or the rules change; the page shows it when it arrives. A sort
// or an undo runs on a worker thread: the page shows its progress and stays
// usable, and its buttons wait until it ended. Main thread; the store, the
// state and the sorter must outlive it.
class AutoSortView : public QWidget
{
    Q_OBJECT

public:
    AutoSortView(LibraryStore &store, AppState &app, AutoSorter &sorter, QWidget *parent = nullptr);

    // Whether the page shows the plan of the library and rules it was last
    // told of (no plan being made, no redraw pending).
    bool isUpToDate() const;
    // The plan the page shows and Sort Now performs.
    const QList<AutoSorter::PlannedMove> &plan() const { return m_plan; }
    QList<RuleRow *> ruleRows() const;

    QCheckBox *autoSwitch() const { return m_autoSwitch; }
    QToolButton *addRuleButton() const { return m_addRule; }
    QLabel *emptyRulesLabel() const { return m_emptyRules; }
    QLabel *rulesCaption() const { return m_rulesCaption; }
    // Tells how many stored rules could not be read and were set aside;
    // hidden when there are none.
    QLabel *setAsideNote() const { return m_setAside; }
    // The progress of a sort or undo under way; hidden otherwise.
    QProgressBar *progressBar() const { return m_progress; }
    ElidedLabel *progressLabel() const { return m_progressLabel; }
    QLabel *previewHeader() const { return m_previewHeader; }
    QPushButton *sortButton() const { return m_sortButton; }
    QPushButton *undoButton() const { return m_undoButton; }
    QListView *previewList() const { return m_previewList; }
    QLabel *moreLabel() const { return m_more; }
    // The result line; hidden until a sort or undo was made here.
    ResultLine *resultLine() const { return m_message; }
    // The open rule editor; null while none is.
    RuleEditor *editor() const;

    void startFromTemplate(const SortRule &rule);
    void startCustomRule();
    void saveEditedRule(const SortRule &rule);
    void deleteRule(const SortRule &rule);
    void sortNow();
    void undoSort();

private:
    // The page's sections, top to bottom, each laid out in `content`.
    // The page scrolls as a whole; returns the column of its content, which
    // is as wide as the page up to a limit.
    QVBoxLayout *makePage();
    // The title and what the page is for.
    QLayout *makeHeader(QWidget *content);
    // The automatic switch and what it moves.
    QLayout *makeAutomaticSection(QWidget *content);
    // "Rules" with Add Rule, the rows, and the notes for none and for rules set aside.
    QLayout *makeRulesSection(QWidget *content);
    // Add Rule: a menu of the templates and a custom rule.
    QToolButton *makeAddRuleButton(QWidget *content);
    // The plan's header with Undo and Sort Now, the result line, the progress,
    // the moves and how many more there are.
    QLayout *makePreviewSection(QWidget *content);
    // The bar and the line of a sort or undo under way.
    QLayout *makeProgress(QWidget *content);
    // The planned moves, each with the file's menu.
    QListView *makePreviewList(QWidget *content);
    // The plan follows the library, the rules and the sorter's state.
    void startPlanning();
    void scheduleRender();
    void render();
    void renderRules();
    void renderPreview();
    void renderProgress();
    void edit(const SortRule &rule);
    void setRuleEnabled(const QUuid &id, bool enabled);

    LibraryStore &m_store;
    AppState &m_app;
    AutoSorter &m_sorter;
    SortPlanner *m_planner = nullptr;
    QList<AutoSorter::PlannedMove> m_plan;
    QList<SortRule> m_shownRules; // the rules the rows were made for
    bool m_renderPending = false;
    bool m_undoing = false; // the operation under way is this page's undo

    QCheckBox *m_autoSwitch = nullptr;
    QToolButton *m_addRule = nullptr;
    QWidget *m_rulesBox = nullptr;
    QVBoxLayout *m_rulesLayout = nullptr;
    QLabel *m_emptyRules = nullptr;
    QLabel *m_rulesCaption = nullptr;
    QLabel *m_setAside = nullptr;
    QProgressBar *m_progress = nullptr;
    ElidedLabel *m_progressLabel = nullptr;
    QLabel *m_previewHeader = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_sortButton = nullptr;
    ResultLine *m_message = nullptr;
    SortPreviewModel *m_previewModel = nullptr;
    QListView *m_previewList = nullptr;
    QLabel *m_more = nullptr;
    SheetSlot m_editor;
};
