/*
 * Leads a new user through three steps, a welcome, the choice of folders and a few extras, in a
 * modal sheet that closes only through its last button. The step number picks the page, the dots
 * and the buttons' state, and showStep() brings all of them in line after each change. Ticks in
 * the folder list go into a set of chosen paths, which is compared with the store's roots and
 * handed over only at the end. The login choice waits for that moment too, while the reminder
 * choice is stored as soon as it is switched.
 */
#include "Vantrello/app/desktop/OnboardingSheet.h"

#include "Vantrello/app/shell/AppIcon.h"
#include "Vantrello/app/shell/CheckBoxOutline.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/ScreenFit.h"
#include "Vantrello/app/shell/Shortcuts.h"
#include "Vantrello/app/shell/TabChain.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/library/DefaultRoots.h"
#include "Vantrello/platform/Defaults.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/store/LibraryStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kReminderEnabled = QStringLiteral("reminderEnabled");
// Steps count from 0, so 2 means three pages and three dots. A further step needs its page added
// in the constructor and the primary button's handler changed, which compares with 1.
constexpr int kLastStep = 2;

// The scale multiplies the label's own font size, so the text follows the user's font setting: at
// 10 points, 1.6 gives 16. The label has no parent until a layout takes it in.
QLabel *textLabel(const QString &text, double scale = 1.0, bool bold = false, bool secondary = false)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    if (secondary)
        setTextTone(label, TextTone::secondary);
    return label;
}

// Takes a ready label instead of a string, so that a caller can keep the pointer and change the
// text later, as extrasPage() does with the model's line. The row's layout takes the label over.
QWidget *featureRow(const QString &symbol, const QString &title, QLabel *text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto *icon = new QLabel;
    icon->setPixmap(symbolIcon(symbol).pixmap(24, 24));
    // Wider than the 24 pixel symbol, so that the texts of all rows start at the same distance
    // from the left edge.
    icon->setFixedWidth(32);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(title, 1.0, true));
    text->setWordWrap(true);
    setTextTone(text, TextTone::secondary);
    texts->addWidget(text);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    return row;
}

QWidget *featureRow(const QString &symbol, const QString &title, const QString &text)
{
    return featureRow(symbol, title, new QLabel(text));
}

// A step's page. A page whose content ends in a stretch and is `centred`
// gets one before it too: the room the sheet has beyond the content is
// shared above and below, instead of standing as an empty band at the foot.
QWidget *page(QVBoxLayout *&column, int spacing, bool centred)
{
    auto *widget = new QWidget;
    column = new QVBoxLayout(widget);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(spacing);
    // Only the upper stretch is added here. The caller has to end its column with addStretch()
    // itself, or the content is pushed to the foot.
    if (centred)
        column->addStretch();
    return widget;
}

} // namespace

// A step's dot, its colours taken from the palette when painted, so that a
// switch between light and dark recolours it: the accent colour for the
// step shown, the text colour at 30 % for the others.
class StepDot : public QWidget
{
public:
    explicit StepDot(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(7, 7); }

    void setCurrent(bool current)
    {
        // showStep() calls this for every dot, also after a mere tick in the folder list; the
        // early return spares the dots that stay as they are a repaint.
        if (current == m_current)
            return;
        m_current = current;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor color = palette().color(m_current ? QPalette::Highlight : QPalette::WindowText);
        if (!m_current)
            color.setAlphaF(0.3f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_current = false;
};

// The hooks are moved into the member first, so the login state is read through `m_hooks`, not
// through the emptied parameter. It has to be known before extrasPage() sets its switch from it.
// The store, the defaults and the model are kept as references and must outlive the sheet.
OnboardingSheet::OnboardingSheet(LibraryStore &store, Defaults &defaults, SettingsWindow::Hooks hooks,
                                 LocalModel &model, std::function<void()> onFinish, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_hooks(std::move(hooks))
    , m_model(model)
    , m_onFinish(std::move(onFinish))
    , m_launchAtLogin(m_hooks.loginItemEnabled())
    , m_pages(new QStackedWidget)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Welcome to Vantrello"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // The order of these calls is the order of the steps, since showStep() uses the step number as
    // the page index.
    m_pages->addWidget(welcomePage());
    m_pages->addWidget(foldersPage());
    m_pages->addWidget(extrasPage());
    auto *divider = dividerLine(nullptr);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_pages, 1);
    column->addWidget(divider);
    column->addWidget(bottomBar());
    // Made the default once it is in the sheet, so that the sheet gives it
    // back its default role whenever the focus leaves another button.
    m_primary->setDefault(true);
    // Its size gives way to a small screen, and the user may resize it to
    // see more of the folder list.
    fitToScreen(this, QSize(620, 520));
    setSizeGripEnabled(true);
    // Needs the pages, the dots and both buttons, so it can run only after bottomBar() has made
    // them.
    showStep();
    // The model's line says what the model is now: a server started or
    // stopped while the sheet is open changes it.
    connect(&m_model, &LocalModel::stateChanged, this, &OnboardingSheet::showModelStatus);
    m_model.follow(m_modelStatus);
    showModelStatus();
}

// Shows the sheet until it has been finished once. The flag is set by the callback that finish()
// runs, not when the sheet opens, so a program ended halfway through shows the sheet again at the
// next call. The callback holds `defaults` by reference and the key by value, because this
// function returns while the sheet is still open.
void OnboardingSheet::presentIfNeeded(QWidget *window, LibraryStore &store, Defaults &defaults)
{
    const QString key = QStringLiteral("onboarded");
    if (defaults.boolValue(key, false))
        return;
    auto *sheet = new OnboardingSheet(store, defaults, SettingsWindow::programHooks(), LocalModel::shared(),
                                      [&defaults, key] { defaults.setValue(key, true); }, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
}

// Three cases: no value means the model can be used, an empty message gets a general sentence, and
// any other message is shown word for word.
QString OnboardingSheet::modelStatus(const std::optional<QString> &availabilityMessage)
{
    if (!availabilityMessage)
        return QStringLiteral("Turned on — Ask Vantrello and smart renaming will write answers and names for you.");
    if (availabilityMessage->isEmpty())
        return QStringLiteral("Not available on this computer.");
    return *availabilityMessage;
}

void OnboardingSheet::showModelStatus()
{
    m_modelStatus->setText(modelStatus(m_model.availabilityMessage()));
}

QWidget *OnboardingSheet::welcomePage()
{
    QVBoxLayout *column = nullptr;
    QWidget *widget = page(column, 18, true);
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    auto *icon = new QLabel;
    icon->setPixmap(appIcon().pixmap(72, 72));
    icon->setFixedSize(72, 72);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(textLabel(QStringLiteral("Welcome to Vantrello"), 2.0, true));
    titles->addWidget(textLabel(QStringLiteral("A friendlier home for your files."), 1.3, false, true));
    header->addWidget(icon);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addWidget(featureRow(QStringLiteral("square.stack.3d.up"), QStringLiteral("Everything on shelves"),
                                 QStringLiteral("Images, videos, documents, apps and more, sorted by type with big "
                                                "previews.")));
    column->addWidget(featureRow(QStringLiteral("text.magnifyingglass"), QStringLiteral("Search the way you talk"),
                                 QStringLiteral("“pdfs from last week over 5 MB”, “beach photos”, or the text "
                                                "inside a screenshot.")));
    column->addWidget(featureRow(QStringLiteral("sparkles"), QStringLiteral("Ask your files"),
                                 QStringLiteral("“When does my passport expire?” Answers come from your own "
                                                "files.")));
    column->addWidget(featureRow(QStringLiteral("trash.slash"), QStringLiteral("Tidy up safely"),
                                 QStringLiteral("Duplicates, old installers and forgotten downloads. Vantrello only "
                                                "ever moves files to the Trash.")));
    auto *privacy = new QHBoxLayout;
    auto *lock = new QLabel;
    lock->setPixmap(symbolIcon(QStringLiteral("lock.shield")).pixmap(16, 16));
    privacy->addWidget(lock);
    privacy->addWidget(
        textLabel(QStringLiteral("Everything happens on this computer. No account, no uploads."), 0.95, false, true), 1);
    column->addLayout(privacy);
    column->addStretch();
    return widget;
}

QWidget *OnboardingSheet::foldersPage()
{
    QVBoxLayout *column = nullptr;
    QWidget *widget = page(column, 14, false);
    column->addWidget(textLabel(QStringLiteral("Choose what Vantrello shows"), 1.6, true));
    column->addWidget(textLabel(QStringLiteral("Vantrello reads these folders to build your shelves, with your "
                                               "own permissions: a folder your account can't read is shown with a "
                                               "note instead."),
                                1.0, false, true));
    // Stays empty here; loadCandidates() fills it when the sheet is shown.
    m_folders = new QListWidget;
    m_folders->setAlternatingRowColors(false);
    m_folders->setSelectionMode(QAbstractItemView::NoSelection);
    m_folders->setIconSize(QSize(20, 20));
    m_folders->setItemDelegate(new CheckBoxOutlineDelegate(m_folders));
    // Runs when the user ticks or unticks a folder. The full path comes from the item's data,
    // because the visible text is shortened. showStep() then turns Continue off when the last tick
    // goes and on again with the first.
    connect(m_folders, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const QString path = item->data(Qt::UserRole).toString();
        if (item->checkState() == Qt::Checked)
            m_chosen.insert(path);
        else
            m_chosen.remove(path);
        showStep();
    });
    // The list takes all the spare height, which is why this page is built without the centring
    // stretches.
    column->addWidget(m_folders, 1);
    auto *add = new QPushButton(QStringLiteral("Add Another Folder…"));
    // Return belongs to Continue, also while this button has the focus: a
    // folder chooser opening on Return would take the user off the step.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &OnboardingSheet::addAnotherFolder);
    column->addWidget(add, 0, Qt::AlignLeft);
    return widget;
}

QWidget *OnboardingSheet::extrasPage()
{
    QVBoxLayout *column = nullptr;
    QWidget *widget = page(column, 18, true);
    column->addWidget(textLabel(QStringLiteral("A few handy extras"), 1.6, true));
    column->addWidget(featureRow(QStringLiteral("command"), QStringLiteral("Quick Search from anywhere"),
                                 QStringLiteral("Press %1 in any app to find a file and drag it straight where "
                                                "you need it.")
                                     .arg(keyText(quickSearchKey))));
    column->addWidget(featureRow(QStringLiteral("menubar.arrow.up.rectangle"),
                                 QStringLiteral("Latest downloads in the tray"),
                                 QStringLiteral("Click the Vantrello icon in your panel's system tray to grab your "
                                                "newest downloads.")));
    m_modelStatus = new QLabel;
    // Plain text, so that a message from the model containing characters such as "<" appears as
    // written instead of being read as markup.
    m_modelStatus->setTextFormat(Qt::PlainText);
    column->addWidget(featureRow(QStringLiteral("apple.intelligence"), QStringLiteral("The local model"),
                                 m_modelStatus));
    auto *divider = dividerLine(nullptr);
    column->addWidget(divider);
    m_loginSwitch = new QCheckBox(QStringLiteral("Open Vantrello when I log in"));
    m_loginSwitch->setChecked(m_launchAtLogin);
    // Only remembers the choice; finish() passes it to the system, and only if it differs from the
    // state found then.
    connect(m_loginSwitch, &QCheckBox::toggled, this, [this](bool on) { m_launchAtLogin = on; });
    column->addWidget(m_loginSwitch);
    m_reminderSwitch = new QCheckBox(QStringLiteral("Remind me to tidy up once a week"));
    m_reminderSwitch->setChecked(m_defaults.boolValue(kReminderEnabled, false));
    // Stored at once, unlike the login choice. finish() later has the stored choice applied.
    connect(m_reminderSwitch, &QCheckBox::toggled, this,
            [this](bool on) { m_defaults.setValue(kReminderEnabled, on); });
    column->addWidget(m_reminderSwitch);
    column->addStretch();
    return widget;
}

QWidget *OnboardingSheet::bottomBar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(6);
    for (int i = 0; i <= kLastStep; ++i) {
        auto *dot = new StepDot;
        m_dots.append(dot);
        row->addWidget(dot);
    }
    row->addStretch();
    m_back = new QPushButton(QStringLiteral("Back"));
    m_back->setAutoDefault(false);
    addButtonShortcuts(m_back, backKeys());
    connect(m_back, &QPushButton::clicked, this, [this] { setStep(m_step - 1); });
    m_primary = new QPushButton;
    // Together with setDefault() in the constructor this lets Return press the button from
    // elsewhere in the sheet, while Back and the folder button opt out with setAutoDefault(false).
    m_primary->setAutoDefault(true);
    connect(m_primary, &QPushButton::clicked, this, [this] {
        // Steps 0 and 1 move on by one; step 2 is the last and finishes.
        if (m_step > 1)
            finish();
        else
            setStep(m_step + 1);
    });
    row->addWidget(m_back);
    row->addWidget(m_primary);
    // The default button looks the same with the focus or without.
    FocusRing::attach(m_primary);
    return bar;
}

void OnboardingSheet::showEvent(QShowEvent *event)
{
    // Done before the base class handles the event, so the folder list is filled and Continue has
    // its right state before the sheet appears.
    loadCandidates();
    QDialog::showEvent(event);
}

// Lists the store's roots first, in their order, then the default folders not among them. Only the
// roots are ticked: with roots A and B and defaults B and C, the list is A, B, C with C unticked.
// finish() relies on this order.
void OnboardingSheet::loadCandidates()
{
    m_candidates = m_store.roots();
    for (const QString &folder : defaultRoots()) {
        if (!m_candidates.contains(folder))
            m_candidates.append(folder);
    }
    const QStringList roots = m_store.roots();
    m_chosen = QSet<QString>(roots.cbegin(), roots.cend());
    showFolders();
}

void OnboardingSheet::showFolders()
{
    // Without this, setting an item's path below would already emit itemChanged while the item is
    // still unticked. The handler would take the path out of `m_chosen`, and the folder would end
    // up unticked.
    const QSignalBlocker quiet(m_folders);
    m_folders->clear();
    for (const QString &folder : std::as_const(m_candidates)) {
        auto *item = new QListWidgetItem(symbolIcon(QStringLiteral("folder")), abbreviateHome(folder), m_folders);
        item->setData(Qt::UserRole, folder);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_chosen.contains(folder) ? Qt::Checked : Qt::Unchecked);
    }
    // The blocked signals did not update Continue, so it is done once here for the whole list.
    showStep();
}

void OnboardingSheet::addAnotherFolder()
{
    const QStringList picked = m_hooks.chooseFolders(this);
    for (const QString &path : picked) {
        // Cleaned so that one folder written in two ways, such as "/data/files/" and
        // "/data/files", is found in the list and not added twice.
        const QString folder = QDir::cleanPath(path);
        if (m_candidates.contains(folder))
            continue; // already listed: its tick stays as it is
        m_candidates.append(folder);
        // A folder the user has just picked starts out ticked.
        m_chosen.insert(folder);
    }
    // Nothing picked leaves the list as it is, without a rebuild that would lose its scroll
    // position.
    if (!picked.isEmpty())
        showFolders();
}

void OnboardingSheet::setStep(int step)
{
    // Keeps the step within 0 to 2, so it is a valid page index whatever the caller passes.
    m_step = std::clamp(step, 0, kLastStep);
    showStep();
    // A new step takes the keyboard to its first control, as the sheet does
    // when it opens; a step without one leaves it on the buttons.
    QWidget *first = firstTabStopIn(m_pages->currentWidget());
    (first ? first : m_primary)->setFocus(Qt::TabFocusReason);
}

// Derives everything that depends on the step or the ticks from `m_step` and `m_chosen` and
// changes neither, so it can be called any number of times.
void OnboardingSheet::showStep()
{
    m_pages->setCurrentIndex(m_step);
    for (int i = 0; i < m_dots.size(); ++i)
        m_dots[i]->setCurrent(i == m_step);
    m_back->setVisible(m_step >= 1);
    m_primary->setText(m_step == kLastStep ? QStringLiteral("Start Using Vantrello") : QStringLiteral("Continue"));
    // Continue is off only on the folder step with nothing ticked; the other steps don't depend on
    // the ticks.
    m_primary->setEnabled(!(m_step == 1 && m_chosen.isEmpty()));
}

void OnboardingSheet::finish()
{
    // A second click while the sheet is still closing must not apply the choices again.
    if (m_finishing)
        return;
    m_finishing = true;
    QStringList roots;
    // Walks the list and not the set, because a QSet has no fixed order. Roots A and B left ticked
    // give A, B again, equal to the store's list, so setRoots() is not called; ticking C as well
    // gives A, B, C, which is stored.
    for (const QString &folder : std::as_const(m_candidates)) {
        if (m_chosen.contains(folder))
            roots.append(folder);
    }
    if (roots != m_store.roots())
        m_store.setRoots(roots);
    if (m_launchAtLogin != m_hooks.loginItemEnabled())
        m_hooks.setLoginItem(m_launchAtLogin); // a failure is not reported here
    // After the sheet has closed, on the application's own turn; nothing
    // waits for it, and its outcome is not shown.
    Defaults *defaults = &m_defaults;
    // Copies, and `qApp` as the timer's context, because the sheet may already be deleted when
    // this runs; nothing in the lambda may reach back to `this`.
    SettingsWindow::Hooks hooks = m_hooks;
    QTimer::singleShot(0, qApp, [defaults, hooks] {
        SettingsWindow::applyReminderChoice(*defaults, hooks, qApp, [](bool) {});
    });
    // Comes before accept(), while the sheet is still open; for a sheet from presentIfNeeded()
    // this records that it need not be shown again.
    if (m_onFinish)
        m_onFinish();
    accept();
}

// Empty on purpose: QDialog calls this for Escape and for a request to close the window, and its
// own version would close the sheet with no choice applied. finish() gets past it by calling
// accept().
void OnboardingSheet::reject()
{
}
