/*
 * Builds a fixed-size dialog over a working copy of one sorting rule and keeps that copy, the
 * warnings and the Save button in step with the fields. The constructor lays out the parts from
 * top to bottom, connects the inputs to ruleEdited and runs it once. From then on an edit rewrites
 * m_rule from the widgets, and Save passes that copy to the callback before the dialog closes. The
 * part builders fill the members that ruleEdited reads, so they must all have run before it is
 * first called.
 */
#include "Vantrello/app/fileops/RuleEditor.h"

#include "Vantrello/app/fileops/SortDestination.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/platform/Symbols.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qreal title2Scale = 1.4;
const QColor kWarningColor(0xE0, 0x7A, 0x00);

// Pairs the text shown in the picker with the value a rule stores: "Images" is shown, "images" is
// kept. Stored rules are matched by the second half, so changing one there makes rules saved with
// the old value appear as an extra entry.
const QList<std::pair<QString, QString>> &kindEntries()
{
    // Built on the first call and kept until the program ends, which is why a reference can be
    // returned.
    static const QList<std::pair<QString, QString>> entries = {
        {QStringLiteral("Any kind"), QString()},
        {QStringLiteral("Images"), QStringLiteral("images")},
        {QStringLiteral("Videos"), QStringLiteral("videos")},
        {QStringLiteral("Music"), QStringLiteral("music")},
        {QStringLiteral("Documents"), QStringLiteral("documents")},
        {QStringLiteral("Archives"), QStringLiteral("archives")},
        {QStringLiteral("Apps"), QStringLiteral("apps")},
        {QStringLiteral("Code"), QStringLiteral("code")},
        {QStringLiteral("Other"), QStringLiteral("other")},
    };
    return entries;
}

// The prompt is placeholder text: it shows only while the field is empty and never becomes part of
// text().
QLineEdit *textField(const QString &text, const QString &prompt, QWidget *parent)
{
    auto *field = new QLineEdit(text, parent);
    field->setPlaceholderText(prompt);
    return field;
}

// An orange line with the warning triangle, hidden until needed.
QWidget *warningLine(const QString &text, const QString &objectName, const QMargins &margins, QWidget *parent)
{
    // Visibility is not set here: the constructor's closing call of ruleEdited decides it before
    // the dialog is first shown.
    auto *line = new QWidget(parent);
    line->setObjectName(objectName);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(margins);
    layout->setSpacing(6);
    auto *icon = new QLabel(line);
    icon->setPixmap(symbolIcon(QStringLiteral("exclamationmark.triangle"), kWarningColor).pixmap(16, 16));
    // Aligned to the top so that the triangle stays beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    QLabel *label = plainLabel(text, line, objectName + QStringLiteral("Text"));
    label->setFont(scaledFont(label->font(), calloutScale));
    label->setWordWrap(true);
    setTextTone(label, TextTone::warning);
    layout->addWidget(label, 1);
    return line;
}

} // namespace

// The rule is copied, so the caller's own stays as it was and edits reach it only through onSave.
// An empty onSave is allowed; Save then just closes the dialog.
RuleEditor::RuleEditor(const SortRule &rule, std::function<void(const SortRule &)> onSave, QWidget *parent)
    : QDialog(parent)
    , m_rule(rule)
    , m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("ruleEditor"));
    setWindowTitle(QStringLiteral("Sorting Rule"));
    setFixedSize(520, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(makeTitleRow());

    auto *form = new QVBoxLayout;
    form->setContentsMargins(20, 0, 20, 0);
    form->setSpacing(12);
    auto *nameForm = new QFormLayout;
    m_name = textField(rule.name, QString(), this);
    nameForm->addRow(QStringLiteral("Name"), m_name);
    form->addLayout(nameForm);
    // What the sections leave of the fixed height goes between them, not
    // into one band above the buttons.
    form->addStretch(1);
    form->addWidget(makeConditions());
    form->addStretch(1);
    form->addWidget(makeDestination());
    // The form takes all the height that the title, the warning and the buttons leave, so a
    // warning that appears shrinks the gaps and not the fixed window.
    layout->addLayout(form, 1);

    m_warning = warningLine(QStringLiteral("Add at least one condition so the rule doesn't match every file."),
                            QStringLiteral("conditionWarning"), QMargins(20, 10, 20, 0), this);
    layout->addWidget(m_warning);
    layout->addLayout(makeButtons());

    // Connected only now, with all fields made and filled: an earlier signal would run ruleEdited
    // while some of these pointers are still null.
    for (QLineEdit *field : {m_name, m_extensions, m_source, m_nameContains, m_folder})
        connect(field, &QLineEdit::textChanged, this, &RuleEditor::ruleEdited);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &RuleEditor::ruleEdited);
    // Brings the warnings and Save into line with the rule as it was loaded, so one without
    // conditions opens with its warning showing and Save disabled.
    ruleEdited();
}

QLayout *RuleEditor::makeTitleRow()
{
    // The title's room comes from a layout of its own: a label's own
    // margins are reset when the dialog is shown.
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 20, 20, 20);
    m_title = plainLabel(QStringLiteral("Sorting Rule"), this, QStringLiteral("ruleEditorTitle"));
    scaleFont(m_title, title2Scale, true);
    titleRow->addWidget(m_title);
    return titleRow;
}

QWidget *RuleEditor::makeConditions()
{
    auto *conditions = new QGroupBox(QStringLiteral("Move a file when it matches all of these"), this);
    auto *conditionForm = new QFormLayout(conditions);
    m_kind = new QComboBox(conditions);
    m_kind->setObjectName(QStringLiteral("kindPicker"));
    for (const auto &[shown, value] : kindEntries())
        m_kind->addItem(shown, value);
    // Compares the stored value, not the shown text, and respects case: "images" finds row 1,
    // while "Images" finds nothing and gives -1.
    int selected = m_kind->findData(m_rule.kind);
    if (selected < 0) {
        // A kind from stored data that is no category: shown as it is stored
        // until another entry is chosen.
        m_kind->addItem(m_rule.kind, m_rule.kind);
        // The nine fixed entries fill rows 0 to 8, so the added one is row 9.
        selected = m_kind->count() - 1;
    }
    m_kind->setCurrentIndex(selected);
    conditionForm->addRow(QStringLiteral("Kind"), m_kind);
    m_extensions = textField(m_rule.extensions, QStringLiteral("e.g. pdf, docx"), conditions);
    conditionForm->addRow(QStringLiteral("Extensions"), m_extensions);
    m_source = textField(m_rule.source, QStringLiteral("e.g. gmail, slack, github.com"), conditions);
    conditionForm->addRow(QStringLiteral("Downloaded from"), m_source);
    m_nameContains = textField(m_rule.nameContains, QStringLiteral("e.g. invoice"), conditions);
    conditionForm->addRow(QStringLiteral("Name contains"), m_nameContains);
    return conditions;
}

QWidget *RuleEditor::makeDestination()
{
    auto *destination = new QGroupBox(QStringLiteral("Move it to"), this);
    auto *destinationColumn = new QVBoxLayout(destination);
    auto *folderLine = new QHBoxLayout;
    auto *folderForm = new QFormLayout;
    m_folder = textField(m_rule.destination, QString(), destination);
    folderForm->addRow(QStringLiteral("Folder"), m_folder);
    folderLine->addLayout(folderForm, 1);
    auto *choose = new QPushButton(QStringLiteral("Choose…"), destination);
    // Push buttons in a dialog otherwise become the default while they have the focus; without
    // this, Enter here would open the chooser and not save.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &RuleEditor::chooseDestinationFolder);
    folderLine->addWidget(choose);
    destinationColumn->addLayout(folderLine);
    QLabel *created = plainLabel(QStringLiteral("The folder is created if it doesn't exist."), destination);
    created->setFont(scaledFont(created->font(), captionScale));
    setTextTone(created, TextTone::secondary);
    destinationColumn->addWidget(created);
    // The sorter moves only to a folder named from the root or the home
    // folder: anything else would name a place under whatever folder the
    // program started in.
    m_destinationWarning = warningLine(
        QStringLiteral("Type the folder's full path, starting with “/” or “~/”."),
        QStringLiteral("destinationWarning"), QMargins(), destination);
    destinationColumn->addWidget(m_destinationWarning);
    return destination;
}

QLayout *RuleEditor::makeButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 20, 20, 20);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save Rule"), this);
    // Enter in a text field presses this button, as long as it is enabled.
    m_save->setDefault(true);
    // The default button looks the same with the focus or without.
    FocusRing::attach(m_save);
    // m_rule already holds the latest input, since ruleEdited ran on each change. The callback
    // comes before accept(), so the rule has been handed over by the time the dialog reports that
    // it was accepted.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_save->isEnabled())
            return;
        if (m_onSave)
            m_onSave(m_rule);
        accept();
    });
    buttons->addWidget(m_save);
    return buttons;
}

// Copies the six inputs into m_rule, then derives both warnings and the Save button from that
// copy. Parts of the rule without an input here, such as its enabled flag, keep the values they
// came with.
void RuleEditor::ruleEdited()
{
    m_rule.name = m_name->text();
    // The entry's data is the value to store; currentText() would give the label instead.
    m_rule.kind = m_kind->currentData().toString();
    m_rule.extensions = m_extensions->text();
    m_rule.source = m_source->text();
    m_rule.nameContains = m_nameContains->text();
    m_rule.destination = m_folder->text();
    const bool conditions = m_rule.hasConditions();
    m_warning->setHidden(conditions);
    // No value means that the text does not name a usable folder; the expanded path itself is not
    // needed, and the rule keeps what was typed.
    const bool usableDestination = expandDestination(m_rule.destination).has_value();
    m_destinationWarning->setHidden(usableDestination);
    // Finds whether anything but spaces and tabs is in the name, without trimming what is stored.
    // For " a " start stops at 1 and end at 2, so Save may be enabled; for three spaces start
    // reaches 3, equal to end, and it stays disabled.
    const QString blanks = QStringLiteral(" \t");
    qsizetype start = 0;
    qsizetype end = m_rule.name.size();
    while (start < end && blanks.contains(m_rule.name.at(start)))
        ++start;
    while (end > start && blanks.contains(m_rule.name.at(end - 1)))
        --end;
    m_save->setEnabled(conditions && usableDestination && end > start);
}

void RuleEditor::chooseDestinationFolder()
{
    // Made on the heap because open() returns at once and the chooser must outlive this call;
    // WA_DeleteOnClose then frees it.
    auto *chooser = new QFileDialog(this);
    chooser->setObjectName(QStringLiteral("destinationChooser"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (path.isEmpty())
            return;
        // Cleaning removes a trailing "/" and any ".." before the home folder is shortened to "~".
        // Setting the text emits textChanged when it differs, so the rule and the warnings follow
        // as if it had been typed.
        m_folder->setText(storedDestination(QDir::cleanPath(path)));
    });
    chooser->open();
}
