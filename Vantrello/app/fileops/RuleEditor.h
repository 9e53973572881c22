#pragma once

#include "Vantrello/fileops/SortRule.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The "Sorting Rule" sheet: edits a working copy of one rule and hands it to
// `onSave` on "Save Rule"; Cancel (or any other way of closing) stores
// nothing. Save is possible only for a rule with a condition, a name that
// is not blank and a destination that is a full path ("/…", "~" or "~/…"):
// a warning says what is missing. Main thread.
class RuleEditor : public QDialog
{
    Q_OBJECT

public:
    RuleEditor(const SortRule &rule, std::function<void(const SortRule &)> onSave, QWidget *parent = nullptr);

    const SortRule &rule() const { return m_rule; }

    QLineEdit *nameField() const { return m_name; }
    QComboBox *kindPicker() const { return m_kind; }
    QLineEdit *extensionsField() const { return m_extensions; }
    QLineEdit *sourceField() const { return m_source; }
    QLineEdit *nameContainsField() const { return m_nameContains; }
    QLineEdit *folderField() const { return m_folder; }
    QLabel *titleLabel() const { return m_title; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Opens the folder chooser; a chosen folder becomes the destination.
    void chooseDestinationFolder();

private:
    // The sheet's parts, top to bottom (the name field and the condition
    // warning are made in place).
    QLayout *makeTitleRow();
    // Kind, extensions, source and name: the conditions a file must all meet.
    QWidget *makeConditions();
    // The folder with Choose…, and the note asking for a full path.
    QWidget *makeDestination();
    // Cancel and Save Rule.
    QLayout *makeButtons();
    void ruleEdited();

    SortRule m_rule;
    std::function<void(const SortRule &)> m_onSave;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_extensions = nullptr;
    QLineEdit *m_source = nullptr;
    QLineEdit *m_nameContains = nullptr;
    QLineEdit *m_folder = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_warning = nullptr;
    QWidget *m_destinationWarning = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
