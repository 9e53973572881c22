#pragma once

#include "Vantrello/app/desktop/SettingsWindow.h"

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class LocalModel;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QCheckBox;
class StepDot;

// OnboardingView: the first-run sheet, 620 × 520 (resizable, and smaller on
// a small screen), in three steps, each shown with the keyboard in its first
// control: welcome, the folders the library reads (the current roots, then
// the default folders that are not roots), and the extras (model status,
// login item, weekly reminder). It cannot be dismissed: it ends only
// through "Start Using Vantrello", which writes the chosen roots (only when
// they changed), changes the login item (only when the wish differs from
// its state; a failure is ignored), applies the reminder choice, calls
// `onFinish` and closes. Main thread only.
class OnboardingSheet : public QDialog
{
    Q_OBJECT

public:
    // The extras page shows `model`'s state as it changes. `store`,
    // `defaults` and `model` must outlive the sheet.
    OnboardingSheet(LibraryStore &store, Defaults &defaults, SettingsWindow::Hooks hooks, LocalModel &model,
                    std::function<void()> onFinish, QWidget *parent = nullptr);

    // While "onboarded" is not true, shows the sheet over `window` (modal to
    // it); finishing sets "onboarded" to true.
    static void presentIfNeeded(QWidget *window, LibraryStore &store, Defaults &defaults);

    // The model status line of the extras page, from the state's sentence
    // (LocalModel::availabilityMessage(): "Checking…" until it is known).
    static QString modelStatus(const std::optional<QString> &availabilityMessage);
    QLabel *modelStatusLabel() const { return m_modelStatus; }

    int step() const { return m_step; }
    const QStringList &candidates() const { return m_candidates; }
    const QSet<QString> &chosen() const { return m_chosen; }
    QListWidget *folderList() const { return m_folders; }
    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *backButton() const { return m_back; }

    void loadCandidates();
    void addAnotherFolder();
    void finish();

    // Escape and the window's close box do nothing.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *welcomePage();
    QWidget *foldersPage();
    QWidget *extrasPage();
    QWidget *bottomBar();
    void setStep(int step);
    void showFolders();
    void showStep();
    void showModelStatus();

    LibraryStore &m_store;
    Defaults &m_defaults;
    SettingsWindow::Hooks m_hooks;
    LocalModel &m_model;
    std::function<void()> m_onFinish;
    int m_step = 0;
    QStringList m_candidates;
    QSet<QString> m_chosen;
    bool m_launchAtLogin = false;
    QStackedWidget *m_pages = nullptr;
    QListWidget *m_folders = nullptr;
    QLabel *m_modelStatus = nullptr;
    QCheckBox *m_loginSwitch = nullptr;
    QCheckBox *m_reminderSwitch = nullptr;
    QList<StepDot *> m_dots;
    QPushButton *m_back = nullptr;
    QPushButton *m_primary = nullptr;
    bool m_finishing = false;
};
