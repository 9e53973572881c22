/*
 * Drives a real settings window over a small library and checks both directions: a control that is
 * used must reach the stored settings, the store or the update checker, and a change made
 * elsewhere must show in the control. The fixture makes the store, the app state, the checker and
 * the model client first, passes them to the window, and takes the window down before them. The
 * lambdas given to the window and the checker read fixture members when they are called, so a test
 * steers them by setting m_feed, m_picked or m_notificationsAnswer before it acts. Results that
 * come through the event loop are awaited with waitFor.
 */
#include "Vantrello/app/desktop/SettingsFoldersTab.h"

#include "Vantrello/app/desktop/SettingsWindow.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/desktop/UpdateChecker.h"
#include "Vantrello/library/DefaultRoots.h"
#include "Vantrello/platform/Autostart.h"
#include "Vantrello/platform/DesktopEntry.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/search/LocalModel.h"
#include "app/PaletteScreenshots.h"
#include "app/TabWalk.h"
#include "store/StoreFixture.h"
#include "support/FakeModelServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The settings window over a small library, with the desktop's parts (the
// open dialog, the notification service, the reminder) replaced by
// recorders; the login item is the real autostart entry in the test's home.
class SettingsWindowTest : public StoreFixture
{
protected:
    // The window is made last because its constructor takes everything built above it. A library
    // that does not load ends the set-up at the assertion, and GoogleTest then skips the test body
    // but still runs TearDown.
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeStore();
        ASSERT_TRUE(refreshAndWait());
        m_app = std::make_unique<AppState>(*m_defaults);
        UpdateChecker::Environment environment;
        environment.version = QStringLiteral("2.1");
        environment.build = 40;
        // Read at the time of a check: m_feed is an empty URL here, and a test can assign it long
        // after the checker was made.
        environment.feed = [this] { return m_feed; };
        // Records the message and returns at once, where a real dialog would block the test until
        // somebody clicked.
        environment.presentAlert = [this](const UpdateAlert &alert) {
            m_alerts.append(alert.message);
            return 1;
        };
        // Swallows the link so that no browser opens during a run.
        environment.openLink = [](const QUrl &) {};
        m_updates = std::make_unique<UpdateChecker>(*m_defaults, environment);

        // Whichever hook is not replaced below keeps the program's own behaviour, so a hook added
        // later acts for real in these tests until it is replaced here.
        SettingsWindow::Hooks hooks = SettingsWindow::programHooks();
        // An empty m_picked, its state at the start, plays the cancelled dialog.
        hooks.chooseFolders = [this](QWidget *) { return m_picked; };
        // Answers on a later turn of the event loop, so a test has to wait for what follows from
        // it. The flag is read when the timer fires, not when the question is asked, and the
        // answer is dropped if the context object is destroyed first.
        hooks.askNotifications = [this](QObject *context, std::function<void(bool)> answer) {
            QTimer::singleShot(0, context, [this, answer] { answer(m_notificationsAnswer); });
        };
        hooks.scheduleReminder = [this] { ++m_scheduled; };
        // The answer is prepared and the server then stopped: its address is already known and
        // goes to the client, while nothing answers there. Tests therefore begin without a model,
        // and resume() brings the prepared one up.
        m_modelServer.answer("/v1/models", {200, FakeModelServer::llamaServerModels("qwen2.5-0.5b")});
        m_modelServer.stop();
        m_model = std::make_unique<LocalModel>(QStringList{m_modelServer.base()});
        m_model->setIntervals(5000, 1000, 100);
        hooks.localModel = m_model.get();
        m_window = std::make_unique<SettingsWindow>(*m_store, *m_app, *m_updates, *m_defaults, hooks);
        m_window->show();
    }

    // The window goes before the model client because its hooks hold the client's bare pointer,
    // and both go before the base fixture undoes its part.
    void TearDown() override
    {
        m_window.reset();
        m_model.reset();
        StoreFixture::TearDown();
    }

    // Compares the exact text over the whole window, hidden pages and hidden widgets included, and
    // returns the first match. Finding a control thus says nothing about whether it shows;
    // visible() answers that. A miss records a failure and gives null, which visible() accepts and
    // a direct member call does not.
    template <typename Widget>
    Widget *find(const QString &text) const
    {
        for (Widget *widget : m_window->findChildren<Widget *>()) {
            if (widget->text() == text)
                return widget;
        }
        ADD_FAILURE() << "no control " << text.toStdString();
        return nullptr;
    }
    QCheckBox *toggle(const QString &text) const { return find<QCheckBox>(text); }
    QPushButton *button(const QString &text) const { return find<QPushButton>(text); }
    // Guards tests that pick a control by type alone: a second one on the page fails the count.
    // The test goes on after that, with the first match, or with null when there is none, since
    // value(0) tolerates an empty list.
    template <typename Widget>
    Widget *only(QWidget *parent) const
    {
        const auto all = parent->findChildren<Widget *>();
        EXPECT_EQ(all.size(), 1);
        return all.value(0);
    }
    QWidget *tab(int index) const { return m_window->tabs()->widget(index); }
    void showTab(int index) { m_window->tabs()->setCurrentIndex(index); }
    // Asks whether the widget would show if the window did, so the answer does not depend on the
    // window being on the screen. Widgets on a tab page that is not current count as hidden, so a
    // test calls showTab before it asks about them.
    bool visible(QWidget *widget) const { return widget && widget->isVisibleTo(m_window.get()); }

    std::unique_ptr<AppState> m_app;
    std::unique_ptr<UpdateChecker> m_updates;
    FakeModelServer m_modelServer;
    std::unique_ptr<LocalModel> m_model;
    std::unique_ptr<SettingsWindow> m_window;
    QUrl m_feed;
    QStringList m_alerts;
    QStringList m_picked;
    bool m_notificationsAnswer = true;
    // Counts calls of the reminder hook, whether they set a reminder or take one away.
    int m_scheduled = 0;
};

// Nothing has been stored by a test at this point, so the values below are the ones a user meets
// first.
TEST_F(SettingsWindowTest, FreshSettingsShowTheirDefaults)
{
    EXPECT_EQ(m_window->size(), QSize(520, 380));
    QStringList tabs;
    for (int i = 0; i < m_window->tabs()->count(); ++i)
        tabs.append(m_window->tabs()->tabText(i));
    EXPECT_EQ(tabs, (QStringList{"General", "Folders", "Updates"}));

    EXPECT_TRUE(button(QStringLiteral("Playful"))->isChecked());
    EXPECT_FALSE(button(QStringLiteral("Minimal"))->isChecked());
    QSlider *slider = only<QSlider>(tab(0));
    EXPECT_EQ(slider->value(), 140);
    EXPECT_EQ(slider->minimum(), 90);
    EXPECT_EQ(slider->maximum(), 260);
    EXPECT_FALSE(toggle(QStringLiteral("Read text in images and PDFs (on this computer)"))->isChecked());
    EXPECT_FALSE(toggle(QStringLiteral("Open at login"))->isChecked());
    EXPECT_FALSE(toggle(QStringLiteral("Weekly clean-up reminder"))->isChecked());
    // The label has to exist and be hidden: find fails on a missing one, and visible then tells
    // whether it shows.
    EXPECT_FALSE(visible(find<QLabel>(QStringLiteral("Every"))));
    EXPECT_TRUE(toggle(QStringLiteral("Show the Shelf when I drag files to the right edge of the screen"))->isChecked());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("Ctrl+Shift+Space from any app")));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("Ctrl+Shift+S in Vantrello, or the tray icon")));

    // The page is made current first; on a hidden page the two visibility checks in the loop below
    // would pass without testing anything.
    showTab(2);
    // Version and build joined from the environment given in SetUp, "2.1" and 40.
    EXPECT_TRUE(find<QLabel>(QStringLiteral("2.1 (40)")));
    EXPECT_TRUE(toggle(QStringLiteral("Check for updates automatically"))->isChecked());
    EXPECT_TRUE(button(QStringLiteral("Check Now"))->isEnabled());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("Vantrello asks %1 for the latest version number. Nothing about you or "
                                            "your files is sent.")
                                 .arg(productWebsiteHost())));
    // No check has run yet, so neither line may show. The labels may exist in a hidden state,
    // which is why text and visibility are tested together.
    for (QLabel *label : tab(2)->findChildren<QLabel *>()) {
        EXPECT_FALSE(visible(label) && label->text().startsWith(QStringLiteral("Last checked")));
        EXPECT_FALSE(visible(label) && label->text().startsWith(QStringLiteral("Version ")));
    }
}

// The General tab names the model server in use as it comes and goes.
TEST_F(SettingsWindowTest, TheLocalModelLineFollowsTheServer)
{
    // Found by object name, because its text is what changes during the test.
    QLabel *line = m_window->findChild<QLabel *>(QStringLiteral("modelLine"));
    ASSERT_NE(line, nullptr);
    const QString none = QStringLiteral(
        "Local model: No local model is set up, so Vantrello shows the matching passages instead.\nTo have answers "
        "written, start a local model server such as Ollama or llama.cpp's llama-server on this computer.");
    // The line is awaited because the client learns about the server through the event loop.
    EXPECT_TRUE(waitFor([&] { return line->text() == none; }));
    EXPECT_TRUE(visible(find<QLabel>(QStringLiteral(
        "Vantrello looks for Ollama (port 11434), then llama-server (port 8080) on this computer, and uses the first "
        "that has a model to answer with. Vantrello's README says how to choose another server or model."))));
    // The variables that choose them are the README's, not the window's.
    for (const QLabel *label : m_window->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QLatin1String("VantrelloModel"))) << label->text().toStdString();
    ASSERT_TRUE(m_modelServer.resume());
    EXPECT_TRUE(waitFor([&] {
        return line->text()
               == QStringLiteral("Local model: Using “qwen2.5-0.5b” from llama-server at %1.").arg(m_modelServer.base());
    }));
    // A model named that the server does not list shows as soon as the list
    // is read, not when a question fails.
    qputenv("VantrelloModelName", "mistral");
    // Changing an environment variable notifies nobody, so a new check is asked for here.
    m_model->check();
    EXPECT_TRUE(waitFor([&] {
        return line->text() == QStringLiteral("Local model: llama-server has no model named “mistral”.");
    }));
    // The variable belongs to the process and would leak into later tests. Between setting and
    // unsetting it stands an EXPECT, not an ASSERT, so this runs even when the wait fails.
    qunsetenv("VantrelloModelName");
    m_modelServer.stop();
    // No check() is called this time: the client has to notice by itself that the server is gone.
    EXPECT_TRUE(waitFor([&] { return line->text() == none; }));
}

// Where a setting has both a live object and a stored key, both are compared, so a control that
// updates just one of them fails.
TEST_F(SettingsWindowTest, ControlsWriteTheirSettings)
{
    QTest::mouseClick(button(QStringLiteral("Minimal")), Qt::LeftButton);
    EXPECT_EQ(m_app->look(), Look::minimal);
    EXPECT_EQ(m_defaults->stringValue(QStringLiteral("look")), QStringLiteral("minimal"));
    // The opposite direction: the app state changes without a click and the button has to follow.
    m_app->setLook(Look::playful);
    EXPECT_TRUE(button(QStringLiteral("Playful"))->isChecked());

    only<QSlider>(tab(0))->setValue(200);
    // The fallback argument is chosen to differ from the expected value, here 0 against 200, so a
    // key that was not written cannot pass. The two reads of ocrEnabled do the same with false
    // against true, then true against false.
    EXPECT_EQ(m_defaults->doubleValue(QStringLiteral("tileSize"), 0), 200);

    toggle(QStringLiteral("Read text in images and PDFs (on this computer)"))->click();
    EXPECT_TRUE(m_store->textIndex().enabled());
    EXPECT_TRUE(m_defaults->boolValue(QStringLiteral("ocrEnabled"), false));
    toggle(QStringLiteral("Read text in images and PDFs (on this computer)"))->click();
    EXPECT_FALSE(m_defaults->boolValue(QStringLiteral("ocrEnabled"), true));

    toggle(QStringLiteral("Show the Shelf when I drag files to the right edge of the screen"))->click();
    // Compared as a JSON value, so a stored 0 or the text "false" would not pass for the boolean.
    EXPECT_EQ(m_defaults->value(QStringLiteral("shelfEdgeDrag")), QJsonValue(false));

    showTab(2);
    toggle(QStringLiteral("Check for updates automatically"))->click();
    EXPECT_EQ(m_defaults->value(QStringLiteral("autoCheckUpdates")), QJsonValue(false));
}

// The hook's count runs through this test: 1 after switching on, 3 after one step in each picker,
// 4 after switching off, still 4 after a switch-on that the service refuses, and 5 after the last
// switch-off.
TEST_F(SettingsWindowTest, ReminderPickersAndTheNotificationWarning)
{
    const QString warning =
        QStringLiteral("Notifications are off for Vantrello. Turn them on in your desktop's notification settings.");
    QCheckBox *reminder = toggle(QStringLiteral("Weekly clean-up reminder"));
    reminder->click();
    EXPECT_TRUE(m_defaults->boolValue(QStringLiteral("reminderEnabled"), false));
    // The hook runs after the service's answer, which comes on a later turn of the event loop.
    ASSERT_TRUE(waitFor([&] { return m_scheduled == 1; }));
    EXPECT_FALSE(visible(find<QLabel>(warning)));

    // The pickers are told apart by their order among the tab's children, weekday first, then
    // hour.
    const QList<QComboBox *> pickers = tab(0)->findChildren<QComboBox *>();
    ASSERT_EQ(pickers.size(), 2);
    QComboBox *weekday = pickers[0];
    QComboBox *hour = pickers[1];
    EXPECT_TRUE(visible(weekday));
    ASSERT_EQ(weekday->count(), 7);
    // Qt numbers the days from Monday as 1 to Sunday as 7, while the setting gives Sunday 1, so
    // the item named by Qt's day 7 carries the value 1.
    EXPECT_EQ(weekday->itemText(0), QLocale().standaloneDayName(7)); // weekday 1 is the calendar's first
    EXPECT_EQ(weekday->currentData().toInt(), 1);
    // One entry for each hour from 6 to 22 makes 17, so index 16 is 22:00 and the default 10:00
    // sits at index 4.
    ASSERT_EQ(hour->count(), 17);
    EXPECT_EQ(hour->itemText(0), QStringLiteral("06:00"));
    EXPECT_EQ(hour->itemText(16), QStringLiteral("22:00"));
    EXPECT_EQ(hour->currentText(), QStringLiteral("10:00"));

    weekday->setFocus();
    // One step down takes the weekday from 1 to 2, and the same key below takes the hour from 10
    // to 11. The settings are read at once; the two calls of the hook are awaited afterwards.
    QTest::keyClick(weekday, Qt::Key_Down);
    EXPECT_EQ(m_defaults->integerValue(QStringLiteral("reminderWeekday"), 0), 2);
    QTest::keyClick(hour, Qt::Key_Down);
    EXPECT_EQ(m_defaults->integerValue(QStringLiteral("reminderHour"), 0), 11);
    ASSERT_TRUE(waitFor([&] { return m_scheduled == 3; }));

    // No notification service: nothing scheduled, the warning shows, the
    // switch stays on; switching off removes the reminder and the warning.
    m_notificationsAnswer = false;
    // Off, then on again: the first click calls the hook and brings the count from 3 to 4, the
    // second asks the service and gets the refusal.
    reminder->click();
    reminder->click();
    ASSERT_TRUE(waitFor([&] { return visible(find<QLabel>(warning)); }));
    // Orange, and readable on the page, in a light and in a dark palette.
    QLabel *shownWarning = find<QLabel>(warning);
    // The palette belongs to the whole application, so it is put back after the loop. The loop
    // holds no ASSERT that could leave the test before that.
    const QPalette saved = QApplication::palette();
    for (const QPalette &palette : {QApplication::style()->standardPalette(), darkPalette()}) {
        QApplication::setPalette(palette);
        // Lets the label receive the palette change before its colour is read.
        QCoreApplication::processEvents();
        // The colour is taken through the label's own foreground role, so the check holds
        // whichever role paints the text.
        const QColor colour = shownWarning->palette().color(QPalette::Active, shownWarning->foregroundRole());
        EXPECT_GE(contrastRatio(colour, palette.color(QPalette::Window)), 4.5);
        // A hue from 25 to 45 on the circle of 360 degrees passes as orange.
        EXPECT_NEAR(colour.toHsv().hsvHue(), 35, 10);
        EXPECT_NE(colour, textTone(palette, TextTone::secondary));
    }
    QApplication::setPalette(saved);
    EXPECT_TRUE(reminder->isChecked());
    EXPECT_EQ(m_scheduled, 4); // only the removal when it went off
    reminder->click();
    EXPECT_EQ(m_scheduled, 5);
    EXPECT_FALSE(visible(find<QLabel>(warning)));
    EXPECT_FALSE(visible(weekday));
}

// The warning's line pushes the rows below it down; every wrapped paragraph
// on the tab keeps the height of all its lines and none runs into another.
TEST_F(SettingsWindowTest, TheWarningMakesRoomWithoutClippingTheParagraphs)
{
    m_notificationsAnswer = false;
    toggle(QStringLiteral("Weekly clean-up reminder"))->click();
    QLabel *warning = m_window->findChild<QLabel *>(QStringLiteral("notificationsBlocked"));
    ASSERT_TRUE(waitFor([&] { return visible(warning); }));
    QLabel *modelLine = m_window->findChild<QLabel *>(QStringLiteral("modelLine"));
    // The line has to reach its two-line text before anything is measured; a later change would
    // alter the heights under the checks.
    ASSERT_TRUE(waitFor([&] { return modelLine->text().contains(QLatin1Char('\n')); }));
    QVector<QLabel *> paragraphs;
    for (QLabel *label : tab(0)->findChildren<QLabel *>()) {
        if (label->wordWrap() && visible(label))
            paragraphs.append(label);
    }
    // Keeps the loops below from passing on an empty or nearly empty list.
    ASSERT_GE(paragraphs.size(), 4);
    // Layout settles over several turns of the event loop, so the heights are polled. A label
    // lower than heightForWidth gives for its width would cut off its last lines.
    EXPECT_TRUE(waitFor([&] {
        for (QLabel *label : paragraphs) {
            if (label->height() < label->heightForWidth(label->width()))
                return false;
        }
        return true;
    }));
    // Labels may sit in different parents, so their rectangles are mapped to the tab before they
    // are compared.
    const auto onTab = [&](QLabel *label) { return QRect(label->mapTo(tab(0), QPoint(0, 0)), label->size()); };
    for (QLabel *label : paragraphs) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        for (QLabel *other : paragraphs)
            EXPECT_TRUE(label == other || !onTab(label).intersects(onTab(other)));
    }
}

TEST_F(SettingsWindowTest, FolderListAddRemoveRestore)
{
    showTab(1);
    auto *folders = qobject_cast<SettingsFoldersTab *>(tab(1));
    ASSERT_TRUE(folders);
    QListWidget *list = folders->list();
    const auto shown = [list] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    };
    EXPECT_EQ(shown(), (QStringList{"~/Documents", "~/Downloads"}));
    // The button is known by its tooltip; the conditional keeps an earlier match while the loop
    // goes on.
    QToolButton *remove = nullptr;
    for (QToolButton *button : tab(1)->findChildren<QToolButton *>())
        remove = button->toolTip() == QStringLiteral("Remove") ? button : remove;
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->isEnabled());

    // Cancelled: nothing changes.
    QSignalSpy rootsChanged(m_store.get(), &LibraryStore::rootsChanged);
    folders->addRoots();
    EXPECT_EQ(rootsChanged.size(), 0);
    // Only folders that are roots already: nothing added, yet saved and rescanned.
    m_picked = {m_roots[0]};
    QSignalSpy scans(m_store.get(), &LibraryStore::isScanningChanged);
    folders->addRoots();
    EXPECT_EQ(m_store->roots(), m_roots);
    EXPECT_TRUE(waitFor([&] { return !scans.isEmpty(); }));
    // One new folder and one that is a root already: the list grows by a single entry. The new
    // folder's path is read from m_picked[0] again further down, so m_picked has to stay as it is.
    m_picked = {m_home.mkdir(QStringLiteral("Projects")), m_roots[1]};
    folders->addRoots();
    EXPECT_EQ(shown(), (QStringList{"~/Documents", "~/Downloads", "~/Projects"}));

    list->item(0)->setSelected(true);
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"~/Downloads", "~/Projects"}));
    // Full paths are stored, although the list shows them with a tilde, and the remaining roots
    // keep their order.
    EXPECT_EQ(m_defaults->stringListValue(QStringLiteral("roots")), (QStringList{m_roots[1], m_picked[0]}));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // The removal leaves nothing selected, so another press cannot take the next folder as well.
    EXPECT_FALSE(remove->isEnabled());

    // Made before the restore, so that the button and defaultRoots() both work from the home
    // folder as it now stands.
    m_home.mkdir(QStringLiteral("Pictures"));
    QTest::mouseClick(button(QStringLiteral("Restore Defaults")), Qt::LeftButton);
    EXPECT_EQ(m_store->roots(), defaultRoots());
    EXPECT_FALSE(m_store->roots().contains(m_home.filePath(QStringLiteral("Music"))));
}

TEST_F(SettingsWindowTest, OpenAtLoginWritesAndRemovesTheAutostartEntry)
{
    const QString entry = m_home.filePath(QStringLiteral(".config/autostart/vantrello.desktop"));
    // Stops the test before the first click if the entry would land outside the test's home, since
    // the clicks write and delete a real file.
    ASSERT_EQ(autostartEntryPath(), entry);
    QCheckBox *login = toggle(QStringLiteral("Open at login"));
    login->click();
    ASSERT_TRUE(QFile::exists(entry));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks on both sides make this a comparison of the complete Exec line, not of a
    // part of it.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=%1\n").arg(desktopEntryExecArgument(QCoreApplication::applicationFilePath())))) << qPrintable(text);
    EXPECT_TRUE(m_store->lastError().isNull());
    login->click();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(login->isChecked());
}

TEST_F(SettingsWindowTest, FailedLoginItemChangeIsReportedAndTheSwitchShowsTheTruth)
{
    // The autostart folder is a plain file: the entry cannot be written.
    m_home.createFile(QStringLiteral(".config/autostart"), "not a folder");
    QCheckBox *login = toggle(QStringLiteral("Open at login"));
    login->click();
    // Just the start is compared, as the rest of the message depends on the failure.
    EXPECT_TRUE(m_store->lastError().startsWith(QStringLiteral("Couldn't change the login item: ")))
        << qPrintable(m_store->lastError());
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(isAutostartEnabled());
}

TEST(AutostartEntry, ExecQuotesTheBinaryPath)
{
    // Two rules apply in turn. Exec quoting puts a backslash before a quote, a dollar sign and a
    // backslash; the desktop file's string rule then doubles those backslashes. A quote thus ends
    // up behind two backslashes, and a single backslash becomes four. The percent sign is doubled
    // because a lone one would begin a field code.
    const QString text = autostartEntryText(QStringLiteral("/opt/my \"apps\"/$HOME/back\\slash/100%/vantrello"));
    EXPECT_TRUE(text.contains(
        QStringLiteral("\nExec=\"/opt/my \\\\\"apps\\\\\"/\\\\$HOME/back\\\\\\\\slash/100%%/vantrello\"\n")))
        << qPrintable(text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
}

TEST_F(SettingsWindowTest, RescanAndRereadAllText)
{
    // The spy is made before the click so that the scan's end cannot be missed.
    QSignalSpy finished(m_store.get(), &LibraryStore::scanFinished);
    QTest::mouseClick(button(QStringLiteral("Rescan Now")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return finished.size() >= 1; }));

    const QString cache = m_store->textIndex().cacheFilePath();
    // createFile takes a path relative to the home folder, so the home's path and the slash after
    // it are cut off: with a home of /tmp/h, six characters, mid(7) turns /tmp/h/x into x.
    m_home.createFile(QFileInfo(cache).absoluteFilePath().mid(m_home.path().size() + 1), "{}");
    // Without a file there to begin with, its absence after the click would prove nothing.
    ASSERT_TRUE(QFile::exists(cache));
    QTest::mouseClick(button(QStringLiteral("Re-read All Text")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(cache); }));
}

TEST_F(SettingsWindowTest, UpdatesTabFollowsTheChecker)
{
    FakeModelServer server;
    server.answer("/version.json", {200, R"({"version":"2.2","url":"https://example.com/v"})", 300, {}});
    // The server's base address carries /v1 for model clients, and the feed lies beside it, so
    // that part is swapped for the feed's path.
    m_feed = QUrl(server.base().replace(QStringLiteral("/v1"), QStringLiteral("/version.json")));
    showTab(2);
    QPushButton *check = button(QStringLiteral("Check Now"));
    QTest::mouseClick(check, Qt::LeftButton);
    // Catches the state in between, while the request is out; the button's text and its disabled
    // state can be seen only then.
    ASSERT_TRUE(waitFor([&] { return m_updates->checking(); }));
    EXPECT_EQ(check->text(), QStringLiteral("Checking…"));
    EXPECT_FALSE(check->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !m_updates->checking(); }));
    // The feed's 2.2 is newer than the 2.1 from SetUp, and comparing the complete list also rules
    // out a second alert.
    EXPECT_EQ(m_alerts, QStringList{QStringLiteral("Vantrello 2.2 is available")});
    EXPECT_EQ(check->text(), QStringLiteral("Check Now"));
    EXPECT_TRUE(check->isEnabled());
    // The line ends in a time that varies, so it is searched for by its start among the visible
    // labels.
    bool lastCheckedShown = false;
    for (QLabel *label : tab(2)->findChildren<QLabel *>())
        lastCheckedShown |= visible(label) && label->text().startsWith(QStringLiteral("Last checked "));
    EXPECT_TRUE(lastCheckedShown);
    EXPECT_TRUE(visible(find<QLabel>(QStringLiteral("Version 2.2 is available"))));
    EXPECT_TRUE(visible(button(QStringLiteral("Download"))));
}

TEST_F(SettingsWindowTest, ScreenshotOfTheGeneralTabInLightAndDark)
{
    showTab(0);
    // Shown, as the user sees it: the scrolled page takes its size from
    // layout requests that only a running window handles.
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QCoreApplication::sendPostedEvents();
    grabInLightAndDark(QStringLiteral("settings-general"), [this] { return static_cast<QWidget *>(m_window.get()); });
}

// Keyboard only: the window opens on its tab bar, whose arrows choose a tab,
// and Tab goes from there through the shown tab's controls in reading order
// (the two looks, a group of choices, are one stop at the chosen one).
TEST_F(SettingsWindowTest, TheKeyboardReachesEveryControlOfEachTab)
{
    m_window->activateWindow();
    // Key presses and focus changes need the active window, so the walk cannot begin before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QTabBar *bar = m_window->tabs()->tabBar();
    QToolButton *add = nullptr;
    QToolButton *remove = nullptr;
    // Sorts the tab's tool buttons in one pass: the one with the tooltip "Add" goes to add,
    // another one to remove.
    for (QToolButton *button : tab(1)->findChildren<QToolButton *>())
        (button->toolTip() == QStringLiteral("Add") ? add : remove) = button;
    // The expected stops in order, beginning at the tab bar. Remove is left out because it is
    // disabled while nothing is selected, and the reminder's pickers because they are hidden while
    // the switch is off.
    const QList<QList<QWidget *>> tabs = {
        {bar, button(QStringLiteral("Playful")), only<QSlider>(tab(0)),
         toggle(QStringLiteral("Read text in images and PDFs (on this computer)")), toggle(QStringLiteral("Open at login")),
         toggle(QStringLiteral("Weekly clean-up reminder")),
         toggle(QStringLiteral("Show the Shelf when I drag files to the right edge of the screen")),
         button(QStringLiteral("Rescan Now")), button(QStringLiteral("Re-read All Text"))},
        {bar, only<QListWidget>(tab(1)), add, button(QStringLiteral("Restore Defaults"))},
        {bar, toggle(QStringLiteral("Check for updates automatically")), button(QStringLiteral("Check Now"))},
    };
    for (int shown = 0; shown < tabs.size(); ++shown) {
        // Also proves that the Right key at the end of the previous round moved on by exactly one
        // tab.
        ASSERT_EQ(m_window->tabs()->currentIndex(), shown);
        expectTabCycle(tabs[shown], "tab " + std::to_string(shown));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        grabInLightAndDark(QStringLiteral("settings-keys-%1").arg(shown), [&] { return m_window.get(); });
        bar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar, Qt::Key_Right);
    }
    // The reminder's pickers come in where they show.
    showTab(0);
    toggle(QStringLiteral("Weekly clean-up reminder"))->setChecked(true);
    bar->setFocus(Qt::TabFocusReason);
    const QList<QComboBox *> pickers = tab(0)->findChildren<QComboBox *>();
    ASSERT_EQ(pickers.size(), 2);
    const QList<QWidget *> reached = tabWalk(Qt::Key_Tab);
    const qsizetype at = reached.indexOf(toggle(QStringLiteral("Weekly clean-up reminder")));
    // A missing switch would give -1, and the slice below would then compare the wrong stops.
    ASSERT_GE(at, 0);
    EXPECT_EQ(controlNames(reached.mid(at + 1, 3)),
              controlNames({pickers[0], pickers[1],
                            toggle(QStringLiteral("Show the Shelf when I drag files to the right edge of the screen"))}));
}

} // namespace
