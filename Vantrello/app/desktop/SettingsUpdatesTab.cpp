/*
 * Shows the running version and the state of the update checker, and lets the user start a check
 * or open a download. The tab keeps no copy of that state: three signals of the checker all lead
 * to showState, which reads everything again and sets the widgets. Only the automatic-check switch
 * goes elsewhere, straight to the settings.
 */
#include "Vantrello/app/desktop/SettingsUpdatesTab.h"

#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/desktop/UpdateChecker.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
const QString kAutoCheck = QStringLiteral("autoCheckUpdates");
} // namespace

SettingsUpdatesTab::SettingsUpdatesTab(UpdateChecker &updates, Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_updates(updates)
{
    auto *form = new QFormLayout(this);
    // The same 20-point inset as the other tabs.
    form->setContentsMargins(20, 20, 20, 20);
    form->addRow(QStringLiteral("Version"),
                 new QLabel(QStringLiteral("%1 (%2)").arg(updates.version()).arg(updates.build())));

    auto *autoCheck = new QCheckBox(QStringLiteral("Check for updates automatically"));
    // On when nothing is stored yet. Set before the connection below, so showing the stored value
    // doesn't write it back.
    autoCheck->setChecked(defaults.boolValue(kAutoCheck, true));
    connect(autoCheck, &QCheckBox::toggled, this, [&defaults](bool on) { defaults.setValue(kAutoCheck, on); });
    form->addRow(autoCheck);

    m_checkNow = new QPushButton;
    connect(m_checkNow, &QPushButton::clicked, this, [this] {
        // The check starts from the event loop, after the click has been handled. It is tied to
        // the checker and captures only the checker, so it still runs if this tab is deleted in
        // between.
        QTimer::singleShot(0, &m_updates, [updates = &m_updates] { updates->check(true); });
    });
    m_lastChecked = new QLabel;
    setTextTone(m_lastChecked, TextTone::secondary);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(m_checkNow);
    checkRow->addStretch();
    checkRow->addWidget(m_lastChecked);
    form->addRow(checkRow);

    // One widget holds the icon, text and button, so showState can show or hide them together.
    m_availableRow = new QWidget;
    auto *availableLayout = new QHBoxLayout(m_availableRow);
    availableLayout->setContentsMargins(0, 0, 0, 0);
    auto *sparkles = new QLabel;
    sparkles->setPixmap(symbolIcon(QStringLiteral("sparkles")).pixmap(16, 16));
    m_availableText = new QLabel;
    // The version comes from the checker's release data, so any markup in it is shown as typed.
    m_availableText->setTextFormat(Qt::PlainText);
    auto *download = new QPushButton(QStringLiteral("Download"));
    connect(download, &QPushButton::clicked, this, [this] {
        // Tested again at the click, because dereferencing an empty value would be undefined.
        if (m_updates.available())
            m_updates.openDownload(*m_updates.available());
    });
    availableLayout->addWidget(sparkles);
    availableLayout->addWidget(m_availableText);
    availableLayout->addStretch();
    availableLayout->addWidget(download);
    form->addRow(m_availableRow);

    auto *privacy = new QLabel(QStringLiteral("Vantrello asks %1 for the latest version number. Nothing about you "
                                              "or your files is sent.")
                                   .arg(productWebsiteHost()));
    privacy->setWordWrap(true);
    setTextTone(privacy, TextTone::secondary);
    form->addRow(privacy);

    connect(&updates, &UpdateChecker::checkingChanged, this, &SettingsUpdatesTab::showState);
    connect(&updates, &UpdateChecker::lastCheckedChanged, this, &SettingsUpdatesTab::showState);
    connect(&updates, &UpdateChecker::availableChanged, this, &SettingsUpdatesTab::showState);
    // Needed for the first display: until this runs the check button has no text and the available
    // row is not hidden.
    showState();
}

// Safe to repeat in any order of signals, since it depends only on the checker's present state.
void SettingsUpdatesTab::showState()
{
    m_checkNow->setText(m_updates.checking() ? QStringLiteral("Checking…") : QStringLiteral("Check Now"));
    // Disabled while a check runs, so a second click can't ask for another.
    m_checkNow->setEnabled(!m_updates.checking());
    const auto &lastChecked = m_updates.lastChecked();
    // Hidden until there is a time to show. The same pattern below hides the available row again
    // when the release goes away.
    m_lastChecked->setVisible(lastChecked.has_value());
    if (lastChecked)
        m_lastChecked->setText(QStringLiteral("Last checked ") + formatDetailDate(*lastChecked));
    const auto &available = m_updates.available();
    m_availableRow->setVisible(available.has_value());
    if (available)
        m_availableText->setText(QStringLiteral("Version %1 is available").arg(available->version));
}
