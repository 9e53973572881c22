/*
 * Drives the first-run sheet through its three steps (welcome, folders, extras) with simulated
 * clicks and keys, and checks what it stores, applies or leaves alone when it finishes. The
 * fixture gives the sheet hooks that only record, a model client that looks at a fake server, and
 * a callback counting the finishes. A test writes its settings first, then calls makeStore() and
 * sheet(), and moves on with primary(), which clicks the button of the sheet made last. Further
 * tests cover update alerts that wait for open sheets, the line about the model's state, and the
 * keyboard order and look of the steps.
 */
#include "Vantrello/app/desktop/OnboardingSheet.h"
#include "Vantrello/app/desktop/UpdateAlertPresenter.h"

#include "Vantrello/library/DefaultRoots.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/search/LocalModel.h"
#include "support/FakeModelServer.h"
#include "Vantrello/app/shell/TextTones.h"
#include "app/PaletteScreenshots.h"
#include "app/TabWalk.h"
#include "store/StoreFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

// The first-run sheet over a small library; the open dialog, the
// notification service, the reminder and the login item are recorders.
class OnboardingSheetTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_home.mkdir(QStringLiteral("Desktop"));
        m_home.mkdir(QStringLiteral("Pictures"));
        // Returns whatever the test has put in m_picked and counts the opening, so a test can also
        // prove that the chooser did not open.
        m_hooks.chooseFolders = [this](QWidget *) {
            ++m_chooserOpened;
            return m_picked;
        };
        // The answer comes on a later turn, as from a real service. With the context as the
        // timer's receiver it is dropped if that object is gone by then.
        m_hooks.askNotifications = [](QObject *context, std::function<void(bool)> answer) {
            QTimer::singleShot(0, context, [answer] { answer(true); });
        };
        m_hooks.scheduleReminder = [this] { ++m_scheduled; };
        m_hooks.loginItemEnabled = [this] { return m_loginItem; };
        // The new state is kept, so loginItemEnabled agrees with it afterwards; the empty optional
        // means there is no message to report.
        m_hooks.setLoginItem = [this](bool on) -> std::optional<QString> {
            m_loginChanges.append(on);
            m_loginItem = on;
            return std::nullopt;
        };
    }

    void TearDown() override
    {
        // The sheet goes first because it was built on the model, the store and the settings, and
        // the model follows. The base class clears up its own things last.
        m_sheet.reset();
        m_model.reset();
        // Finishing applies the reminder choice on a later turn, with this
        // test's settings: it runs before they go.
        QCoreApplication::sendPostedEvents();
        StoreFixture::TearDown();
    }

    // Needs makeStore() before it, as the sheet is given the store. The reference holds until the
    // next call or TearDown(), since both destroy the sheet.
    OnboardingSheet &sheet()
    {
        m_sheet = std::make_unique<OnboardingSheet>(*m_store, *m_defaults, m_hooks, *m_model, [this] { ++m_finished; });
        m_sheet->show();
        return *m_sheet;
    }

    // Turns the folder list into text, tick and name together, so one comparison covers order,
    // names and ticks: "[x] ~/Documents". Whatever is not fully checked reads as "[ ]".
    QStringList listed() const
    {
        QStringList rows;
        QListWidget *list = m_sheet->folderList();
        for (int i = 0; i < list->count(); ++i)
            rows.append((list->item(i)->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] "))
                        + list->item(i)->text());
        return rows;
    }

    void primary() { QTest::mouseClick(m_sheet->primaryButton(), Qt::LeftButton); }

    SettingsWindow::Hooks m_hooks;
    std::unique_ptr<OnboardingSheet> m_sheet;
    // The model's state, looking at this test's own server only.
    FakeModelServer m_server;
    // The initializer reads the server's address, so m_server has to stay declared above this
    // member: members are initialized in the order of their declaration.
    std::unique_ptr<LocalModel> m_model = [this] {
        auto model = std::make_unique<LocalModel>(QStringList{m_server.base()});
        model->setIntervals(5000, 1000, 50);
        return model;
    }();
    QStringList m_picked;
    bool m_loginItem = false;
    // Each change asked for, in order. An empty list proves the login item was not touched, which
    // m_loginItem alone could not show.
    QList<bool> m_loginChanges;
    // Finishing calls the hook once even when the reminder is off, so a count of 1 does not mean
    // that a reminder is set.
    int m_scheduled = 0;
    int m_chooserOpened = 0;
    int m_finished = 0;
};

TEST_F(OnboardingSheetTest, DefaultRootsAreListedAllTicked)
{
    // The settings are written before makeStore(), so the store starts out with these roots.
    m_defaults->setValue(QStringLiteral("roots"), QJsonArray::fromStringList(defaultRoots()));
    makeStore();
    OnboardingSheet &shown = sheet();
    EXPECT_EQ(shown.size(), QSize(620, 520));
    EXPECT_FALSE(shown.backButton()->isVisible());
    EXPECT_EQ(shown.primaryButton()->text(), QStringLiteral("Continue"));
    primary();
    EXPECT_EQ(shown.step(), 1);
    QStringList expected;
    // The expected rows come from defaultRoots() itself, because the list depends on the home
    // folder the fixture has made.
    for (const QString &root : defaultRoots())
        expected.append(QStringLiteral("[x] ") + abbreviateHome(root));
    EXPECT_EQ(listed(), expected);
    // Guards the comparison above, which two empty lists would also pass.
    EXPECT_TRUE(expected.contains(QStringLiteral("[x] ~/Desktop")));
}

TEST_F(OnboardingSheetTest, CustomRootsComeFirstTickedThenDefaultsUnticked)
{
    const QString projects = m_home.mkdir(QStringLiteral("Projects"));
    // One root that is no default and one that is: Documents belongs to both groups and must still
    // be listed once, with its tick.
    m_defaults->setValue(QStringLiteral("roots"), QJsonArray::fromStringList({projects, m_roots[0]}));
    makeStore();
    sheet();
    primary();
    const QStringList rows = listed();
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows.mid(0, 2), (QStringList{"[x] ~/Projects", "[x] ~/Documents"}));
    EXPECT_TRUE(rows.contains(QStringLiteral("[ ] ~/Desktop")));
    EXPECT_TRUE(rows.contains(QStringLiteral("[ ] ~/Downloads")));
    EXPECT_EQ(rows.count(QStringLiteral("[x] ~/Documents")), 1);

    // Unticking everything disables "Continue"; back and forth keeps ticks.
    QListWidget *list = m_sheet->folderList();
    list->item(0)->setCheckState(Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(m_sheet->primaryButton()->isEnabled());
    // From here on Projects is off and Documents on. The trip back to the first step and the final
    // roots below both build on this state.
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(m_sheet->primaryButton()->isEnabled());
    QTest::mouseClick(m_sheet->backButton(), Qt::LeftButton);
    EXPECT_EQ(m_sheet->step(), 0);
    primary();
    EXPECT_EQ(listed().mid(0, 2), (QStringList{"[ ] ~/Projects", "[x] ~/Documents"}));

    // A picked folder already listed, even unticked, changes nothing; a new
    // one is added ticked.
    const QString music = m_home.mkdir(QStringLiteral("Elsewhere"));
    // One folder that is already listed without a tick, and one that is new.
    m_picked = {projects, music};
    m_sheet->addAnotherFolder();
    EXPECT_EQ(listed().first(), QStringLiteral("[ ] ~/Projects"));
    EXPECT_EQ(listed().last(), QStringLiteral("[x] ~/Elsewhere"));

    primary();
    EXPECT_EQ(m_sheet->step(), 2);
    EXPECT_EQ(m_sheet->primaryButton()->text(), QStringLiteral("Start Using Vantrello"));
    // The spy is made just before the last click, so only the change made by finishing is counted.
    QSignalSpy rootsChanged(m_store.get(), &LibraryStore::rootsChanged);
    primary();
    // Projects was unticked and drops out; Documents and the added folder remain in the order of
    // the list. They are stored in one go, hence the single signal.
    EXPECT_EQ(m_store->roots(), (QStringList{m_roots[0], music}));
    EXPECT_EQ(rootsChanged.size(), 1);
    EXPECT_EQ(m_finished, 1);
    EXPECT_FALSE(m_sheet->isVisible());
}

// The keys of the steps: Return is Continue wherever the focus is on the
// folders step (never the folder chooser, also when "Add Another Folder…"
// has the focus), and the Back button's keys go back a step.
TEST_F(OnboardingSheetTest, KeysOnTheSteps)
{
    m_defaults->setValue(QStringLiteral("roots"), QJsonArray::fromStringList({m_roots[0]}));
    makeStore();
    sheet();
    // Key presses below go to the focused widget, and QApplication::focusWidget() is null unless a
    // window of the program is active.
    QApplication::setActiveWindow(m_sheet.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_sheet.get()));
    QPushButton *add = nullptr;
    // The button is found by its text; for the others the loop keeps what it already has.
    for (QPushButton *button : m_sheet->findChildren<QPushButton *>())
        add = button->text() == QStringLiteral("Add Another Folder…") ? button : add;
    ASSERT_TRUE(add);

    struct Step
    {
        int from;
        QWidget *focus; // null: the sheet's own focus
        QKeyCombination key;
        int to;
    };
    // Return moves from step 1 to 2 even with the focus on Back, while Backspace and Alt+Left go
    // back. The last row ends on step 0.
    const Step steps[] = {
        {0, nullptr, QKeyCombination(Qt::Key_Return), 1},
        {1, add, QKeyCombination(Qt::Key_Return), 2},
        {1, add, QKeyCombination(Qt::Key_Enter), 2},
        {1, m_sheet->folderList(), QKeyCombination(Qt::Key_Return), 2},
        {1, m_sheet->backButton(), QKeyCombination(Qt::Key_Return), 2},
        {2, nullptr, Qt::ALT | Qt::Key_Left, 1},
        {1, m_sheet->folderList(), QKeyCombination(Qt::Key_Backspace), 0},
        {0, nullptr, Qt::ALT | Qt::Key_Left, 0}, // no Back on the first step
    };
    for (const Step &step : steps) {
        const std::string name = QKeySequence(step.key).toString().toStdString();
        // A row starts where the one before ended, so the sheet is first moved to the step it
        // needs. The second row leaves it on 2, for example, and the third wants 1, which takes
        // one click on Back.
        while (m_sheet->step() < step.from)
            primary();
        ASSERT_TRUE(m_sheet->primaryButton()->isEnabled());
        while (m_sheet->step() > step.from)
            QTest::mouseClick(m_sheet->backButton(), Qt::LeftButton);
        if (step.focus)
            step.focus->setFocus();
        // With no focused widget the key goes to the sheet itself.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_sheet.get();
        QTest::keyClick(target, step.key.key(), step.key.keyboardModifiers());
        EXPECT_EQ(m_sheet->step(), step.to) << step.from << " " << name;
        // The count is not reset between rows, so a single opening fails this row and those after
        // it.
        EXPECT_EQ(m_chooserOpened, 0) << step.from << " " << name;
    }
    // Space on the focused button still opens the chooser.
    primary();
    // The table ended on step 0, so one click is enough to get here.
    ASSERT_EQ(m_sheet->step(), 1);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_EQ(m_chooserOpened, 1);
}

TEST_F(OnboardingSheetTest, FinishingUnchangedTouchesNothing)
{
    makeStore();
    sheet();
    primary();
    primary();
    // Both spies are made after the store is up and the steps are passed, so signals from setting
    // up are not counted.
    QSignalSpy rootsChanged(m_store.get(), &LibraryStore::rootsChanged);
    QSignalSpy scans(m_store.get(), &LibraryStore::isScanningChanged);
    primary();
    EXPECT_EQ(m_finished, 1);
    EXPECT_TRUE(m_loginChanges.isEmpty());
    // Nothing can be waited for when nothing should happen, so late signals get a short time to
    // arrive before the zeros are checked.
    QTest::qWait(100);
    EXPECT_EQ(rootsChanged.size(), 0);
    EXPECT_EQ(scans.size(), 0);
    EXPECT_EQ(m_scheduled, 1); // the reminder is off: only the removal
}

TEST_F(OnboardingSheetTest, FinishingWithChangedExtras)
{
    makeStore();
    sheet();
    primary();
    primary();
    QCheckBox *login = nullptr;
    QCheckBox *reminder = nullptr;
    for (QCheckBox *box : m_sheet->findChildren<QCheckBox *>()) {
        if (box->text() == QStringLiteral("Open Vantrello when I log in"))
            login = box;
        if (box->text() == QStringLiteral("Remind me to tidy up once a week"))
            reminder = box;
    }
    // Both boxes are looked up by their exact text, so a changed label stops the test here and not
    // at a null pointer.
    ASSERT_TRUE(login && reminder);
    login->click();
    EXPECT_TRUE(m_loginChanges.isEmpty()); // only when finishing
    reminder->click();
    // Read straight after the click: unlike the login item, this choice is stored at once and not
    // when finishing.
    EXPECT_TRUE(m_defaults->boolValue(QStringLiteral("reminderEnabled"), false));
    primary();
    EXPECT_EQ(m_loginChanges, QList<bool>{true});
    // Waited for, because the reminder is applied on a later turn than the click that finishes the
    // sheet.
    EXPECT_TRUE(waitFor([&] { return m_scheduled == 1; }));
}

TEST_F(OnboardingSheetTest, CannotBeDismissed)
{
    makeStore();
    sheet();
    // Escape closes an ordinary Qt dialog, so the sheet has to hold out against it.
    QTest::keyClick(m_sheet.get(), Qt::Key_Escape);
    EXPECT_TRUE(m_sheet->isVisible());
    EXPECT_EQ(OnboardingSheet::modelStatus(QString()), QStringLiteral("Not available on this computer."));
}

// An update alert nobody asked for waits while the welcome sheet, or any
// other sheet, is open, and keeps the focus where the user is typing.
TEST_F(OnboardingSheetTest, UpdateAlertsWaitUntilNoSheetIsOpen)
{
    makeStore();
    int shown = 0;
    // Runs several turns, as an event handled in one may post another for the next. Only after
    // that does an unchanged count show that the callback is still waiting.
    const auto settle = [] {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    };

    OnboardingSheet &welcome = sheet();
    whenNoSheetIsOpen([&] { ++shown; });
    // Another window going is no such moment while the sheet stays.
    QWidget other;
    other.show();
    other.hide();
    settle();
    EXPECT_EQ(shown, 0);
    welcome.finish();
    ASSERT_TRUE(waitFor([&] { return shown == 1; }));

    // A plain modal dialog, to show that the wait is not tied to the welcome sheet.
    QDialog renameLike;
    renameLike.setModal(true);
    auto *field = new QLineEdit(&renameLike);
    renameLike.show();
    // The focus check below needs an active window with the field focused before the alert is
    // asked for.
    QApplication::setActiveWindow(&renameLike);
    field->setFocus();
    whenNoSheetIsOpen([&] { ++shown; });
    settle();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(QApplication::focusWidget(), field);
    renameLike.reject();
    ASSERT_TRUE(waitFor([&] { return shown == 2; }));

    // With nothing open it comes on a later turn.
    whenNoSheetIsOpen([&] { ++shown; });
    EXPECT_EQ(shown, 2);
    ASSERT_TRUE(waitFor([&] { return shown == 3; }));
}

// The model's line says what the server does now: none yet, one started
// while the sheet is open, the same one stopped.
TEST_F(OnboardingSheetTest, TheModelLineFollowsTheServer)
{
    const QString none = QStringLiteral(
        "No local model is set up, so Vantrello shows the matching passages instead.\nTo have answers written, start "
        "a local model server such as Ollama or llama.cpp's llama-server on this computer.");
    const QString on =
        QStringLiteral("Turned on — Ask Vantrello and smart renaming will write answers and names for you.");
    // The reply is set up before the server stops and is not set again, so it is what the server
    // gives after resume().
    m_server.answer("/v1/models", {200, FakeModelServer::llamaServerModels("qwen2.5-0.5b")});
    m_server.stop();
    makeStore();
    sheet();
    QLabel *line = m_sheet->modelStatusLabel();
    // Not known yet is never "on".
    EXPECT_EQ(line->text(), QStringLiteral("Checking…"));
    primary();
    primary();
    ASSERT_EQ(m_sheet->step(), 2);
    EXPECT_TRUE(waitFor([&] { return line->text() == none; }));

    // The test asks for no check itself: the sheet and its model have to notice the server coming
    // and going on their own.
    ASSERT_TRUE(m_server.resume());
    EXPECT_TRUE(waitFor([&] { return line->text() == on; }));
    grabInLightAndDark(QStringLiteral("onboarding-model-on"), [this] { return static_cast<QWidget *>(m_sheet.get()); });

    m_server.stop();
    EXPECT_TRUE(waitFor([&] { return line->text() == none; }));
}

TEST_F(OnboardingSheetTest, ScreenshotsOfTheStepsWithoutAModel)
{
    m_server.stop();
    makeStore();
    // The state is settled before the sheet is made, so the pictures show the text for a missing
    // model and not "Checking…".
    m_model->check();
    ASSERT_TRUE(waitFor([&] { return m_model->state() == LocalModel::State::unavailable; }));
    sheet();
    for (int step = 0; step <= 2; ++step) {
        // Does nothing for step 0, which is the step the sheet opens on.
        while (m_sheet->step() < step)
            primary();
        grabInLightAndDark(QStringLiteral("onboarding-%1").arg(step),
                           [this] { return static_cast<QWidget *>(m_sheet.get()); });
    }
}

// Keyboard only: each step shows with the focus on its first control, and
// Tab goes through the step's controls in reading order, the buttons last.
TEST_F(OnboardingSheetTest, TheKeyboardReachesEveryControlOfEachStep)
{
    makeStore();
    sheet();
    QApplication::setActiveWindow(m_sheet.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_sheet.get()));
    QPushButton *add = nullptr;
    QCheckBox *login = nullptr;
    QCheckBox *reminder = nullptr;
    for (QPushButton *button : m_sheet->findChildren<QPushButton *>())
        add = button->text() == QStringLiteral("Add Another Folder…") ? button : add;
    // A box without "log in" in its text is taken for the reminder. This works with two boxes; a
    // third would need telling apart here.
    for (QCheckBox *box : m_sheet->findChildren<QCheckBox *>())
        (box->text().contains(QStringLiteral("log in")) ? login : reminder) = box;
    ASSERT_TRUE(add && login && reminder);
    // The order in each list is the expected Tab order. The first step has only Continue, as Back
    // is hidden there.
    const QList<QList<QWidget *>> steps = {
        {m_sheet->primaryButton()},
        {m_sheet->folderList(), add, m_sheet->backButton(), m_sheet->primaryButton()},
        {login, reminder, m_sheet->backButton(), m_sheet->primaryButton()},
    };
    for (int step = 0; step < steps.size(); ++step) {
        ASSERT_EQ(m_sheet->step(), step);
        expectTabCycle(steps[step], "step " + std::to_string(step));
        grabInLightAndDark(QStringLiteral("onboarding-keys-%1").arg(step), [&] { return m_sheet.get(); });
        // Return moves on without the mouse, from the control that has the focus. The step check
        // at the start of the next round fails if it did not.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
}

// The folders' check boxes show in a dark palette as in a light one: each
// box stands out from the list behind it.
TEST_F(OnboardingSheetTest, TheFolderBoxesShowInLightAndDark)
{
    makeStore();
    sheet();
    primary();
    QListWidget *list = m_sheet->folderList();
    ASSERT_GE(list->count(), 1);
    // Unticked is the harder case: without a tick, only the outline can stand out from the list.
    list->item(0)->setCheckState(Qt::Unchecked);
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that follow.
    const QPalette saved = QApplication::palette();
    for (const bool dark : {false, true}) {
        setSessionPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        // Lets the palette change reach the list before its colours are read and its picture is
        // taken.
        QCoreApplication::processEvents();
        // Rebuilds enough of the row's style option to ask the style where the box is drawn.
        // Without the check feature the style would set no room aside for it.
        QStyleOptionViewItem row;
        row.initFrom(list);
        row.rect = list->visualItemRect(list->item(0));
        row.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &row, list);
        // Taken from the viewport and not the list, because visualItemRect() gives viewport
        // coordinates.
        const QImage image = list->viewport()->grab(box).toImage();
        const QColor background = list->palette().color(QPalette::Base);
        // 1.0 is the contrast of a colour with itself, so a box that is not drawn, or an empty
        // picture, stays at 1.0 and fails.
        double strongest = 1.0;
        // The best pixel decides, not the average: an outline covers few pixels, and the rest of
        // the box may have the list's own colour.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), background));
        }
        EXPECT_GE(strongest, 3.0) << (dark ? "dark" : "light");
    }
    setSessionPalette(saved);
}

} // namespace
