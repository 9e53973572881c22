#pragma once

#include "Vantrello/fileops/FileNames.h"
#include "Vantrello/fileops/RenamePlan.h"
#include "Vantrello/library/FileItem.h"

#include <QDialog>
#include <QHash>

class LocalModel;
class LibraryStore;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class RenamePreviewTask;
class RenameRowsModel;
class Renamer;
class ResultLine;
struct UndoResult;

// The sheet that renames a batch of files: names from each file's contents,
// one name with a running number, or find and replace in the current names;
// a row per file (oldest first) with its switch and editable new name; then
// the result line with Undo, which closes the sheet, or names the files that
// stayed and why. The names, the switches and what Rename would do are the
// rename plan's (RenamePlan, kept by the rows model); the sheet passes the
// user's input to it and shows the result. Suggestions come from its preview
// task (RenamePreviewTask), one file at a time, so the window never waits;
// leaving the "From Contents" mode stops them before the next file, closing
// the sheet ends the request under way. The renaming and the undo run on a
// worker thread (the renamer's operation): the footer shows how far they are,
// and the sheet takes no edits meanwhile. Main thread; the store and the
// renamer must outlive the sheet.
class RenameSheet : public QDialog
{
    Q_OBJECT

public:
    using Mode = RenamePlan::Mode;

    struct Naming
    {
        NamingModel model;       // empty or unavailable: names come from the text alone
        bool modelAvailable = false;
        LocalModel *liveState = nullptr; // when set, modelAvailable follows it
    };

    RenameSheet(const QList<FileItem> &items, LibraryStore &store, Renamer &renamer, Naming naming,
                QWidget *parent = nullptr);
    ~RenameSheet() override;

    // Closing the sheet (Cancel, Escape, Done, Undo) ends its request to the
    // model at once, and asks about no further file.
    void done(int result) override;

    Mode mode() const;
    void setMode(Mode mode);
    bool loadingSuggestions() const;
    const QHash<QString, QString> &suggestions() const;
    bool isRenamed() const { return m_renamed; }
    // Whether this sheet's renaming or undo is under way.
    bool isBusy() const { return m_busy; }
    // The rows that Rename would rename now, as row positions.
    QList<int> changes() const;
    void applyRenames();
    void undo();

    RenameRowsModel *rowsModel() const { return m_model; }
    QTableView *rowsView() const { return m_view; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *descriptionLabel() const { return m_description; }
    QAbstractButton *modeButton(Mode mode) const;
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QLineEdit *baseNameField() const { return m_baseName; }
    QSpinBox *startAtField() const { return m_startAt; }
    QComboBox *digitsPicker() const { return m_digits; }
    QCheckBox *addDateSwitch() const { return m_addDate; }
    QLabel *exampleLabel() const { return m_example; }
    QLineEdit *findField() const { return m_find; }
    QLineEdit *replaceField() const { return m_replace; }
    QCheckBox *matchCaseSwitch() const { return m_matchCase; }
    QPushButton *renameButton() const { return m_renameButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *doneButton() const { return m_doneButton; }
    QPushButton *undoButton() const { return m_undoButton; }
    ResultLine *resultLine() const { return m_result; }
    // How far the renaming or undo under way is; hidden otherwise.
    QLabel *workLabel() const { return m_workLabel; }

protected:
    // The first time it shows, the focus goes to the first file's new name.
    void showEvent(QShowEvent *event) override;

private:
    // The rows, oldest file first, every one included.
    void makeRowsModel();
    // The list of rows; a click or Return in a name edits or renames.
    QTableView *makeRowsView();
    // The "From Contents" description follows the local model as it comes and goes.
    void followModelState();
    // The title row over the options of the chosen mode.
    QWidget *makeHeader();
    // The icon, the title and the mode's description, and the mode picker.
    QLayout *makeTitleRow(QWidget *header);
    // One checkable button per mode, the current one checked.
    QLayout *makeModePicker(QWidget *header);
    // The options of each mode, in the order of Mode: the progress while
    // names are read from the contents; the pattern with its example; find
    // and replace.
    QWidget *makeContentsOptions();
    QWidget *makePatternOptions();
    QWidget *makeReplaceOptions();
    // The result line, the work under way and the sheet's buttons.
    QWidget *makeFooter();
    void optionsEdited();
    // The plan takes the options as the controls show them, with `mode`.
    void computeNames(Mode mode);
    void updateControls();
    // (Re)starts the suggestions of "From Contents" for the files without
    // one; in another mode, stops them before the next file.
    void startPreviewTask();
    void suggestionMade(const QString &path, const QString &name);
    void renamesApplied(int renamed, int failed);
    void renamedBack(const UndoResult &result);
    void renderWork();
    RenamePlan::OptionsKey optionsKey(Mode mode) const;
    const RenamePlan &plan() const;

    QList<FileItem> m_items;
    LibraryStore &m_store;
    Renamer &m_renamer;
    Naming m_naming;
    bool m_renamed = false;
    bool m_busy = false;
    bool m_undoing = false;
    // Whether the rows' placeholders last read "Reading…".
    bool m_placeholdersReading = false;
    bool m_focusPlaced = false;

    RenameRowsModel *m_model = nullptr;
    RenamePreviewTask *m_previewTask = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QList<QAbstractButton *> m_modeButtons;
    QStackedWidget *m_options = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLineEdit *m_baseName = nullptr;
    QSpinBox *m_startAt = nullptr;
    QComboBox *m_digits = nullptr;
    QCheckBox *m_addDate = nullptr;
    QLabel *m_example = nullptr;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QCheckBox *m_matchCase = nullptr;
    ResultLine *m_result = nullptr;
    QLabel *m_workLabel = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_renameButton = nullptr;
    QPushButton *m_doneButton = nullptr;
};
