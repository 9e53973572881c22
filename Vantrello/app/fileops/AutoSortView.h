#pragma once

#include "Vantrello/fileops/AutoSorter.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class LibraryStore;
class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ResultLine;
class RuleEditor;
class RuleRow;
class SortPreviewModel;

// The "Auto-Sort Downloads" page: the automatic switch, the rules with the
// number of files waiting for each, the editor sheet, the preview of the
// moves the rules would make now, Sort Now and Undo Last Sort with the line
// telling what happened. The rules, the switch and the undo record belong to
// the sorter; the page plans again whenever the library, the rules or the
// undo record change (coalesced into one pass per turn of the event loop).
// Main thread; the store, the state and the sorter must outlive it.
class AutoSortView : public QWidget
{
    Q_OBJECT

public:
    AutoSortView(LibraryStore &store, AppState &app, AutoSorter &sorter, QWidget *parent = nullptr);

    // The plan the page shows and Sort Now performs.
    const QList<AutoSorter::PlannedMove> &plan() const { return m_plan; }
    QList<RuleRow *> ruleRows() const;

    QCheckBox *autoSwitch() const { return m_autoSwitch; }
    QToolButton *addRuleButton() const { return m_addRule; }
    QLabel *emptyRulesLabel() const { return m_emptyRules; }
    QLabel *rulesCaption() const { return m_rulesCaption; }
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
    void scheduleRender();
    void render();
    void renderRules();
    void renderPreview();
    void edit(const SortRule &rule);
    void setRuleEnabled(const QUuid &id, bool enabled);

    LibraryStore &m_store;
    AppState &m_app;
    AutoSorter &m_sorter;
    QList<AutoSorter::PlannedMove> m_plan;
    bool m_renderPending = false;

    QCheckBox *m_autoSwitch = nullptr;
    QToolButton *m_addRule = nullptr;
    QWidget *m_rulesBox = nullptr;
    QVBoxLayout *m_rulesLayout = nullptr;
    QLabel *m_emptyRules = nullptr;
    QLabel *m_rulesCaption = nullptr;
    QLabel *m_previewHeader = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_sortButton = nullptr;
    ResultLine *m_message = nullptr;
    SortPreviewModel *m_previewModel = nullptr;
    QListView *m_previewList = nullptr;
    QLabel *m_more = nullptr;
    QPointer<RuleEditor> m_editor;
};
