#include "Vantrello/app/desktop/SettingsGeneralTab.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Shortcuts.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kReminderEnabled = QStringLiteral("reminderEnabled");
const QString kReminderWeekday = QStringLiteral("reminderWeekday");
const QString kReminderHour = QStringLiteral("reminderHour");
const QString kShelfEdgeDrag = QStringLiteral("shelfEdgeDrag");
constexpr int kFirstHour = 6;
constexpr int kLastHour = 22;

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    setTextTone(label, TextTone::secondary);
    return label;
}

// The weekday names in the calendar's order, Sunday first (weekday 1).
QStringList weekdayNames()
{
    const QLocale locale;
    QStringList names{locale.standaloneDayName(7)};
    for (int day = 1; day <= 6; ++day)
        names.append(locale.standaloneDayName(day));
    return names;
}

} // namespace

SettingsGeneralTab::SettingsGeneralTab(LibraryStore &store, AppState &app, Defaults &defaults,
                                       SettingsWindow::Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_model(hooks.localModel ? *hooks.localModel : LocalModel::shared())
    , m_app(app)
    , m_defaults(defaults)
    , m_hooks(std::move(hooks))
{
    auto *content = new QWidget;
    auto *form = new QFormLayout(content);
    m_form = form;
    // The same 20-point inset as the other tabs.
    form->setContentsMargins(20, 20, 20, 20);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Look"), lookPicker());
    form->addRow(QStringLiteral("Thumbnail size"), tileSizeSlider());
    addTextReadingRows(form);
    addModelRows(form);
    addLoginAndReminderRows(form);
    addShelfAndShortcutRows(form);
    form->addRow(maintenanceButtons());

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes through its controls, scrolling each into view
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    showReminder();
}

// The tiles' size, kept in step with the state.
QWidget *SettingsGeneralTab::tileSizeSlider()
{
    m_tileSize = new QSlider(Qt::Horizontal);
    m_tileSize->setRange(90, 260);
    m_tileSize->setValue(static_cast<int>(std::lround(m_app.tileSize())));
    connect(m_tileSize, &QSlider::valueChanged, this, [this](int value) { m_app.setTileSize(value); });
    connect(&m_app, &AppState::tileSizeChanged, m_tileSize, [this] {
        const QSignalBlocker quiet(m_tileSize);
        m_tileSize->setValue(static_cast<int>(std::lround(m_app.tileSize())));
    });
    return m_tileSize;
}

// Reading text in images and PDFs, kept in step with the text index, and
// where it is done.
void SettingsGeneralTab::addTextReadingRows(QFormLayout *form)
{
    m_readText = new QCheckBox(QStringLiteral("Read text in images and PDFs (on this computer)"));
    m_readText->setChecked(m_store.textIndex().enabled());
    connect(m_readText, &QCheckBox::toggled, this, [this](bool on) { m_store.textIndex().setEnabled(on); });
    connect(&m_store.textIndex(), &TextIndex::enabledChanged, m_readText, [this] {
        const QSignalBlocker quiet(m_readText);
        m_readText->setChecked(m_store.textIndex().enabled());
    });
    form->addRow(m_readText);
    form->addRow(caption(QStringLiteral("Text is recognised by tesseract on this computer. Nothing leaves it.")));
}

// The local model in use, followed as it changes, and where it is looked for.
void SettingsGeneralTab::addModelRows(QFormLayout *form)
{
    m_modelLine = new QLabel;
    m_modelLine->setObjectName(QStringLiteral("modelLine"));
    m_modelLine->setTextFormat(Qt::PlainText);
    m_modelLine->setWordWrap(true);
    // A row of its own: a wrapped text beside a row title is not given the
    // height of its lines.
    form->addRow(m_modelLine);
    form->addRow(caption(QStringLiteral(
        "Vantrello looks for Ollama (port 11434), then llama-server (port 8080) on this computer, and uses the first "
        "that has a model to answer with. Vantrello's README says how to choose another server or model.")));
    connect(&m_model, &LocalModel::stateChanged, this, &SettingsGeneralTab::showModel);
    m_model.follow(m_modelLine);
    showModel();
}

// "Open at login", then the weekly reminder with its day and hour.
void SettingsGeneralTab::addLoginAndReminderRows(QFormLayout *form)
{
    m_launchAtLogin = new QCheckBox(QStringLiteral("Open at login"));
    m_launchAtLogin->setChecked(m_hooks.loginItemEnabled());
    connect(m_launchAtLogin, &QCheckBox::toggled, this, &SettingsGeneralTab::setLaunchAtLogin);
    form->addRow(m_launchAtLogin);

    m_reminder = new QCheckBox(QStringLiteral("Weekly clean-up reminder"));
    m_reminder->setChecked(m_defaults.boolValue(kReminderEnabled, false));
    connect(m_reminder, &QCheckBox::toggled, this, [this](bool on) {
        m_defaults.setValue(kReminderEnabled, on);
        showReminder();
        applyReminderSetting();
    });
    form->addRow(m_reminder);
    form->addRow(reminderPickers());
}

// The shelf's edge drag, and the two shortcuts as this desktop writes them.
void SettingsGeneralTab::addShelfAndShortcutRows(QFormLayout *form)
{
    m_shelfEdgeDrag = new QCheckBox(QStringLiteral("Show the Shelf when I drag files to the right edge of the screen"));
    m_shelfEdgeDrag->setChecked(m_defaults.boolValue(kShelfEdgeDrag, true));
    connect(m_shelfEdgeDrag, &QCheckBox::toggled, this, [this](bool on) { m_defaults.setValue(kShelfEdgeDrag, on); });
    form->addRow(m_shelfEdgeDrag);

    form->addRow(QStringLiteral("Quick Search"), new QLabel(QStringLiteral("%1 from any app").arg(keyText(quickSearchKey))));
    form->addRow(QStringLiteral("Shelf"), new QLabel(QStringLiteral("%1 in Vantrello, or the tray icon").arg(keyText(shelfKey))));
}

// "Rescan Now" and "Re-read All Text".
QLayout *SettingsGeneralTab::maintenanceButtons()
{
    auto *rescan = new QPushButton(QStringLiteral("Rescan Now"));
    connect(rescan, &QPushButton::clicked, this, [this] {
        QTimer::singleShot(0, &m_store, [store = &m_store] { store->refresh(); });
    });
    auto *reread = new QPushButton(QStringLiteral("Re-read All Text"));
    connect(reread, &QPushButton::clicked, this, [this] { m_store.textIndex().clearCache(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(rescan);
    buttons->addWidget(reread);
    buttons->addStretch();
    return buttons;
}

void SettingsGeneralTab::showModel()
{
    m_modelLine->setText(QStringLiteral("Local model: ") + m_model.serverLine());
    relayOut();
}

// A form keeps the heights it gave its wrapped rows for a width until it is
// told they changed: without this a paragraph kept its old number of lines
// and was cut off when the warning or a longer model line came.
void SettingsGeneralTab::relayOut()
{
    QTimer::singleShot(0, m_form, [form = m_form] { form->invalidate(); });
}

QWidget *SettingsGeneralTab::lookPicker()
{
    auto *picker = new QWidget;
    auto *row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *group = new QButtonGroup(picker);
    m_playful = new QPushButton(QStringLiteral("Playful"));
    m_minimal = new QPushButton(QStringLiteral("Minimal"));
    for (QPushButton *button : {m_playful, m_minimal}) {
        button->setCheckable(true);
        group->addButton(button);
        row->addWidget(button);
        // A chosen look's button looks the same with the focus or without.
        FocusRing::attach(button);
    }
    row->addStretch();
    showLook();
    connect(m_playful, &QPushButton::clicked, this, [this] { m_app.setLook(Look::playful); });
    connect(m_minimal, &QPushButton::clicked, this, [this] { m_app.setLook(Look::minimal); });
    connect(&m_app, &AppState::lookChanged, this, &SettingsGeneralTab::showLook);
    return picker;
}

void SettingsGeneralTab::showLook()
{
    (m_app.look() == Look::playful ? m_playful : m_minimal)->setChecked(true);
}

QWidget *SettingsGeneralTab::reminderPickers()
{
    m_reminderPickers = new QWidget;
    auto *column = new QVBoxLayout(m_reminderPickers);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_weekday = new QComboBox;
    const QStringList names = weekdayNames();
    for (int day = 1; day <= 7; ++day)
        m_weekday->addItem(names[day - 1], day);
    m_hour = new QComboBox;
    for (int hour = kFirstHour; hour <= kLastHour; ++hour)
        m_hour->addItem(QString::asprintf("%02d:00", hour), hour);
    // A stored value the pickers do not offer selects nothing.
    m_weekday->setCurrentIndex(m_weekday->findData(static_cast<int>(m_defaults.integerValue(kReminderWeekday, 1))));
    m_hour->setCurrentIndex(m_hour->findData(static_cast<int>(m_defaults.integerValue(kReminderHour, 10))));
    connect(m_weekday, &QComboBox::activated, this, [this] {
        m_defaults.setValue(kReminderWeekday, m_weekday->currentData().toInt());
        applyReminderSetting();
    });
    connect(m_hour, &QComboBox::activated, this, [this] {
        m_defaults.setValue(kReminderHour, m_hour->currentData().toInt());
        applyReminderSetting();
    });
    row->addWidget(new QLabel(QStringLiteral("Every")));
    row->addWidget(m_weekday);
    row->addWidget(new QLabel(QStringLiteral("at")));
    row->addWidget(m_hour);
    row->addStretch();
    column->addLayout(row);
    m_blockedWarning = caption(
        QStringLiteral("Notifications are off for Vantrello. Turn them on in your desktop's notification settings."));
    m_blockedWarning->setObjectName(QStringLiteral("notificationsBlocked"));
    setTextTone(m_blockedWarning, TextTone::warning);
    m_blockedWarning->hide();
    column->addWidget(m_blockedWarning);
    return m_reminderPickers;
}

void SettingsGeneralTab::showReminder()
{
    m_reminderPickers->setVisible(m_reminder->isChecked());
}

void SettingsGeneralTab::applyReminderSetting()
{
    // Each answer reads the settings as they are when it arrives; the last
    // one to arrive decides the warning.
    SettingsWindow::applyReminderChoice(m_defaults, m_hooks, this,
                                        [this](bool blocked) {
                                            m_blockedWarning->setVisible(blocked);
                                            relayOut();
                                        });
}

void SettingsGeneralTab::setLaunchAtLogin(bool enabled)
{
    const std::optional<QString> error = m_hooks.setLoginItem(enabled);
    if (!error)
        return;
    m_store.setLastError(QStringLiteral("Couldn't change the login item: ") + *error);
    // The switch tells the truth: what the entry is now, not what was asked.
    const QSignalBlocker quiet(m_launchAtLogin);
    m_launchAtLogin->setChecked(m_hooks.loginItemEnabled());
}
