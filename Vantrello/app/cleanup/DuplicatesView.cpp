/*
 * Shows the state of the store's duplicate model and turns clicks into calls on it. The controls
 * write to the model, and its signals lead back to three refreshers: showModel() for the controls,
 * showGroups() for the rows, and showCounts() for the totals, the bottom bar and the visible page;
 * the first two end by calling the third. The widgets must all exist before followModel() connects
 * them. A move to the Trash runs from confirmMove(), which freezes the marks and a check on them,
 * to trashMarked(), whose follow-up for folders uses the store and the model but not the page.
 */
#include "Vantrello/app/cleanup/DuplicatesView.h"

#include "Vantrello/app/cleanup/DuplicateGroupRow.h"
#include "Vantrello/app/cleanup/FolderGroupRow.h"
#include "Vantrello/app/cleanup/LazyRowList.h"
#include "Vantrello/app/cleanup/SegmentedPicker.h"
#include "Vantrello/app/cleanup/TrashReport.h"
#include "Vantrello/app/cleanup/TrashConfirmation.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/FlatProgressBar.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/PageHeader.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/cleanup/DuplicateModel.h"
#include "Vantrello/cleanup/DuplicateTrashCheck.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/store/LibraryStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The slider holds whole numbers, so its 0 to 1000 is spread evenly over this range; one step is
// 0.75 / 1000 = 0.00075. The handler in makeHeader() and showModel() convert in opposite
// directions and must use the same three values.
constexpr double lowestStrictness = 0.15;
constexpr double highestStrictness = 0.9;
constexpr int sliderSteps = 1000;

// In a dialog Qt presses the default button on Enter; elsewhere the flag affects how the style
// draws it. Auto-default is off so that keyboard focus does not hand that role around.
QPushButton *prominentButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setDefault(true);
    FocusRing::attach(button);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Both file modes share the second text; the folder mode has its own.
QString DuplicatesView::modeExplanation(bool folderMode)
{
    if (folderMode) {
        return QStringLiteral("Finds folders that hold the same files — like two copies of a project or a photo "
                              "export — so you can keep one.");
    }
    return QStringLiteral("Exact copies are matched by SHA-256 fingerprint. Look-alike photos (bursts, edits, HEIC + "
                          "JPEG pairs) are matched on this computer by comparing what the pictures show.");
}

// The make functions fill the member pointers that the refreshers use without a null check, so
// they come before followModel() and the first refresh.
DuplicatesView::DuplicatesView(LibraryStore &store, AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_app(app)
    , m_model(store.dupes())
{
    setObjectName(QStringLiteral("duplicatesView"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(makeHeader());
    page->addWidget(makeProgress());
    page->addWidget(dividerLine(this));
    m_content = new QStackedWidget(this);
    page->addWidget(m_content, 1);
    makePages();
    followModel();
    // The refreshers leave the bar alone and followProgress() reacts only to changes, so a page
    // opened in the middle of a search needs the current value set here.
    m_progress->setValue(int(std::lround(m_model.progress() * 1000)));
    showModel();
    showGroups();
}

// The title with the mode picker, the look-alike strictness and Scan at its end.
PageHeader *DuplicatesView::makeHeader()
{
    auto *controls = new QWidget;
    auto *controlRow = new QHBoxLayout(controls);
    controlRow->setContentsMargins(0, 0, 0, 0);
    // The picker knows modes only by position. The names must stay in the order of
    // allDuplicateModes(), since a picked index is looked up in that list and showModel() finds
    // the current index in it.
    QStringList modeNames;
    for (DuplicateModel::Mode mode : allDuplicateModes())
        modeNames.append(duplicateModeString(mode));
    m_modes = new SegmentedPicker(modeNames, QStringLiteral("Mode"), controls);
    controlRow->addWidget(m_modes);
    controlRow->addWidget(makeStrictness(controls));
    m_scan = prominentButton(QStringLiteral("Scan"), controls);
    m_scan->setObjectName(QStringLiteral("scanButton"));
    controlRow->addWidget(m_scan);
    // The subtitle and the counts are placeholders until showCounts() fills them at the end of
    // construction.
    m_header = new PageHeader(QStringLiteral("Duplicates"), std::nullopt, 0, 0, controls, this);
    connect(m_modes, &SegmentedPicker::picked, this,
            [this](int index) { m_model.setMode(allDuplicateModes().value(index)); });
    // The multiplication comes first and in floating point, so the division loses no fraction: 500
    // gives 0.15 + 0.75 * 500 / 1000 = 0.525, 0 gives 0.15 and 1000 gives 0.9.
    connect(m_strictness, &QSlider::valueChanged, this, [this](int value) {
        m_model.setSensitivity(lowestStrictness + (highestStrictness - lowestStrictness) * value / sliderSteps);
    });
    connect(m_scan, &QPushButton::clicked, this, &DuplicatesView::startScan);
    return m_header;
}

// The slider with its label and its value, shown together.
QWidget *DuplicatesView::makeStrictness(QWidget *parent)
{
    // One widget around all three parts lets showModel() hide them with a single call in the modes
    // that do not use the value.
    m_strictnessGroup = new QWidget(parent);
    auto *strictnessRow = new QHBoxLayout(m_strictnessGroup);
    strictnessRow->setContentsMargins(0, 0, 6, 0);
    strictnessRow->setSpacing(6);
    strictnessRow->addWidget(plainLabel(QStringLiteral("Strictness"), m_strictnessGroup,
                                        QStringLiteral("strictnessLabel")));
    m_strictness = new QSlider(Qt::Horizontal, m_strictnessGroup);
    m_strictness->setObjectName(QStringLiteral("strictness"));
    m_strictness->setAccessibleName(QStringLiteral("Strictness"));
    m_strictness->setFixedWidth(140);
    m_strictness->setRange(0, sliderSteps);
    m_strictness->setToolTip(QStringLiteral("Left = only near-identical photos, right = looser matches"));
    strictnessRow->addWidget(m_strictness);
    m_strictnessValue = plainLabel(QString(), m_strictnessGroup, QStringLiteral("strictnessValue"));
    setTextTone(m_strictnessValue, TextTone::secondary);
    // Room for the widest value, so the controls do not shift while dragging.
    m_strictnessValue->setMinimumWidth(m_strictnessValue->fontMetrics().horizontalAdvance(QStringLiteral("0.00")));
    strictnessRow->addWidget(m_strictnessValue);
    return m_strictnessGroup;
}

// The progress of a search, under the header only while one runs.
QWidget *DuplicatesView::makeProgress()
{
    m_progress = new FlatProgressBar(this);
    m_progress->setRange(0, 1000);
    // The margins belong to this box, so hiding it takes the bar and the space around it out of
    // the page's layout.
    auto *progressBox = new QWidget(this);
    auto *progressRow = new QHBoxLayout(progressBox);
    progressRow->setContentsMargins(20, 0, 20, 8);
    progressRow->addWidget(m_progress);
    connect(&m_model, &DuplicateModel::runningChanged, progressBox,
            [this, progressBox] { progressBox->setVisible(m_model.running()); });
    // The signal reports only later changes; this covers a search already running, or none, when
    // the page is made.
    progressBox->setVisible(m_model.running());
    return progressBox;
}

// The pages of the content, in the order showCounts() picks them by: the
// groups found, a blank page while the first are sought, the invitation to
// search, and "No duplicates found".
void DuplicatesView::makePages()
{
    // The results must be added first: showCounts() selects them by index 0 and the other pages by
    // their pointers.
    m_content->addWidget(makeResults());
    m_runningPage = new QWidget;
    m_content->addWidget(m_runningPage);
    m_content->addWidget(makeFindPage());
    m_nothingFound = new EmptyStateView(QStringLiteral("No duplicates found"), QStringLiteral("checkmark.seal"),
                                        QStringLiteral("Nice and tidy."));
    m_content->addWidget(m_nothingFound);
}

// The groups' list over the bottom bar with the marked count and its buttons.
QWidget *DuplicatesView::makeResults()
{
    auto *results = new QWidget;
    auto *resultsColumn = new QVBoxLayout(results);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(0);
    m_list = new LazyRowList(results);
    resultsColumn->addWidget(m_list, 1);
    resultsColumn->addWidget(makeBottomBar(results));
    return results;
}

// "{n} selected · frees {size}", "Select suggested" and the move to the Trash.
QWidget *DuplicatesView::makeBottomBar(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("duplicatesBar"));
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::AlternateBase);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(14, 14, 14, 14);
    m_selected = new QLabel(bar);
    m_selected->setObjectName(QStringLiteral("selectedLine"));
    setTextTone(m_selected, TextTone::secondary);
    barRow->addWidget(m_selected);
    barRow->addStretch(1);
    auto *suggested = new QPushButton(QStringLiteral("Select suggested"), bar);
    suggested->setAutoDefault(false);
    barRow->addWidget(suggested);
    m_moveSelected = prominentButton(QStringLiteral("Move Selected to Trash"), bar);
    barRow->addWidget(m_moveSelected);
    connect(suggested, &QPushButton::clicked, this, &DuplicatesView::selectSuggested);
    connect(m_moveSelected, &QPushButton::clicked, this, &DuplicatesView::confirmMove);
    return bar;
}

// The invitation before the first search: what the mode finds, and "Scan Now".
QWidget *DuplicatesView::makeFindPage()
{
    m_findPage = new QWidget;
    auto *findColumn = new QVBoxLayout(m_findPage);
    findColumn->addStretch(1);
    // The explanation is empty here because it depends on the mode; showModel() sets it.
    m_findState = new EmptyStateView(QStringLiteral("Find duplicates"), QStringLiteral("square.on.square"),
                                     QString(), m_findPage);
    findColumn->addWidget(m_findState);
    auto *scanNow = prominentButton(QStringLiteral("Scan Now"), m_findPage);
    scanNow->setObjectName(QStringLiteral("scanNowButton"));
    findColumn->addWidget(scanNow, 0, Qt::AlignHCenter);
    findColumn->addStretch(1);
    connect(scanNow, &QPushButton::clicked, this, &DuplicatesView::startScan);
    return m_findPage;
}

// Everything the page shows follows the model and the library.
void DuplicatesView::followModel()
{
    // A new mode starts over; while a search runs the model keeps its lists.
    connect(&m_model, &DuplicateModel::modeChanged, this, [this] {
        // showModel() leaves the rows alone, so showGroups() has to follow it to swap file rows
        // for folder rows or the other way round.
        m_model.reset();
        showModel();
        showGroups();
    });
    // The braces form a list of one member pointer type, which works because these signals share a
    // signature. A signal with other arguments needs its own connect call.
    for (auto signal : {&DuplicateModel::runningChanged, &DuplicateModel::lastRunChanged,
                        &DuplicateModel::sensitivityChanged}) {
        connect(&m_model, signal, this, &DuplicatesView::showModel);
    }
    followProgress();
    // The two handlers test the mode because one list widget serves both kinds of group: a change
    // in the kind not on show must not reset the rows on screen.
    connect(&m_model, &DuplicateModel::groupsChanged, this, [this] {
        if (!folderMode())
            showGroups();
    });
    connect(&m_model, &DuplicateModel::folderGroupsChanged, this, [this] {
        if (folderMode())
            showGroups();
    });
    // No test of the mode is needed here, since showCounts() picks the marks that belong to the
    // current one. The boxes in file rows follow the model by themselves.
    connect(&m_model, &DuplicateModel::markedChanged, this, &DuplicatesView::showCounts);
    connect(&m_model, &DuplicateModel::markedFoldersChanged, this, &DuplicatesView::showCounts);
    // The library matters to the controls because Scan is enabled only when the snapshot has
    // items.
    connect(&m_store, &LibraryStore::snapshotChanged, this, &DuplicatesView::showModel);
}

// A progress bar repaints at once on every new value: ten times a second is
// as smooth and leaves the window free in between. The start and the end
// are shown at once.
void DuplicatesView::followProgress()
{
    auto *progressTick = new QTimer(this);
    progressTick->setInterval(100);
    progressTick->setSingleShot(true);
    const auto showProgress = [this] { m_progress->setValue(int(std::lround(m_model.progress() * 1000))); };
    connect(progressTick, &QTimer::timeout, this, showProgress);
    // The first change starts the timer and later ones are dropped while it runs, but the timeout
    // reads the model afresh. With 0.31 at 0 ms, 0.35 at 40 ms and 0.39 at 90 ms, the bar goes to
    // 390 at 100 ms. Calling start() on an active timer would restart it, and a steady stream of
    // changes could then put off the repaint for as long as it lasted.
    connect(&m_model, &DuplicateModel::progressChanged, this, [this, progressTick, showProgress] {
        const double progress = m_model.progress();
        // A tick still pending at this point reads the model again when it fires, so it cannot put
        // an older value back.
        if (progress == 0 || progress == 1)
            showProgress();
        else if (!progressTick->isActive())
            progressTick->start();
    });
}

// The model keeps separate groups, marks and totals for files and for folders. This picks the
// family to read; the look-alike mode counts as files.
bool DuplicatesView::folderMode() const
{
    return m_model.mode() == DuplicateModel::Mode::folders;
}

void DuplicatesView::showModel()
{
    const DuplicateModel::Mode mode = m_model.mode();
    m_modes->setCurrent(int(allDuplicateModes().indexOf(mode)));
    m_strictnessGroup->setVisible(mode == DuplicateModel::Mode::similar);
    m_strictnessValue->setText(QString::number(m_model.sensitivity(), 'f', 2));
    {
        // Without the blocker setValue() would emit valueChanged and write the rounded position
        // back to the model. A sensitivity of 0.5 lies at 466.67, is shown at 467, and would come
        // back as 0.50025, changed merely by being displayed.
        const QSignalBlocker quiet(m_strictness);
        m_strictness->setValue(int(std::lround((m_model.sensitivity() - lowestStrictness)
                                               / (highestStrictness - lowestStrictness) * sliderSteps)));
    }
    m_scan->setText(m_model.running() ? QStringLiteral("Scanning…") : QStringLiteral("Scan"));
    // The button waits for a running search to end and for a library that has files to compare.
    m_scan->setEnabled(!m_model.running() && !m_store.snapshot().items().isEmpty());
    m_findState->setContent(QStringLiteral("Find duplicates"), QStringLiteral("square.on.square"),
                            modeExplanation(folderMode()));
    showCounts();
}

void DuplicatesView::showGroups()
{
    // Rows read their group from the model's list when they are made: the
    // page keeps no copy, which the model's next slice would have to copy
    // whole before adding to it.
    const auto show = [this](const auto &groups, auto heightOf, auto factory) {
        // The list grew at its end if it is longer and the old first and last groups are still in
        // their places. With A, B, C shown and A, B, C, D, E in the model, index 2 is still C, so
        // only D and E are added. The tests run in this order to keep the index in range. Groups
        // between the two ends are not compared, so a change there that comes with growth is not
        // noticed.
        const bool appended = !m_shown.isEmpty() && groups.size() > m_shown.size
            && groups.first().id == m_shown.first && groups.at(m_shown.size - 1).id == m_shown.last;
        // Holds the new rows alone when appending, and every row when the list is set anew.
        // Heights are worked out for all of these now, although the row widgets are made later.
        QList<int> heights;
        heights.reserve(groups.size());
        for (qsizetype row = appended ? m_shown.size : 0; row < groups.size(); ++row)
            heights.append(heightOf(groups.at(row)));
        if (appended)
            m_list->appendRows(heights, factory);
        else
            m_list->setRows(heights, factory);
        // Ids are copied rather than references kept, since the model's list may change before the
        // next call. An empty list stores size 0, which makes the next call set all rows anew.
        m_shown = groups.isEmpty() ? Shown() : Shown{groups.size(), groups.first().id, groups.last().id};
    };
    if (folderMode()) {
        // The factory runs when a row is needed, not here, and looks its group up by position at
        // that moment. The list must therefore be told of every change to the groups before it
        // makes further rows, which is why the change signals lead here. Folder rows vary in
        // height, so each group is measured.
        show(m_model.folderGroups(), [](const FolderGroup &group) { return FolderGroupRow::rowHeight(group); },
             [this](qsizetype row, QWidget *parent) -> QWidget * {
                 return new FolderGroupRow(m_model.folderGroups().at(row), m_model, parent);
             });
    } else {
        // File rows all have the same height, so the group is not looked at. These rows also take
        // the store and the state, which their tiles' menus and previews use.
        show(m_model.groups(), [](const DuplicateGroup &) { return DuplicateGroupRow::rowHeight(); },
             [this](qsizetype row, QWidget *parent) -> QWidget * {
                 return new DuplicateGroupRow(m_model.groups().at(row), m_model, m_store, m_app, parent);
             });
    }
    showCounts();
}

void DuplicatesView::showCounts()
{
    const bool folders = folderMode();
    const qsizetype groupCount = folders ? m_model.folderGroups().size() : m_model.groups().size();
    const DuplicateModel::Totals &totals = folders ? m_model.folderTotals() : m_model.fileTotals();
    const qsizetype markedCount = folders ? m_model.markedFolders().size() : m_model.marked().size();
    const qint64 markedSize = folders ? m_model.markedFolderBytes() : m_model.markedBytes();
    // Without a finished search a count of 0 groups would read like a result, so the subtitle says
    // what the page can find instead.
    m_header->setSubtitle(m_model.lastRun() ? std::optional<QString>(
                                                  formatCountOf(groupCount, QStringLiteral("group"), CountGrouping::plain))
                                            : QStringLiteral("Find exact copies, look-alike photos and duplicate folders"));
    m_header->setCounts(totals.members, totals.reclaimable);
    const QString noun = folders ? QStringLiteral("folder") : QStringLiteral("file");
    m_selected->setText(QStringLiteral("%1 selected · frees %2")
                            .arg(formatCountOf(markedCount, noun, CountGrouping::plain), formatByteCount(markedSize)));
    // Keeps the confirmation from being opened for nothing.
    m_moveSelected->setEnabled(markedCount > 0);

    // The order decides. Groups win even during a search, so the first ones found appear while it
    // goes on; the blank page is for a search that has none yet. With no groups and no search
    // running, lastRun() tells "not searched yet" from "searched and found nothing".
    if (groupCount > 0)
        m_content->setCurrentIndex(0);
    else if (m_model.running())
        m_content->setCurrentWidget(m_runningPage);
    else if (!m_model.lastRun())
        m_content->setCurrentWidget(m_findPage);
    else
        m_content->setCurrentWidget(m_nothingFound);
}

void DuplicatesView::startScan()
{
    // The files and roots are read at the moment of the click. Nothing is refreshed here: the page
    // changes when the model's signals arrive.
    m_model.scan(m_store.snapshot().items(), m_store.roots());
}

void DuplicatesView::selectSuggested()
{
    m_model.selectSuggested();
}

void DuplicatesView::confirmMove()
{
    // One question at a time: a second click while it is open must not replace the marks it was
    // asked about.
    if (m_confirmation.sheet())
        return;
    // Taken once and handed on with the paths, so that a change of mode while the question is open
    // cannot make folders be treated as files.
    const bool folders = folderMode();
    const qsizetype count = folders ? m_model.markedFolders().size() : m_model.marked().size();
    const QString noun = folders ? QStringLiteral("folder") : QStringLiteral("file");
    QString message = QStringLiteral("You can restore them from the Trash until you empty it.");
    // The user's own marks can take every copy of something; say so plainly.
    const qsizetype lost = m_model.groupsLeftWithoutCopy();
    if (lost > 0) {
        // The warning goes in front of the sentence about restoring, so it is read first. It does
        // not block the move.
        message = QStringLiteral("No copy of %1 would stay: you selected every copy, the one marked KEEP too.\n\n")
                      .arg(formatCountOf(lost, QStringLiteral("group"), CountGrouping::plain))
            + message;
    }
    // The move takes exactly the marks counted here, each checked against
    // the groups as they were shown: a search that ends while the question is
    // open changes neither.
    const QSet<QString> marks = folders ? m_model.markedFolders() : m_model.marked();
    // A set has no defined order, so neither has this list; nothing after it may depend on the
    // order.
    const QStringList paths(marks.cbegin(), marks.cend());
    // Built before the question opens, so it judges by the groups on screen now. The callback
    // below holds a share of it, which keeps it alive until the last copy of that callback is
    // gone, even after this function has returned.
    auto shown = std::make_shared<const DuplicateTrashCheck>(m_model, paths);
    m_confirmation.open(openTrashConfirmation(this,
                                           {QStringLiteral("duplicatesConfirmation"),
                                            QStringLiteral("Move %1 to the Trash?")
                                                .arg(formatCountOf(count, noun, CountGrouping::plain)),
                                            message,
                                            QStringLiteral("Move to Trash")},
                                           [this, folders, paths, shown] {
                                               trashMarked(folders, paths, [shown](const QString &path) {
                                                   return shown->reasonToStay(path);
                                               });
                                           }));
}

void DuplicatesView::trashMarked(bool folders, const QStringList &paths, const TrashCheck &check)
{
    // Tests the argument and not folderMode(), which may give another answer by now. Files need no
    // follow-up here.
    if (!folders) {
        moveToTrashReporting(m_store, paths, check);
        return;
    }
    // Only the folders that really went leave the results; one that stayed
    // keeps its line and its mark, and the alert names it. The store and its
    // model outlive the page, which may be gone by the time the move ends.
    moveToTrashReporting(m_store, paths, check, [&store = m_store, &model = m_model](const TrashOutcome &outcome) {
        // If nothing was moved, the results still hold and a rescan would be wasted work.
        if (outcome.trashed.isEmpty())
            return;
        model.removeTrashedFolders(QSet<QString>(outcome.trashed.cbegin(), outcome.trashed.cend()));
        // The snapshot lists files, not folders: what the moved folders held
        // leaves the library with a rescan.
        store.refresh();
    });
}

// The slot holds a general sheet, so the type is checked; qobject_cast passes null through when
// none is open.
QMessageBox *DuplicatesView::confirmation() const
{
    return qobject_cast<QMessageBox *>(m_confirmation.sheet());
}
