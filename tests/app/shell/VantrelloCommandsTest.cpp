/*
 * Runs the menu commands as a user would, by key presses sent to the focused widget or by
 * triggering an action found by its title, and then looks at the application state, the stored
 * defaults, the clipboard, the text fields or the files on disk. Focus is the main switch: the
 * same key edits text while a field has it and acts on the selected files while the list has it,
 * so tests place the focus before they press. Commands that scan or trash work in the background,
 * and their tests wait for the outcome instead of reading it at once.
 */
#include "Vantrello/app/desktop/ShelfController.h"
#include "Vantrello/platform/Background.h"

#include "Vantrello/app/search/QuickSearchController.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/Application.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/SearchField.h"
#include "Vantrello/app/shell/VantrelloCommands.h"
#include "Vantrello/desktop/UpdateChecker.h"
#include "store/StoreFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>

namespace {

// A window with the commands in its menu bar, a text field and a list that
// stands for the file grid, over a small library; the panels and the
// checker are the test's own.
class VantrelloCommandsTest : public StoreFixture
{
protected:
    // The files are created before the store scans, so both are known to it when a test starts.
    // The store and the state come before the controllers and the menus, which take references to
    // them. A failed ASSERT here keeps the test body from running, though TearDown still runs.
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_invoice = m_home.createFile(QStringLiteral("Documents/invoice.pdf"), "pdf");
        m_photo = m_home.createFile(QStringLiteral("Downloads/photo.jpg"), "jpg");
        makeStore();
        ASSERT_TRUE(refreshAndWait());
        m_app = std::make_unique<AppState>(*m_defaults);
        m_updates = std::make_unique<UpdateChecker>(*m_defaults);
        m_quickSearch = std::make_unique<QuickSearchController>(*m_store, *m_app);

        m_window = std::make_unique<QMainWindow>();
        auto *splitter = new QSplitter;
        m_field = new QLineEdit;
        m_files = new QListWidget;
        m_notes = new QPlainTextEdit;
        splitter->addWidget(m_field);
        splitter->addWidget(m_notes);
        splitter->addWidget(m_files);
        m_window->setCentralWidget(splitter);
        // The targets are plain pointers to objects the fixture owns. The callback for opening the
        // settings stays unset; the settings test passes one to a window of its own.
        MenuTargets targets;
        targets.quickSearch = m_quickSearch.get();
        targets.shelf = &m_shelf;
        targets.updates = m_updates.get();
        installMenuCommands(m_window.get(), *m_app, *m_store, targets);
        m_window->show();
        // Keyboard focus and window shortcuts depend on an active window, so the wait has to
        // succeed before focusFiles() can.
        QApplication::setActiveWindow(m_window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        focusFiles();
    }

    // The window goes first, while the objects its actions refer to still exist; the quick search,
    // built on the store, goes before the base class tears down.
    void TearDown() override
    {
        m_window.reset();
        m_quickSearch.reset();
        StoreFixture::TearDown();
    }

    // An ASSERT in a helper leaves just the helper: the failure is recorded, but the calling test
    // goes on.
    void focusFiles()
    {
        m_files->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), m_files);
    }
    void focusField()
    {
        m_field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), m_field);
    }

    // Presses the keys where the user's focus is.
    static void press(QKeyCombination keys)
    {
        // QTest offers the key to the shortcuts before it delivers it to the widget, so a menu
        // shortcut fires here as it does from a real keyboard, and an editor can still claim the
        // key for itself.
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    }

    // Matches the whole text, mnemonic "&" and "…" included, and gives the first hit. The search
    // goes through the menus below the bar as well. Null means that no action has this title now,
    // which the inspector test uses to show that a title has changed.
    QAction *item(const QString &title) const
    {
        const QList<QAction *> actions = m_window->menuBar()->findChildren<QAction *>();
        for (QAction *action : actions) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    // Paths as createFile returns them; the tests use the same strings as keys into the store and
    // as members of the selection.
    QString m_invoice;
    QString m_photo;
    // Declared before the members built on it, so it is destroyed after them.
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<UpdateChecker> m_updates;
    std::unique_ptr<QuickSearchController> m_quickSearch;
    ShelfController m_shelf;
    std::unique_ptr<QMainWindow> m_window;
    // The three widgets belong to the window through its splitter, so these pointers dangle once
    // m_window is reset.
    QLineEdit *m_field = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QListWidget *m_files = nullptr;
};

// Each menu's items in order, each with the shortcut the menu shows beside
// it, as KDE and GNOME programs lay them out.
TEST_F(VantrelloCommandsTest, MenusHoldEveryCommandInOrderWithTheirShortcuts)
{
    // Each menu becomes one string, such as "&Edit: Undo [Ctrl+Z]|-|Cut [Ctrl+X]|…", so a missing,
    // moved or renamed item shows up in a single comparison.
    QStringList menus;
    QList<QAction *> items;
    for (QAction *menu : m_window->menuBar()->actions()) {
        QStringList titles;
        for (QAction *action : menu->menu()->actions()) {
            QString title = action->isSeparator() ? QStringLiteral("-") : action->text();
            // shortcut() gives the first key of an action alone. "Move to Trash" therefore appears
            // with [Del], and its second key, Ctrl+Backspace, is left to the tests that press it.
            if (!action->shortcut().isEmpty())
                title += QStringLiteral(" [%1]").arg(action->shortcut().toString(QKeySequence::NativeText));
            titles.append(title);
            items.append(action);
        }
        menus.append(menu->text() + QStringLiteral(": ") + titles.join(u'|'));
    }
    // The platform decides the key for preferences and may have none. value(0) then gives an empty
    // sequence, and the expected text carries no brackets, just as the loop above adds none.
    const QKeySequence preferences = QKeySequence::keyBindings(QKeySequence::Preferences).value(0);
    const QString configure = QStringLiteral("Configure Vantrello…")
        + (preferences.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(preferences.toString(QKeySequence::NativeText)));
    EXPECT_EQ(menus, (QStringList{
                         "&File: Quick Search [Ctrl+Shift+Space]|Show Shelf [Ctrl+Shift+S]|Rescan Library [Ctrl+R]|-|"
                         "Find Duplicates… [Ctrl+Shift+D]|Clean Up… [Ctrl+Shift+K]|-|Close Window [Ctrl+W]|Quit [Ctrl+Q]",
                         "&Edit: Undo [Ctrl+Z]|-|Cut [Ctrl+X]|Copy [Ctrl+C]|Paste [Ctrl+V]|Select All [Ctrl+A]|-|"
                         "Rename… [F2]|Move to Trash [Del]",
                         "&View: Show as Grid [Ctrl+1]|Show as List [Ctrl+2]|Show Inspector [Ctrl+I]|"
                         "Switch Look (Playful / Minimal) [Ctrl+Shift+L]|Bigger Thumbnails [Ctrl++]|"
                         "Smaller Thumbnails [Ctrl+-]|-",
                         "&Go: Back [Alt+Left]|-|Home [Alt+Home]|Ask Vantrello|Recents|Screenshots|Downloaded From|"
                         "Auto-Sort|Duplicates|Clean Up|Large Files|Never Opened|Storage",
                         "&Settings: " + configure,
                         "&Help: Check for Updates…|-|About Vantrello",
                     }));
    // The desktop keeps Super combinations for itself, and no title names a
    // key the menu already shows.
    for (const QAction *action : std::as_const(items)) {
        // Unlike the titles above, this covers the additional keys too, and each step of a
        // shortcut made of several key presses.
        for (const QKeySequence &keys : action->shortcuts()) {
            for (int i = 0; i < keys.count(); ++i)
                EXPECT_FALSE(keys[i].keyboardModifiers() & Qt::MetaModifier) << action->text().toStdString();
        }
        EXPECT_FALSE(action->text().contains(QLatin1String("Ctrl"))) << action->text().toStdString();
    }
}

// The Go menu's pages, and Back, which clicks the shown page's own Back
// button (the one holding the back keys).
TEST_F(VantrelloCommandsTest, GoItemsShowThePagesAndBackPressesThePagesBackButton)
{
    item(QStringLiteral("Duplicates"))->trigger();
    EXPECT_EQ(m_app->sidebar()->kind, SidebarItem::Kind::duplicates);
    press(Qt::ALT | Qt::Key_Home);
    EXPECT_EQ(m_app->sidebar()->kind, SidebarItem::Kind::home);

    QAction *back = item(QStringLiteral("Back"));
    ASSERT_TRUE(back);
    back->trigger(); // no page with a way back: nothing happens
    // The button arrives long after the menus were installed, so the item has to look for it at
    // the moment it is triggered. Its object name is the one mark it is given here.
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("backButton"));
    static_cast<QSplitter *>(m_window->centralWidget())->addWidget(button);
    QSignalSpy clicked(button, &QToolButton::clicked);
    back->trigger();
    EXPECT_EQ(clicked.size(), 1);
    // A hidden button stands for a page that is no longer shown: the count must stay at 1.
    button->hide();
    back->trigger();
    EXPECT_EQ(clicked.size(), 1);
}

// Ctrl+Z in a text field undoes its typing, as Edit ▸ Undo does there.
TEST_F(VantrelloCommandsTest, UndoGoesToTheFieldWhileEditing)
{
    // A line edit gathers uninterrupted typing into one undo step, so a single undo takes away all
    // three letters.
    focusField();
    QTest::keyClicks(m_field, QStringLiteral("abc"));
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(m_field->text(), QString());
    QTest::keyClicks(m_field, QStringLiteral("xyz"));
    // Triggering the action directly leaves the focus in the field, so the item still finds the
    // text to undo.
    item(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(m_field->text(), QString());
}

TEST_F(VantrelloCommandsTest, ViewShortcutsChangeAndStoreTheViewSettings)
{
    // List first, then grid: whatever the mode was at the start, the second press has to change
    // it. The stored string is checked beside the state, since a later launch would read that one.
    press(Qt::CTRL | Qt::Key_2);
    EXPECT_EQ(m_app->viewMode(), ViewMode::list);
    EXPECT_EQ(m_defaults->stringValue(QStringLiteral("viewMode")), QStringLiteral("list"));
    press(Qt::CTRL | Qt::Key_1);
    EXPECT_EQ(m_app->viewMode(), ViewMode::grid);
    EXPECT_EQ(m_defaults->stringValue(QStringLiteral("viewMode")), QStringLiteral("grid"));

    // One key goes both ways: from playful to minimal, and back at the second press.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    EXPECT_EQ(m_app->look(), Look::minimal);
    EXPECT_EQ(m_defaults->stringValue(QStringLiteral("look")), QStringLiteral("minimal"));
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    EXPECT_EQ(m_app->look(), Look::playful);
}

TEST_F(VantrelloCommandsTest, InspectorItemTitleFollowsTheState)
{
    press(Qt::CTRL | Qt::Key_I);
    EXPECT_TRUE(m_app->showInspector());
    EXPECT_TRUE(item(QStringLiteral("Hide Inspector")));
    // The title is replaced, not joined by a second item, so the old one is no longer found.
    EXPECT_FALSE(item(QStringLiteral("Show Inspector")));

    press(Qt::CTRL | Qt::Key_I);
    EXPECT_FALSE(m_app->showInspector());
    EXPECT_TRUE(item(QStringLiteral("Show Inspector")));

    // Whoever changes the state, the title follows.
    m_app->setShowInspector(true);
    // The change above went through the state and not through the action, so the title has to
    // follow the state itself rather than count its own triggers.
    EXPECT_TRUE(item(QStringLiteral("Hide Inspector")));
}

TEST_F(VantrelloCommandsTest, ThumbnailSizeStepsWithinItsLimits)
{
    struct Step
    {
        double from;
        QKeyCombination keys;
        double to;
    };
    // A step is 20, and the sizes run from 90 to 260: 250 + 20 = 270 is cut to 260, and 95 - 20 =
    // 75 is raised to 90. Growing checks the upper limit and shrinking the lower one, which is why
    // 500 shrinks to 480 and 40 grows to 60. Ctrl+= does the same as Ctrl++, which needs Shift on
    // many keyboards.
    const QList<Step> steps = {
        {140, Qt::CTRL | Qt::Key_Plus, 160},  {250, Qt::CTRL | Qt::Key_Plus, 260},
        {260, Qt::CTRL | Qt::Key_Plus, 260},  {140, Qt::CTRL | Qt::Key_Equal, 160},
        {140, Qt::CTRL | Qt::Key_Minus, 120}, {95, Qt::CTRL | Qt::Key_Minus, 90},
        {90, Qt::CTRL | Qt::Key_Minus, 90},
        // A stored size outside the limits: only the step's own limit applies.
        {500, Qt::CTRL | Qt::Key_Plus, 260},  {500, Qt::CTRL | Qt::Key_Minus, 480},
        {40, Qt::CTRL | Qt::Key_Plus, 60},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(step.from).arg(QKeySequence(step.keys).toString()).toStdString());
        // Each row starts from its own size, so the rows do not depend on their order.
        m_app->setTileSize(step.from);
        press(step.keys);
        EXPECT_EQ(m_app->tileSize(), step.to);
        // A value that was never stored reads as 0 here, which matches none of the expected sizes.
        EXPECT_EQ(m_defaults->value(QStringLiteral("tileSize")).value_or(QJsonValue()).toDouble(), step.to);
    }
}

TEST_F(VantrelloCommandsTest, SelectAllTakesTheVisibleFilesOrTheFieldText)
{
    // Plays the part of a page that reports which files it lists; selecting all works from that
    // report and not from the whole store.
    m_app->fileSelection().setVisibleURLs(QStringList{m_invoice, m_photo});
    press(Qt::CTRL | Qt::Key_A);
    EXPECT_EQ(m_app->selection(), (QSet<QString>{m_invoice, m_photo}));

    // A page without a file list leaves no visible files: nothing is selected.
    m_app->fileSelection().clearVisibleURLs();
    // Both files are still selected from the press before, so an empty selection afterwards shows
    // that the command replaced it instead of leaving it alone.
    press(Qt::CTRL | Qt::Key_A);
    EXPECT_TRUE(m_app->selection().isEmpty());

    // A visible file is offered again, so the empty selection at the end proves that the key went
    // to the field and not that there was nothing to select.
    m_app->fileSelection().setVisibleURLs(QStringList{m_invoice});
    focusField();
    QTest::keyClicks(m_field, QStringLiteral("invoices"));
    press(Qt::CTRL | Qt::Key_A);
    EXPECT_EQ(m_field->selectedText(), QStringLiteral("invoices"));
    EXPECT_TRUE(m_app->selection().isEmpty());
}

TEST_F(VantrelloCommandsTest, DestinationCommandsClearTheSearch)
{
    const QList<std::pair<QKeyCombination, SidebarItem::Kind>> cases = {
        {Qt::CTRL | Qt::SHIFT | Qt::Key_D, SidebarItem::Kind::duplicates},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_K, SidebarItem::Kind::cleanup},
    };
    for (const auto &[keys, kind] : cases) {
        // Page and search are put back for each case; otherwise the query would already be empty
        // at the second one.
        m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::home));
        m_app->setQuery(QStringLiteral("pdfs"));
        press(keys);
        EXPECT_TRUE(m_app->query().isEmpty());
        ASSERT_TRUE(m_app->sidebar());
        EXPECT_EQ(m_app->sidebar()->kind, kind);
    }
}

TEST_F(VantrelloCommandsTest, CopyTakesTheFieldTextWhileEditingElseTheSelectedFiles)
{
    // The clipboard is shared by the whole process, so text left by another test could make a
    // check pass.
    QApplication::clipboard()->clear();
    // The file stays selected while the field is edited, so a copy that went to the files by
    // mistake would appear in m_copiedFiles.
    m_app->setSelection({m_invoice});

    focusField();
    QTest::keyClicks(m_field, QStringLiteral("large videos"));
    // Start and length: (0, 5) is "large", and (6, 6) further down is "videos", past the space at
    // index 5.
    m_field->setSelection(0, 5);
    press(Qt::CTRL | Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("large"));
    EXPECT_TRUE(m_copiedFiles.isEmpty());
    // Chosen with the mouse, the focus stays in the field.
    m_field->setSelection(6, 6);
    item(QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("videos"));
    EXPECT_TRUE(m_copiedFiles.isEmpty());

    focusFiles();
    press(Qt::CTRL | Qt::Key_C);
    // One inner list for each copy, holding the files of that copy.
    EXPECT_EQ(m_copiedFiles, (QList<QStringList>{{m_invoice}}));

    m_app->setSelection({});
    press(Qt::CTRL | Qt::Key_C);
    // Still the one copy from before: with nothing selected no further copy is made, not even an
    // empty one.
    EXPECT_EQ(m_copiedFiles.size(), 1);
}

TEST_F(VantrelloCommandsTest, CutAndPasteGoToTheField)
{
    focusField();
    QTest::keyClicks(m_field, QStringLiteral("old name"));
    // Four characters are cut, "old" and the space after it, which is why the pasted text ends in
    // a space.
    m_field->setSelection(0, 4);
    press(Qt::CTRL | Qt::Key_X);
    EXPECT_EQ(m_field->text(), QStringLiteral("name"));
    // The cut leaves the cursor at the start, where pasting would just restore "old name"; at the
    // end it gives a text that tells a paste from an undo.
    m_field->end(false);
    press(Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(m_field->text(), QStringLiteral("nameold "));
}

TEST_F(VantrelloCommandsTest, PasteFromTheMenuKeepsWhatFitsInASearchField)
{
    auto *search = new SearchField;
    // Eight characters fit and two are typed, so six of the ten on the clipboard go in: "ab" +
    // "012345". The rest is cut off; the paste as a whole is not refused.
    search->setMaxLength(8);
    static_cast<QSplitter *>(m_window->centralWidget())->addWidget(search);
    search->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), search);
    QTest::keyClicks(search, QStringLiteral("ab"));
    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789"));
    ASSERT_TRUE(item(QStringLiteral("Paste")));
    item(QStringLiteral("Paste"))->trigger();
    EXPECT_EQ(search->text(), QStringLiteral("ab012345"));
}

TEST_F(VantrelloCommandsTest, MoveToTrashDeletesToLineStartWhileEditingElseTrashesTheSelection)
{
    // Stays selected through both editing parts, so a key press that reached the file command
    // would trash a real file.
    m_app->setSelection({m_invoice});

    // Not the editors' own Ctrl+Backspace, which deletes one word.
    focusField();
    QTest::keyClicks(m_field, QStringLiteral("hello big world"));
    // Position 10 is right after "hello big ". Deleting to the start of the line leaves "world",
    // while deleting one word would leave "hello world".
    m_field->setCursorPosition(10);
    press(Qt::CTRL | Qt::Key_Backspace);
    EXPECT_EQ(m_field->text(), QStringLiteral("world"));

    m_notes->setFocus();
    QTest::keyClicks(m_notes, QStringLiteral("first line"));
    QTest::keyClick(m_notes, Qt::Key_Return);
    QTest::keyClicks(m_notes, QStringLiteral("hello big world"));
    // Five steps left from the end put the cursor before "world" on the second line. The first
    // line must survive: the deletion stops at the start of the line, not of the text.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(m_notes, Qt::Key_Left);
    press(Qt::CTRL | Qt::Key_Backspace);
    EXPECT_EQ(m_notes->toPlainText(), QStringLiteral("first line\nworld"));
    waitForBackgroundWork(QDeadlineTimer::Forever); // a trash would have run by now
    // Background work may post its results to this thread; they are delivered here, before the
    // file is looked at, so that a late effect cannot be missed.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(QFile::exists(m_invoice));

    // With nothing selected the key does nothing.
    focusFiles();
    m_app->setSelection({});
    press(Qt::CTRL | Qt::Key_Backspace);
    waitForBackgroundWork(QDeadlineTimer::Forever);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(QFile::exists(m_invoice));

    m_app->setSelection({m_invoice});
    press(Qt::CTRL | Qt::Key_Backspace);
    // Now the focus is on the files and one is selected, so the same key trashes it. The store is
    // waited for separately below, because the file can be gone from disk before its entry is
    // dropped.
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(m_invoice); }));
    EXPECT_TRUE(QFile::exists(m_photo));
    EXPECT_TRUE(waitFor([&] { return !m_store->item(m_invoice); }));
}

// Delete is the menu entry's key (Ctrl+Backspace its second): on the files
// it chooses "Move to Trash" itself (whatever that entry asks before trashing); in a text field
// or text view it deletes a character as always.
TEST_F(VantrelloCommandsTest, DeleteChoosesMoveToTrashOutsideText)
{
    QAction *trash = item(QStringLiteral("Move to Trash"));
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->shortcut(), QKeySequence(Qt::Key_Delete));
    // Tells the two meanings of the key apart: the spy counts choices of the entry, which deleting
    // a character must not cause.
    QSignalSpy chosen(trash, &QAction::triggered);
    m_app->setSelection({m_invoice});

    focusField();
    QTest::keyClicks(m_field, QStringLiteral("hello"));
    // Delete removes the character after the cursor, so the cursor has to stand at the start; at
    // the end the key would change nothing and the check would prove nothing.
    m_field->setCursorPosition(0);
    press(QKeyCombination(Qt::Key_Delete));
    EXPECT_EQ(m_field->text(), QStringLiteral("ello"));
    m_notes->setFocus();
    QTest::keyClicks(m_notes, QStringLiteral("notes"));
    m_notes->moveCursor(QTextCursor::Start);
    press(QKeyCombination(Qt::Key_Delete));
    EXPECT_EQ(m_notes->toPlainText(), QStringLiteral("otes"));
    EXPECT_TRUE(chosen.isEmpty());

    focusFiles();
    press(QKeyCombination(Qt::Key_Delete));
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(m_invoice); }));
    EXPECT_TRUE(QFile::exists(m_photo));
}

TEST_F(VantrelloCommandsTest, RescanFindsNewFiles)
{
    // Created after the scan in SetUp, so the store can learn of it through the rescan alone.
    const QString added = m_home.createFile(QStringLiteral("Documents/added.txt"), "new");
    // Listening starts before the key is pressed, so even a very quick scan is counted.
    QSignalSpy finished(m_store.get(), &LibraryStore::scanFinished);
    press(Qt::CTRL | Qt::Key_R);
    ASSERT_TRUE(waitFor([&] { return finished.count() >= 1; }));
    EXPECT_TRUE(m_store->item(added));
}

TEST_F(VantrelloCommandsTest, PanelItemsToggleTheirPanels)
{
    QAction *quickSearch = item(QStringLiteral("Quick Search"));
    ASSERT_TRUE(quickSearch);
    // The panel is made at its first use: null before, then kept, and merely hidden when the item
    // is triggered again.
    EXPECT_FALSE(m_quickSearch->panel());
    quickSearch->trigger();
    ASSERT_TRUE(m_quickSearch->panel());
    EXPECT_TRUE(m_quickSearch->panel()->isVisible());
    quickSearch->trigger();
    EXPECT_FALSE(m_quickSearch->panel()->isVisible());

    // The shelf keeps its title in both states.
    QApplication::setActiveWindow(m_window.get());
    // The quick search panel may have taken the activation, and the shelf's key needs the window
    // with the menus to be active again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    focusFiles();
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    ASSERT_TRUE(m_shelf.panel());
    EXPECT_TRUE(m_shelf.panel()->isVisible());
    EXPECT_TRUE(item(QStringLiteral("Show Shelf")));
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    // It fades out first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_shelf.panel()->isVisible(); }));
}

TEST_F(VantrelloCommandsTest, EveryMainWindowOfTheRunningApplicationHasTheCommands)
{
    // From here on the windows are the application's own. The fixture's widgets are gone with this
    // one, so focusFiles(), focusField() and item() must not be used in this test.
    m_window.reset();
    Application application(*m_store, *m_app);
    application.start();
    // The test closes the last window twice and goes on; with Qt's default the first close would
    // ask the program to quit.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    // Counts visible windows alone, so one that is hidden, or closed and waiting for its deletion,
    // does not count.
    const auto mainWindows = [] {
        QList<MainWindow *> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<MainWindow *>(widget); window && window->isVisible())
                windows.append(window);
        }
        return windows;
    };
    // Exactly one "Select All": none means the menus were never installed, two that they were
    // installed twice in the same window.
    const auto hasCommands = [](QMainWindow *window) {
        const QList<QAction *> actions = window->menuBar()->findChildren<QAction *>();
        return std::count_if(actions.cbegin(), actions.cend(),
                             [](const QAction *action) { return action->text() == QStringLiteral("Select All"); })
            == 1;
    };

    // The first window comes a few turns of the event loop after the start.
    QList<MainWindow *> windows;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        windows = mainWindows();
        return !windows.isEmpty();
    }));
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(hasCommands(windows.first()));
    ASSERT_TRUE(m_app->sidebar());
    EXPECT_EQ(m_app->sidebar()->kind, SidebarItem::Kind::home);

    // Shown again: the commands are not added twice.
    windows.first()->hide();
    application.reopenMainWindowIfNeeded();
    windows = mainWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(hasCommands(windows.first()));

    // After the last window closed, reopening makes a new one, with commands.
    const QPointer<MainWindow> closed = windows.first();
    // The window deletes itself after closing, in a later turn of the event loop; the QPointer
    // turning null shows that it is really gone and not just hidden.
    closed->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }));
    EXPECT_TRUE(mainWindows().isEmpty());
    application.reopenMainWindowIfNeeded();
    windows = mainWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(hasCommands(windows.first()));

    // The reminder's click: no search, the clean-up page, the window forward.
    m_app->setQuery(QStringLiteral("pdfs"));
    // Closed first, so the click has to make a window and not just raise one.
    windows.first()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindows().isEmpty(); }));
    application.openCleanupFromNotification();
    EXPECT_TRUE(m_app->query().isEmpty());
    EXPECT_EQ(m_app->sidebar()->kind, SidebarItem::Kind::cleanup);
    windows = mainWindows();
    ASSERT_EQ(windows.size(), 1);
    // Deleted by hand while the application, the state and the store it was built on still exist;
    // those go when the test and the fixture end.
    delete windows.first();
}

TEST_F(VantrelloCommandsTest, SettingsItemOpensTheSettings)
{
    // A window of its own, because the fixture's menus were installed without a settings callback.
    // It is never shown, as triggering an action does not need it.
    QMainWindow window;
    int opened = 0;
    installMenuCommands(&window, *m_app, *m_store,
                        {m_quickSearch.get(), &m_shelf, m_updates.get(), [&opened] { ++opened; }});
    QAction *settings = nullptr;
    // item() searches the fixture's window, so the action is looked up here; on a mismatch the
    // ternary keeps what was found so far.
    for (QAction *action : window.menuBar()->findChildren<QAction *>())
        settings = action->text() == QStringLiteral("Configure Vantrello…") ? action : settings;
    ASSERT_TRUE(settings);
    // Compares the full list of the platform's keys, which holds as well where that list is empty.
    EXPECT_EQ(settings->shortcuts(), QKeySequence::keyBindings(QKeySequence::Preferences));
    settings->trigger();
    EXPECT_EQ(opened, 1);
}

} // namespace
