#pragma once

#include <QWidget>

class Defaults;
class QCheckBox;
class QLabel;
class QPushButton;
class UpdateChecker;

// UpdateSettings: the running version, the automatic-check switch, "Check
// Now" with the time of the last successful check, the release available
// and what the check sends. Follows the checker's state. Main thread only.
class SettingsUpdatesTab : public QWidget
{
    Q_OBJECT

public:
    // `updates` and `defaults` must outlive the tab.
    SettingsUpdatesTab(UpdateChecker &updates, Defaults &defaults, QWidget *parent = nullptr);

private:
    void showState();

    UpdateChecker &m_updates;
    QPushButton *m_checkNow = nullptr;
    QLabel *m_lastChecked = nullptr;
    QWidget *m_availableRow = nullptr;
    QLabel *m_availableText = nullptr;
};
