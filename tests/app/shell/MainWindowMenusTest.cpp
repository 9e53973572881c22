// The menus and the undo notice on the real main window, over a real store
// whose files go to the temporary home's real Trash and come back.
#include "Vantrello/app/fileops/RenameSheet.h"
#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/search/AskView.h"
#include "Vantrello/app/search/SearchResultsView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/SidebarView.h"
#include "Vantrello/app/shell/UndoNotice.h"
#include "Vantrello/app/shell/VantrelloCommands.h"
#include "Vantrello/fileops/AutoSorter.h"
#include "Vantrello/fileops/Renamer.h"
#include "Vantrello/platform/BuildConfig.h"
#include "Vantrello/store/UndoHistory.h"
#include "app/PaletteScreenshots.h"
#include "app/TabWalk.h"
#include "store/StoreFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

class MainWindowMenusTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        const QDateTime now = QDateTime::currentDateTime();
        // Newest first on the Recents page: c, b, a.
        m_a = m_home.createFile(QStringLiteral("Documents/a.txt"), "a", now.addSecs(-300));
        m_b = m_home.createFile(QStringLiteral("Documents/b.txt"), "b", now.addSecs(-200));
        m_c = m_home.createFile(QStringLiteral("Documents/c.txt"), "c", now.addSecs(-100));
        makeStore();
        ASSERT_TRUE(refreshAndWait());
        m_app = std::make_unique<AppState>(*m_defaults);
        m_sorter = std::make_unique<AutoSorter>(*m_defaults, m_home.filePath(QStringLiteral("sort-undo.json")));
        m_renamer = std::make_unique<Renamer>(m_home.filePath(QStringLiteral("rename-undo.json")));
        m_history = std::make_unique<UndoHistory>(*m_store, *m_sorter, *m_renamer);

        m_window = new MainWindow(*m_store, *m_app);
        MenuTargets targets;
        targets.undo = m_history.get();
        targets.settings = m_defaults.get();
        installMenuCommands(m_window, *m_app, *m_store, targets);
        m_window->showUndoNotices(*m_history);
        m_window->resize(1100, 640);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
        ASSERT_TRUE(waitFor([&] { return !m_sorter->isReadingUndoRecord() && !m_renamer->isReadingUndoRecord(); }));
    }

    void TearDown() override
    {
        delete m_window.data();
        m_history.reset();
        m_renamer.reset();
        m_sorter.reset();
        StoreFixture::TearDown();
        m_app.reset();
    }

    static void press(QKeyCombination keys)
    {
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    }

    // The Recents page, its files listed and the keyboard in the list.
    QAbstractItemView *showRecents()
    {
        m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::recents));
        FileCollectionView *files = nullptr;
        const bool listed = waitFor([&] {
            QWidget *page = m_window->router()->currentPage();
            files = page ? page->findChild<FileCollectionView *>() : nullptr;
            return files && files->isVisible() && files->sorted().size() == 3;
        });
        if (!listed)
            return nullptr;
        files->currentView()->setFocus();
        return files->currentView();
    }

    QString m_a;
    QString m_b;
    QString m_c;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AutoSorter> m_sorter;
    std::unique_ptr<Renamer> m_renamer;
    std::unique_ptr<UndoHistory> m_history;
    QPointer<MainWindow> m_window;
};

} // namespace

// Delete trashes the selection, the notice tells of it with Undo, the next
// file is selected with the keyboard still in the list, and Ctrl+Z puts the
// file back.
TEST_F(MainWindowMenusTest, DeleteTrashesAndCtrlZPutsBack)
{
    QAbstractItemView *list = showRecents();
    ASSERT_TRUE(list);
    UndoNotice *notice = m_window->undoNotice();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisible());

    m_app->setSelection({m_b});
    press(QKeyCombination(Qt::Key_Delete));
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    EXPECT_FALSE(QFile::exists(m_b));
    EXPECT_EQ(notice->textLabel()->text(), QStringLiteral("b.txt moved to the Trash"));
    EXPECT_TRUE(notice->undoButton()->isVisible());
    // The file after it (the older a.txt) takes its place in the selection.
    ASSERT_TRUE(waitFor([&] { return m_app->selection() == QSet<QString>{m_a}; }));
    EXPECT_EQ(QApplication::focusWidget(), list);

    press(Qt::CTRL | Qt::Key_Z);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(m_b); }));
    ASSERT_TRUE(waitFor([&] { return notice->textLabel()->text() == QStringLiteral("1 file put back from the Trash."); }));
    EXPECT_FALSE(notice->undoButton()->isVisible());

    // The notice's own Undo does the same; its close button hides it.
    m_app->setSelection({m_a, m_c});
    list->setFocus();
    press(QKeyCombination(Qt::Key_Delete));
    ASSERT_TRUE(waitFor([&] { return notice->textLabel()->text() == QStringLiteral("2 files moved to the Trash"); }));
    QTest::mouseClick(notice->undoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(m_a) && QFile::exists(m_c); }));
    ASSERT_TRUE(waitFor([&] { return !notice->undoButton()->isVisible(); }));
    QTest::mouseClick(notice->findChild<QToolButton *>(QStringLiteral("noticeClose")), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
}

// What Delete moves is what the page shows selected: a new search drops the
// file the last one selected, and the notice names the file that went.
TEST_F(MainWindowMenusTest, DeleteAfterASecondSearchTrashesOnlyWhatItShowsSelected)
{
    const QString alpha = m_home.createFile(QStringLiteral("Documents/alphaquill notes.txt"), "a");
    const QString beta = m_home.createFile(QStringLiteral("Documents/betaquill plan.txt"), "b");
    ASSERT_TRUE(refreshAndWait());
    QLineEdit *field = m_window->searchField();
    // Types a search and waits for its one file to be listed.
    const auto search = [&](const QString &text, const QString &expected) {
        press(Qt::CTRL | Qt::Key_F);
        QTest::keyClicks(QApplication::focusWidget(), text);
        return waitFor([&] {
            auto *page = qobject_cast<SearchResultsView *>(m_window->router()->currentPage());
            return page && !page->isSearching() && page->collectionView()->isVisible()
                && page->collectionView()->sorted().size() == 1
                && page->collectionView()->sorted().first().path() == expected;
        });
    };
    UndoNotice *notice = m_window->undoNotice();
    ASSERT_TRUE(notice);

    ASSERT_TRUE(search(QStringLiteral("alphaquill"), alpha));
    press(QKeyCombination(Qt::Key_Down));
    ASSERT_EQ(m_app->selection(), QSet<QString>{alpha});
    ASSERT_TRUE(search(QStringLiteral("betaquill"), beta));
    EXPECT_TRUE(m_app->selection().isEmpty());

    // Delete with nothing shown selected moves nothing.
    m_window->router()->currentPage()->findChild<FileCollectionView *>()->currentView()->setFocus();
    press(QKeyCombination(Qt::Key_Delete));
    QApplication::processEvents();
    EXPECT_TRUE(QFile::exists(alpha));
    EXPECT_TRUE(QFile::exists(beta));
    EXPECT_FALSE(notice->isVisible());

    press(Qt::CTRL | Qt::Key_F);
    EXPECT_EQ(field->text(), QStringLiteral("betaquill"));
    press(QKeyCombination(Qt::Key_Down));
    ASSERT_EQ(m_app->selection(), QSet<QString>{beta});
    press(QKeyCombination(Qt::Key_Delete));
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->textLabel()->text(), QStringLiteral("betaquill plan.txt moved to the Trash"));
    EXPECT_FALSE(QFile::exists(beta));
    EXPECT_TRUE(QFile::exists(alpha));
}

TEST_F(MainWindowMenusTest, F2RenamesTheSelectionAndCtrlWClosesTheWindow)
{
    ASSERT_TRUE(showRecents());
    m_app->setSelection({m_c});
    press(QKeyCombination(Qt::Key_F2));
    ASSERT_TRUE(m_app->renameItems());
    ASSERT_EQ(m_app->renameItems()->size(), 1);
    EXPECT_EQ(m_app->renameItems()->first().path(), m_c);
    ASSERT_TRUE(waitFor([&] { return m_window->renameSheet() && m_window->renameSheet()->isVisible(); }));
    // What is typed at once is the file's new name.
    ASSERT_TRUE(waitFor([&] {
        auto *sheet = qobject_cast<RenameSheet *>(m_window->renameSheet());
        return sheet && QApplication::focusWidget() == sheet->rowsView();
    }));
    m_window->renameSheet()->reject();
    ASSERT_TRUE(waitFor([&] { return !m_window->renameSheet(); }));

    QApplication::setActiveWindow(m_window);
    m_window->sidebar()->setFocus();
    press(Qt::CTRL | Qt::Key_W);
    EXPECT_FALSE(m_window->isVisible());
}

// Go ▸ Ask Vantrello puts the keyboard in the question field each time,
// wherever it was: typing asks instead of searching the library.
TEST_F(MainWindowMenusTest, GoAskPutsTheKeyboardInTheQuestion)
{
    const auto item = [&](const QString &text) {
        QAction *found = nullptr;
        for (QAction *action : m_window->menuBar()->findChildren<QAction *>())
            found = action->text() == text ? action : found;
        return found;
    };
    QAction *ask = item(QStringLiteral("Ask Vantrello"));
    QAction *home = item(QStringLiteral("Home"));
    ASSERT_TRUE(ask && home);
    for (int time = 0; time < 2; ++time) {
        home->trigger();
        m_window->searchField()->setFocus();
        ask->trigger();
        auto *page = qobject_cast<AskView *>(m_window->router()->currentPage());
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == page->questionField(); })) << time;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("when"));
        EXPECT_TRUE(page->questionField()->text().endsWith(QStringLiteral("when")));
        EXPECT_TRUE(m_app->query().isEmpty());
        EXPECT_EQ(m_window->router()->currentPage(), page);
    }
}

TEST_F(MainWindowMenusTest, AboutNamesTheVersionAndWhereTheFilesLive)
{
    QAction *about = nullptr;
    for (QAction *action : m_window->menuBar()->findChildren<QAction *>())
        about = action->text() == QStringLiteral("About Vantrello") ? action : about;
    ASSERT_TRUE(about);
    about->trigger();
    auto *dialog = m_window->findChild<QDialog *>(QStringLiteral("aboutDialog"));
    ASSERT_TRUE(dialog);
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Version %1").arg(QStringLiteral(VANTRELLO_VERSION))))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("~/.local/share/Vantrello"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("~/.config/Vantrello"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("~/.local/share/Vantrello/text-cache.json")))
        << texts.join(u'|').toStdString();

    // Keyboard only: it opens in the first folder, whose text can be
    // selected and copied, and Tab goes through the folders to Close.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QList<QWidget *> stops;
    for (const QString &path : {QStringLiteral("~/.local/share/Vantrello"), QStringLiteral("~/.config/Vantrello"),
                                QStringLiteral("~/.local/share/Vantrello/text-cache.json")}) {
        for (QLabel *label : dialog->findChildren<QLabel *>())
            stops.append(label->text() == path ? label : nullptr);
        stops.removeAll(nullptr);
    }
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        stops.append(button);
    expectTabCycle(stops, "about");
    dialog->reject();

    grabInLightAndDark(QStringLiteral("about"), [&]() -> QWidget * {
        about->trigger();
        auto *shown = m_window->findChildren<QDialog *>(QStringLiteral("aboutDialog")).constLast();
        shown->adjustSize();
        return shown;
    });
}

// The notice after a move to the Trash and after its undo, in a light and a
// dark palette, for reviewers to look at (screenshots/ beside the test).
TEST_F(MainWindowMenusTest, NoticeScreenshots)
{
    ASSERT_TRUE(showRecents());
    m_app->setSelection({m_a, m_b, m_c});
    press(QKeyCombination(Qt::Key_Delete));
    ASSERT_TRUE(waitFor([&] { return m_history->noticeOffersUndo(); }));
    grabInLightAndDark(QStringLiteral("trash-notice"), [&]() -> QWidget * { return m_window; });

    m_home.createFile(QStringLiteral("Documents/c.txt"), "a new c");
    ASSERT_TRUE(m_history->undoTrash());
    ASSERT_TRUE(waitFor([&] { return !m_history->noticeOffersUndo() && QFile::exists(m_a); }));
    grabInLightAndDark(QStringLiteral("trash-notice-undone"), [&]() -> QWidget * { return m_window; });
}
