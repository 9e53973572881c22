/*
 * Builds the rename dialog and keeps its controls in step with the rename plan held by the rows
 * model. Edits in the option fields pass through optionsKey() into that plan, and updateControls()
 * then derives texts, visibility and enabled states from the plan, the preview task and the flags
 * m_busy and m_renamed. Suggestions and the outcome of a renaming or undo arrive later through
 * signals and callbacks, and end in updateControls() too unless the sheet closes. A batch moves
 * from editable to busy to renamed, and there is no way back to editable. The rows model and the
 * preview task have to exist before the widgets, because the builders and updateControls() read
 * both.
 */
#include "Vantrello/app/fileops/RenameSheet.h"

#include "Vantrello/app/fileops/MenuText.h"
#include "Vantrello/app/fileops/RenamePreviewTask.h"
#include "Vantrello/app/fileops/RenameRowsModel.h"
#include "Vantrello/app/fileops/ResultLine.h"
#include "Vantrello/app/fileops/StayedText.h"
#include "Vantrello/app/shell/FlatProgressBar.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PaletteFollow.h"
#include "Vantrello/app/shell/ScreenFit.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/platform/Counting.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/OnDeviceAI.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr qreal title2Scale = 1.4;

// The order must match that of Mode: makeModePicker() appends its buttons in this order, and
// modeButton() and setMode() find a button by int(mode).
const QList<std::pair<RenameSheet::Mode, QString>> &modeNames()
{
    static const QList<std::pair<RenameSheet::Mode, QString>> names = {
        {RenameSheet::Mode::contents, QStringLiteral("From Contents")},
        {RenameSheet::Mode::pattern, QStringLiteral("Pattern")},
        {RenameSheet::Mode::replace, QStringLiteral("Find & Replace")},
    };
    return names;
}

// The text under the title. Only the contents mode depends on the model: without one, the setup
// line follows on a line of its own. The empty return at the end is for a value outside the three
// cases.
QString modeDescription(RenameSheet::Mode mode, bool modelAvailable)
{
    switch (mode) {
    case RenameSheet::Mode::contents:
        return modelAvailable ? QStringLiteral("Names written on this computer by the local model from what's "
                                               "inside each file.")
                              : QStringLiteral("Names taken from the text inside each file.\n") + OnDeviceAI::setupLine();
    case RenameSheet::Mode::pattern:
        return QStringLiteral("Give the files one name with a running number, oldest first.");
    case RenameSheet::Mode::replace:
        return QStringLiteral("Change part of each name.");
    }
    return {};
}

// Lays `widget` out as a column with the same margin on every side.
QVBoxLayout *columnIn(QWidget *widget, int margin, int spacing)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return column;
}

// The label starts without text; updateControls() or renderWork() fills it in.
QLabel *captionLabel(QWidget *parent, const QString &objectName)
{
    QLabel *label = plainLabel(QString(), parent, objectName);
    label->setFont(scaledFont(label->font(), captionScale));
    setTextTone(label, TextTone::secondary);
    return label;
}

} // namespace

// The order of the steps matters. The rows model comes first because the mode picker and the
// pattern fields read their initial values from its plan. updateControls() touches widgets of the
// header and the footer, so it can run only once both are built.
RenameSheet::RenameSheet(const QList<FileItem> &items, LibraryStore &store, Renamer &renamer, Naming naming,
                         QWidget *parent)
    : QDialog(parent)
    , m_items(items)
    , m_store(store)
    , m_renamer(renamer)
    , m_naming(std::move(naming))
{
    setObjectName(QStringLiteral("renameSheet"));
    setWindowTitle(QStringLiteral("Rename"));
    // Its size gives way to a small screen, and the user may resize it.
    fitToScreen(this, QSize(760, 600));
    setSizeGripEnabled(true);
    setModal(true);
    makeRowsModel();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(dividerLine(this));
    auto *list = new QHBoxLayout;
    list->setContentsMargins(12, 4, 12, 4);
    list->addWidget(makeRowsView());
    layout->addLayout(list, 1);
    layout->addWidget(dividerLine(this));
    layout->addWidget(makeFooter());

    connect(m_model, &RenameRowsModel::rowsEdited, this, &RenameSheet::updateControls);
    connect(&m_renamer.operation(), &FileOperation::progressChanged, this, &RenameSheet::renderWork);
    // Before the first updateControls(), so that the description already goes by the model's
    // present state.
    followModelState();
    updateControls();
    startPreviewTask();
    // With no files this index is invalid and no cell becomes current, the case showEvent()
    // handles by focusing the modes.
    m_view->setCurrentIndex(m_model->index(0, RenameRowsModel::NameColumn));
}

RenameSheet::~RenameSheet() = default;

// QDialog's accept() and reject() both arrive here, so this one override covers each way of
// closing. It ends the preview task but leaves a renaming under way alone; that one reports back
// through a guarded pointer.
void RenameSheet::done(int result)
{
    m_previewTask->end();
    QDialog::done(result);
}

void RenameSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can get more than one show event, for instance when it is hidden and shown again.
    // The flag leaves the focus where the user had put it.
    if (m_focusPlaced)
        return;
    m_focusPlaced = true;
    // Typing at once names the first file (the list's current cell, set
    // before the list showed so that no field opens by itself); with no
    // files, the modes come first.
    if (m_model->rowCount() == 0) {
        m_modeButtons.first()->setFocus(Qt::TabFocusReason);
        return;
    }
    m_view->setFocus(Qt::TabFocusReason);
}

// Creates the model and the task that feeds it. Both are children of the sheet and are deleted
// with it.
void RenameSheet::makeRowsModel()
{
    m_model = new RenameRowsModel(m_items, this);
    // The test is just stored here. It reads m_previewTask, which is set by the next statement, so
    // nothing may ask the rows for their placeholders in between.
    m_model->setReadingTest([this] { return loadingSuggestions(); });
    // The callback looks in the plan at the moment it is called, so it also sees suggestions added
    // after the task was made.
    m_previewTask = new RenamePreviewTask(
        m_store.textIndex(), m_naming.model,
        [this](const QString &path) { return plan().suggestions().contains(path); }, this);
    connect(m_previewTask, &RenamePreviewTask::suggestionMade, this, &RenameSheet::suggestionMade);
    // The end of a run changes no name, but the progress has to disappear and the placeholders
    // have to stop reading "Reading…".
    connect(m_previewTask, &RenamePreviewTask::finished, this, &RenameSheet::updateControls);
}

// Sets up the table so that its cost does not grow with the batch: delegates paint the cells, and
// the columns and rows are not measured by their contents.
QTableView *RenameSheet::makeRowsView()
{
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("renameRows"));
    m_view->setModel(m_model);
    // The view does not take ownership of a column's delegate; as children of the view both
    // delegates live as long as it does.
    auto *names = new RenameNameDelegate(m_view);
    m_view->setItemDelegateForColumn(RenameRowsModel::NameColumn, names);
    m_view->setItemDelegateForColumn(RenameRowsModel::IncludeColumn, new RenameCheckDelegate(m_view));
    // The list is one stop of the sheet's Tab chain; arrows move in it.
    m_view->setTabKeyNavigation(false);
    // A click in a name field edits it, also in the row last edited (the
    // list selects nothing, so its own triggers would wait for a double
    // click there).
    connect(m_view, &QAbstractItemView::clicked, m_view, [view = m_view](const QModelIndex &index) {
        if (index.column() == RenameRowsModel::NameColumn)
            view->edit(index);
    });
    // The list keeps the Return that ends editing a name for itself: the
    // name, already in the row, is renamed as Return does anywhere else in
    // the sheet.
    connect(names, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // SubmitModelCache is the hint the delegate gives for Return, after it has
                // committed the name to the model; Escape and a loss of focus close the editor
                // with other hints. The visibility has to be tested as well, because click() works
                // on a hidden button, and Rename is hidden once the batch is renamed.
                if (hint == QAbstractItemDelegate::SubmitModelCache && m_renameButton->isVisible()
                    && m_renameButton->isEnabled())
                    m_renameButton->click();
            });
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setShowGrid(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // CurrentChanged opens a name's field as soon as the arrows reach it, and AnyKeyPressed lets
    // typing start the edit in the current cell.
    m_view->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->setIconSize(QSize(48, 40));
    m_view->setWordWrap(false);
    m_view->horizontalHeader()->setSectionResizeMode(RenameRowsModel::IncludeColumn, QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionResizeMode(RenameRowsModel::ThumbnailColumn, QHeaderView::Fixed);
    // The name column is the last one, so it gets the width left over by the two fixed columns,
    // which take 36 + 60 = 96 pixels.
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setColumnWidth(RenameRowsModel::IncludeColumn, 36);
    m_view->setColumnWidth(RenameRowsModel::ThumbnailColumn, 60);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One height serves all rows. It is asked of a temporary delegate with a default option and an
    // invalid index, so the delegate's height must not depend on a row's data. The 6 pixels are
    // added to what the name cell needs.
    m_view->verticalHeader()->setDefaultSectionSize(
        RenameNameDelegate().sizeHint(QStyleOptionViewItem(), QModelIndex()).height() + 6);
    return m_view;
}

// Without a live state the availability given by the caller stays as it is for the life of the
// sheet.
void RenameSheet::followModelState()
{
    LocalModel *live = m_naming.liveState;
    if (!live)
        return;
    // Read once by hand, because the signal below reports only later changes.
    m_naming.modelAvailable = live->state() == LocalModel::State::available;
    // With the sheet as context object the connection ends when the sheet is destroyed. It is made
    // before follow(), so a change signalled during that call is heard as well.
    connect(live, &LocalModel::stateChanged, this, [this, live] {
        m_naming.modelAvailable = live->state() == LocalModel::State::available;
        updateControls();
    });
    live->follow(this);
}

// The pages are added in the order of Mode, since updateControls() selects a page by int(mode).
// The stack has to exist before they are made, because each page is created as its child.
QWidget *RenameSheet::makeHeader()
{
    auto *header = new QWidget(this);
    QVBoxLayout *column = columnIn(header, 20, 14);
    column->addLayout(makeTitleRow(header));
    m_options = new QStackedWidget(header);
    m_options->addWidget(makeContentsOptions());
    m_options->addWidget(makePatternOptions());
    m_options->addWidget(makeReplaceOptions());
    column->addWidget(m_options);
    return header;
}

QLayout *RenameSheet::makeTitleRow(QWidget *header)
{
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *icon = new QLabel(header);
    // The pixmap has the highlight colour painted into it, so a change of palette needs a new one.
    followPalette(icon, [icon] {
        icon->setPixmap(symbolIcon(QStringLiteral("character.cursor.ibeam"), icon->palette().color(QPalette::Highlight))
                            .pixmap(24, 24));
    });
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    m_title = plainLabel(renameTitle(int(m_items.size())), header, QStringLiteral("renameTitle"));
    scaleFont(m_title, title2Scale, true);
    titles->addWidget(m_title);
    m_description = plainLabel(QString(), header, QStringLiteral("modeDescription"));
    m_description->setFont(scaledFont(m_description->font(), calloutScale));
    setTextTone(m_description, TextTone::secondary);
    // The description of "From Contents" without a model also says how to
    // set one up: it takes the lines it needs beside the mode picker.
    m_description->setWordWrap(true);
    titles->addWidget(m_description);
    top->addLayout(titles, 1);
    QLayout *modes = makeModePicker(header);
    top->addLayout(modes);
    // Keeps the buttons level with the title when the description wraps to several lines and makes
    // the row taller.
    top->setAlignment(modes, Qt::AlignTop);
    return top;
}

QLayout *RenameSheet::makeModePicker(QWidget *header)
{
    auto *modes = new QHBoxLayout;
    modes->setSpacing(0);
    // A button group is exclusive by default: checking one button unchecks the others, so
    // setMode() needs to check just the new one.
    auto *group = new QButtonGroup(header);
    for (const auto &[mode, name] : modeNames()) {
        auto *button = new QPushButton(menuText(name), header);
        button->setCheckable(true);
        // Push buttons in a dialog are auto-default and would take Return when focused; turned
        // off, Return stays with the default button.
        button->setAutoDefault(false);
        button->setChecked(mode == this->mode());
        group->addButton(button);
        m_modeButtons.append(button);
        // A named copy for the lambda, as a structured binding cannot be captured before C++20.
        const Mode chosen = mode;
        connect(button, &QPushButton::clicked, this, [this, chosen] { setMode(chosen); });
        modes->addWidget(button);
    }
    return modes;
}

QWidget *RenameSheet::makeContentsOptions()
{
    auto *contents = new QWidget(m_options);
    QVBoxLayout *contentsLayout = columnIn(contents, 0, 4);
    m_progress = new FlatProgressBar(contents);
    m_progress->setFixedHeight(8);
    contentsLayout->addWidget(m_progress);
    m_progressLabel = captionLabel(contents, QStringLiteral("progressLabel"));
    m_progressLabel->setForegroundRole(QPalette::WindowText);
    contentsLayout->addWidget(m_progressLabel);
    contentsLayout->addStretch(1);
    return contents;
}

// The fields start with the values of the plan's options, so the controls and the names already in
// the rows agree before the user touches anything.
QWidget *RenameSheet::makePatternOptions()
{
    auto *pattern = new QWidget(m_options);
    QVBoxLayout *patternColumn = columnIn(pattern, 0, 4);
    auto *patternRow = new QHBoxLayout;
    patternRow->setSpacing(14);
    const NamePattern &options = plan().options().pattern;
    m_baseName = new QLineEdit(options.baseName, pattern);
    m_baseName->setPlaceholderText(QStringLiteral("Name"));
    m_baseName->setFixedWidth(200);
    patternRow->addWidget(m_baseName);
    m_startAt = new QSpinBox(pattern);
    m_startAt->setPrefix(QStringLiteral("Start at "));
    m_startAt->setRange(0, 99999);
    m_startAt->setValue(options.startAt);
    patternRow->addWidget(m_startAt);
    auto *digitsLabel = new QLabel(QStringLiteral("Digits"), pattern);
    patternRow->addWidget(digitsLabel);
    m_digits = new QComboBox(pattern);
    // Each entry shows the number 1 at its width and carries the width as data: "1", "01", "001"
    // and "0001" for 1 to 4.
    for (int digits = 1; digits <= 4; ++digits)
        m_digits->addItem(QStringLiteral("%1").arg(1, digits, 10, QLatin1Char('0')), digits);
    // findData() turns the digit count into a position, for example 3 into index 2. A count
    // outside 1 to 4 would give -1 and leave the picker without a choice.
    m_digits->setCurrentIndex(m_digits->findData(options.digits));
    m_digits->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    digitsLabel->setBuddy(m_digits);
    patternRow->addWidget(m_digits);
    m_addDate = new QCheckBox(QStringLiteral("Add date"), pattern);
    m_addDate->setChecked(options.addDate);
    patternRow->addWidget(m_addDate);
    patternRow->addStretch(1);
    patternColumn->addLayout(patternRow);
    m_example = captionLabel(pattern, QStringLiteral("patternExample"));
    patternColumn->addWidget(m_example);

    // Connected after the initial values are set. optionsEdited() reads the fields of all pages
    // through optionsKey(), and those for find and replace are created only after this page, so a
    // signal sent while the values are filled in would reach null pointers.
    connect(m_baseName, &QLineEdit::textChanged, this, &RenameSheet::optionsEdited);
    connect(m_startAt, &QSpinBox::valueChanged, this, &RenameSheet::optionsEdited);
    connect(m_digits, &QComboBox::currentIndexChanged, this, &RenameSheet::optionsEdited);
    connect(m_addDate, &QCheckBox::toggled, this, &RenameSheet::optionsEdited);
    return pattern;
}

// Unlike the pattern page, these fields start empty and unchecked instead of taking their values
// from the plan.
QWidget *RenameSheet::makeReplaceOptions()
{
    auto *replace = new QWidget(m_options);
    auto *replaceRow = new QHBoxLayout(replace);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->setSpacing(10);
    m_find = new QLineEdit(replace);
    m_find->setPlaceholderText(QStringLiteral("Find"));
    replaceRow->addWidget(m_find, 1);
    auto *arrow = new QLabel(replace);
    followPalette(arrow, [arrow] {
        arrow->setPixmap(symbolIcon(QStringLiteral("arrow.right"), secondaryText(arrow->palette())).pixmap(16, 16));
    });
    replaceRow->addWidget(arrow);
    m_replace = new QLineEdit(replace);
    m_replace->setPlaceholderText(QStringLiteral("Replace with"));
    replaceRow->addWidget(m_replace, 1);
    m_matchCase = new QCheckBox(QStringLiteral("Match case"), replace);
    replaceRow->addWidget(m_matchCase);

    connect(m_find, &QLineEdit::textChanged, this, &RenameSheet::optionsEdited);
    connect(m_replace, &QLineEdit::textChanged, this, &RenameSheet::optionsEdited);
    connect(m_matchCase, &QCheckBox::toggled, this, &RenameSheet::optionsEdited);
    return replace;
}

// Holds the buttons of both stages at once. updateControls() shows Cancel and Rename before the
// batch is renamed, and afterwards Done, with Undo while there is something to undo.
QWidget *RenameSheet::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 16, 16, 16);
    m_result = new ResultLine(1.0, footer);
    row->addWidget(m_result);
    m_workLabel = captionLabel(footer, QStringLiteral("renameWork"));
    m_workLabel->hide();
    row->addWidget(m_workLabel);
    m_undoButton = new QPushButton(QStringLiteral("Undo"), footer);
    m_undoButton->setAutoDefault(false);
    connect(m_undoButton, &QPushButton::clicked, this, &RenameSheet::undo);
    row->addWidget(m_undoButton);
    row->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), footer);
    // Not auto-default, like Undo, so that Return keeps meaning Rename, and Done once the batch is
    // renamed.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_cancelButton);
    m_renameButton = new QPushButton(footer);
    m_renameButton->setObjectName(QStringLiteral("renameButton"));
    m_renameButton->setDefault(true);
    connect(m_renameButton, &QPushButton::clicked, this, &RenameSheet::applyRenames);
    row->addWidget(m_renameButton);
    m_doneButton = new QPushButton(QStringLiteral("Done"), footer);
    connect(m_doneButton, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(m_doneButton);
    return footer;
}

// Gives null for a mode that has no button, since value() returns a default for an index out of
// range.
QAbstractButton *RenameSheet::modeButton(Mode mode) const
{
    return m_modeButtons.value(int(mode));
}

const RenamePlan &RenameSheet::plan() const
{
    return m_model->plan();
}

// The plan holds the only record of the current mode. A new mode therefore counts only after
// computeNames() has passed it on.
RenameSheet::Mode RenameSheet::mode() const
{
    return plan().options().mode;
}

bool RenameSheet::loadingSuggestions() const
{
    return m_previewTask->isRunning();
}

const QHash<QString, QString> &RenameSheet::suggestions() const
{
    return plan().suggestions();
}

// Gathers the fields of all modes, not just those of `mode`, so what was typed for one mode
// survives a visit to another. The mode is a parameter because setMode() needs the key for a mode
// the plan does not have yet.
RenamePlan::OptionsKey RenameSheet::optionsKey(Mode mode) const
{
    return {mode,
            NamePattern{m_baseName->text(), m_startAt->value(), m_digits->currentData().toInt(),
                        m_addDate->isChecked()},
            m_find->text(), m_replace->text(), m_matchCase->isChecked()};
}

// The names are computed first because that puts the new mode into the plan, from which
// startPreviewTask() reads it. In the other order the task would be started or stopped for the
// mode being left.
void RenameSheet::setMode(Mode mode)
{
    if (m_renamed || mode == this->mode())
        return;
    // Needed for calls that do not come from a click. setChecked() does not emit clicked(), so
    // this does not lead back into setMode().
    m_modeButtons.value(int(mode))->setChecked(true);
    computeNames(mode);
    startPreviewTask();
}

// One slot for all option controls: Qt lets a slot ignore the signal's arguments, and the values
// are read afresh from the fields. The mode stays the same, so the preview task is not restarted.
void RenameSheet::optionsEdited()
{
    computeNames(mode());
}

void RenameSheet::computeNames(Mode mode)
{
    // Once renamed, the rows keep showing the names that were given.
    if (m_renamed)
        return;
    m_model->setOptions(optionsKey(mode));
    updateControls();
}

QList<int> RenameSheet::changes() const
{
    return plan().changes();
}

// Brings every control in line with the present state. It works out everything anew and keeps only
// m_placeholdersReading from one call to the next, so it can be called after any change, also
// twice in a row.
void RenameSheet::updateControls()
{
    const Mode mode = this->mode();
    m_description->setText(modeDescription(mode, m_naming.modelAvailable));
    m_options->setCurrentIndex(int(mode));
    // The options take the height of the mode's own, not of the tallest.
    for (int page = 0; page < m_options->count(); ++page) {
        // A stacked widget takes the largest size hint of its pages, but skips a page whose policy
        // is Ignored. The policies therefore have to be set again at each change of mode.
        const QSizePolicy::Policy policy = page == int(mode) ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_options->widget(page)->setSizePolicy(policy, policy);
    }
    const int total = int(m_items.size());
    const int made = int(plan().suggestions().size());
    const bool showProgress = mode == Mode::contents && loadingSuggestions();
    m_progress->setVisible(showProgress);
    m_progressLabel->setVisible(showProgress);
    // The contents page holds nothing but the progress, so outside a run the whole stack is hidden
    // and leaves no gap.
    m_options->setVisible(mode != Mode::contents || showProgress);
    // The maximum is at least 1 because a range of 0 to 0 would turn the bar into a busy
    // indicator.
    m_progress->setRange(0, std::max(1, total));
    m_progress->setValue(std::min(made, std::max(1, total)));
    // Names the file being read, one past those already made: with 2 of 5 made the label says
    // "Reading 3 of 5…" while the bar stands at 2. The cap keeps it at 5 of 5 after the last
    // suggestion.
    m_progressLabel->setText(QStringLiteral("Reading ") + QString::number(std::min(made + 1, total))
                             + QStringLiteral(" of ") + QString::number(total) + QStringLiteral("…"));
    m_example->setText(QStringLiteral("Example: ") + plan().exampleName());
    // Every row's placeholder changes only when reading starts or ends; a
    // suggestion that arrives repaints its own row.
    if (showProgress != m_placeholdersReading) {
        m_placeholdersReading = showProgress;
        m_model->placeholdersChanged();
    }

    // The names are fixed from the start of the renaming on, and stay fixed after an undo that
    // left some files behind.
    const bool locked = m_renamed || m_busy;
    for (QAbstractButton *button : std::as_const(m_modeButtons))
        button->setEnabled(!locked);
    m_options->setEnabled(!locked);
    m_model->setLocked(locked);
    // Counts the rows that would really be renamed, not the files in the batch; at zero the button
    // is disabled.
    const int count = int(changes().size());
    m_renameButton->setText(QStringLiteral("Rename ") + QString::number(count));
    m_renameButton->setEnabled(count > 0 && !m_busy);
    m_undoButton->setEnabled(!m_busy);
    m_doneButton->setEnabled(!m_busy);
    m_renameButton->setVisible(!m_renamed);
    m_cancelButton->setVisible(!m_renamed);
    m_doneButton->setVisible(m_renamed);
    // Goes by the renamer's record, so the button is hidden when the record has no renames to take
    // back.
    m_undoButton->setVisible(m_renamed && !m_renamer.lastRenames().isEmpty());
    if (m_renamed)
        m_doneButton->setDefault(true);
    renderWork();
}

// Separate from updateControls() so that each progress signal updates one label without going
// through the plan again. m_busy is the sheet's own flag: progress that arrives while the sheet
// has nothing under way shows nothing.
void RenameSheet::renderWork()
{
    m_workLabel->setVisible(m_busy);
    if (!m_busy)
        return;
    const FileOperation &operation = m_renamer.operation();
    m_workLabel->setText((m_undoing ? QStringLiteral("Renaming back ") : QStringLiteral("Renaming "))
                         + QString::number(operation.done()) + QStringLiteral(" of ")
                         + QString::number(operation.total()) + QStringLiteral("…"));
}

// Starts the batch and returns at once; renamesApplied() receives the outcome. The first check
// makes a second call during or after the renaming do nothing, and an empty set of renames does
// not start an operation.
void RenameSheet::applyRenames()
{
    if (m_renamed || m_busy)
        return;
    const Renamer::Renames renames = plan().renames();
    if (renames.isEmpty())
        return;
    // The batch goes on when the sheet is closed meanwhile; it is then
    // undone only through the renamer's record.
    const bool started = m_renamer.applyRenames(renames, [sheet = QPointer<RenameSheet>(this)](
                                                              const Renamer::Outcome &outcome) {
        if (sheet)
            sheet->renamesApplied(outcome.renamed, outcome.failed);
    });
    if (!started)
        return;
    // Set only after a successful start, so a refused one leaves the sheet editable. This relies
    // on the callback coming after applyRenames() has returned: if it ran inside that call, it
    // would clear m_busy first and this line would then lock the sheet for good.
    m_busy = true;
    m_undoing = false;
    updateControls();
}

// Failures do not reopen the sheet for editing: with 8 renamed and 2 failed, m_renamed is set all
// the same, the result line tells both numbers, and Done takes over from Rename.
void RenameSheet::renamesApplied(int renamed, int failed)
{
    m_busy = false;
    m_result->setResult(renameResultText(renamed, failed), failed > 0);
    m_renamed = true;
    updateControls();
}

// Takes back the renamer's last record rather than anything stored in the sheet. As in
// applyRenames(), the callback holds a guarded pointer, which is null once the sheet has been
// deleted, and the flags are set only if the undo started.
void RenameSheet::undo()
{
    if (m_busy)
        return;
    const bool started = m_renamer.undoLastRenames([sheet = QPointer<RenameSheet>(this)](const UndoResult &result) {
        if (sheet)
            sheet->renamedBack(result);
    });
    if (!started)
        return;
    m_busy = true;
    m_undoing = true;
    updateControls();
}

void RenameSheet::renamedBack(const UndoResult &result)
{
    m_busy = false;
    // Closes when everything is back; files that stayed are named here, and
    // Undo stays for them.
    if (result.back >= result.total) {
        // Through done(), like any other closing. With 9 of 10 files back this is not reached, and
        // the sheet stays open with m_renamed still set.
        accept();
        return;
    }
    m_result->setResult(undoneSentence(result, QStringLiteral("Renamed %1 back")), true,
                        stayedLines(result.stayed, QStringLiteral("renamed")));
    updateControls();
}

// Reads the mode from the plan, so a new mode has to be in there already. Only files the plan
// still wants a suggestion for are passed on, which lets a return to the contents mode continue
// where it left off.
void RenameSheet::startPreviewTask()
{
    // Leaving "From Contents" stops the run before its next file.
    if (mode() == Mode::contents)
        m_previewTask->start(plan().filesToSuggest());
    else
        m_previewTask->stop();
    // Starting or stopping changes loadingSuggestions(), on which the progress and the
    // placeholders depend.
    updateControls();
}

// Can still be called after Rename was pressed, as applyRenames() does not stop the preview task.
// The suggestion is then stored in the plan without being shown in its row.
void RenameSheet::suggestionMade(const QString &path, const QString &name)
{
    // A batch renamed or under way keeps the names it showed.
    m_model->addSuggestion(path, name, !m_renamed && !m_busy);
    // The progress and the Rename button follow each suggestion.
    updateControls();
}
