#pragma once

#include "Vantrello/app/shell/SheetSlot.h"
#include "Vantrello/cleanup/DuplicateGroup.h"
#include "Vantrello/store/LibraryStore.h"

#include <QList>
#include <QWidget>

class AppState;
class DuplicateModel;
class EmptyStateView;
class LazyRowList;
class LibraryStore;
class PageHeader;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class SegmentedPicker;

// The duplicate finder's page: the mode picker, the look-alike strictness,
// Scan with its progress, the groups of the last search (rows made only as
// they scroll into view), the bottom bar with the marked count and size,
// "Select suggested", and the confirmed move of the marked files or folders
// to the Trash. Everything it shows is read from the store's duplicate
// model, so leaving and coming back shows the same state. Main thread; the
// store and the state outlive the page.
class DuplicatesView : public QWidget
{
    Q_OBJECT

public:
    DuplicatesView(LibraryStore &store, AppState &app, QWidget *parent = nullptr);

    static QString modeExplanation(bool folderMode);

    // The confirmation while it is open, else null.
    QMessageBox *confirmation() const;
    LazyRowList *groupList() const { return m_list; }

private:
    PageHeader *makeHeader();
    QWidget *makeStrictness(QWidget *parent);
    QWidget *makeProgress();
    void makePages();
    QWidget *makeResults();
    QWidget *makeBottomBar(QWidget *parent);
    QWidget *makeFindPage();
    void followModel();
    void followProgress();
    bool folderMode() const;
    void startScan();
    void selectSuggested();
    void confirmMove();
    void trashMarked(bool folders, const QStringList &paths, const TrashCheck &check);
    void showModel();
    void showGroups();
    void showCounts();

    LibraryStore &m_store;
    AppState &m_app;
    DuplicateModel &m_model;
    PageHeader *m_header = nullptr;
    SegmentedPicker *m_modes = nullptr;
    QWidget *m_strictnessGroup = nullptr;
    QSlider *m_strictness = nullptr;
    QLabel *m_strictnessValue = nullptr;
    QPushButton *m_scan = nullptr;
    QProgressBar *m_progress = nullptr;
    QStackedWidget *m_content = nullptr;
    LazyRowList *m_list = nullptr;
    QLabel *m_selected = nullptr;
    QPushButton *m_moveSelected = nullptr;
    EmptyStateView *m_findState = nullptr;
    QWidget *m_findPage = nullptr;
    QWidget *m_runningPage = nullptr;
    EmptyStateView *m_nothingFound = nullptr;
    SheetSlot m_confirmation;
    // The groups the list shows now (those of the current mode): how many,
    // and the first and last, by which a longer list is seen to extend them.
    struct Shown
    {
        qsizetype size = 0;
        QUuid first;
        QUuid last;
        bool isEmpty() const { return size == 0; }
    };
    Shown m_shown;
};
