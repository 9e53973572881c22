#pragma once

#include "Vantrello/app/desktop/SettingsWindow.h"

#include <QWidget>

class LocalModel;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLayout;
class QPushButton;
class QSlider;

// GeneralSettings: look, thumbnail size, text reading, the local model in
// use (followed as it changes), login item, the
// weekly reminder and its day and hour, the shelf's edge drag, the two
// shortcuts, and the rescan and re-read buttons. Main thread only.
class SettingsGeneralTab : public QWidget
{
    Q_OBJECT

public:
    SettingsGeneralTab(LibraryStore &store, AppState &app, Defaults &defaults, SettingsWindow::Hooks hooks,
                       QWidget *parent = nullptr);

    // After a change of the reminder's settings: schedules it when
    // notifications can be shown, else shows the warning; when it is off,
    // removes the pending one and hides the warning.
    void applyReminderSetting();

private:
    QWidget *lookPicker();
    QWidget *tileSizeSlider();
    void addTextReadingRows(QFormLayout *form);
    void addModelRows(QFormLayout *form);
    void addLoginAndReminderRows(QFormLayout *form);
    QWidget *reminderPickers();
    void addShelfAndShortcutRows(QFormLayout *form);
    QLayout *maintenanceButtons();
    void setLaunchAtLogin(bool enabled);
    void showLook();
    void showReminder();
    void showModel();
    void relayOut();

    LibraryStore &m_store;
    LocalModel &m_model;
    AppState &m_app;
    Defaults &m_defaults;
    SettingsWindow::Hooks m_hooks;
    QPushButton *m_playful = nullptr;
    QPushButton *m_minimal = nullptr;
    QSlider *m_tileSize = nullptr;
    QCheckBox *m_readText = nullptr;
    QLabel *m_modelLine = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
    QCheckBox *m_reminder = nullptr;
    QWidget *m_reminderPickers = nullptr;
    QComboBox *m_weekday = nullptr;
    QComboBox *m_hour = nullptr;
    QLabel *m_blockedWarning = nullptr;
    QCheckBox *m_shelfEdgeDrag = nullptr;
    QFormLayout *m_form = nullptr;
};
