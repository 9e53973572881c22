#include "Vantrello/app/cleanup/CleanupView.h"
#include "Vantrello/app/fileops/RenameRowsModel.h"
#include "Vantrello/app/fileops/RenameSheet.h"
#include "Vantrello/app/library/FileBrowser.h"
#include "Vantrello/app/library/HomeView.h"
#include "Vantrello/app/search/SearchResultsView.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/EmptyStateView.h"
#include "Vantrello/app/shell/MainToolbar.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/PageHeader.h"
#include "Vantrello/app/shell/SidebarModel.h"
#include "Vantrello/app/shell/SidebarView.h"
#include "Vantrello/app/shell/TextTones.h"
#include "app/PaletteScreenshots.h"
#include "app/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>

namespace {

using Kind = SidebarItem::Kind;

class MainWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        makeLibrary({{"Documents/a.pdf", FileCategory::documents}, {"Documents/c.png", FileCategory::images}});
    }

    void destroyViews() override
    {
        m_window.reset();
        // Windows opened through the installed action delete themselves.
        QList<QPointer<MainWindow>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<MainWindow *>(widget))
                windows.append(window);
        }
        for (const QPointer<MainWindow> &window : windows)
            delete window.data();
    }

    MainWindow &makeWindow()
    {
        m_window = std::make_unique<MainWindow>(*m_store, *m_app);
        m_window->show();
        return *m_window;
    }

    // What the detail area shows, as the user reads it: the heading of a
    // file page, or the page's kind.
    QString shownPage() const
    {
        QWidget *current = m_window->router()->currentPage();
        if (qobject_cast<HomeView *>(current))
            return QStringLiteral("Home");
        if (qobject_cast<CleanupView *>(current))
            return QStringLiteral("Clean Up");
        if (auto *browser = qobject_cast<FileBrowser *>(current))
            return browser->header()->title();
        if (auto *search = qobject_cast<SearchResultsView *>(current))
            return search->header()->title() + QStringLiteral(" | ") + search->query();
        return QStringLiteral("(another page)");
    }

    void clickSidebar(const SidebarItem &item)
    {
        clickRow(m_window->sidebar()->view(), m_window->sidebar()->model()->indexOf(item));
    }

    static QList<MainWindow *> visibleMainWindows()
    {
        QList<MainWindow *> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<MainWindow *>(widget); window && window->isVisible())
                windows.append(window);
        }
        return windows;
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, WindowShape)
{
    MainWindow &window = makeWindow();
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    // The tests' screen is a small laptop's (940×600), smaller than the
    // window would like to be: it opens as large as the screen lets it,
    // every edge in sight.
    const QRect screen = window.screen()->availableGeometry();
    ASSERT_LT(screen.width(), 1240);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.frameGeometry().width() << "x"
                                                         << window.frameGeometry().height();
    EXPECT_EQ(window.frameGeometry().size(), screen.size());
    EXPECT_LE(window.minimumWidth(), 940);
    EXPECT_LE(window.minimumHeight(), 600);
    EXPECT_EQ(window.searchField()->placeholderText(), QStringLiteral("Try “pdfs from last week over 5 MB”"));
    EXPECT_EQ(shownPage(), QStringLiteral("Home"));
    EXPECT_FALSE(window.inspector()->isVisible());
}

// A live switch to dark, as the desktop makes it, repaints the "See all"
// links and the search field's clear button in colours that read on the
// new background.
TEST_F(MainWindowTest, ALiveSwitchToDarkRepaintsLinksAndTheClearButton)
{
    makeLibrary({{"Documents/a.pdf", FileCategory::documents}, {"Downloads/d.zip", FileCategory::archives}});
    const QPalette saved = QApplication::palette();
    setSessionPalette(QApplication::style()->standardPalette());
    MainWindow &window = makeWindow();
    // The strongest contrast a widget's pixels have against `background`:
    // that of its text or symbol.
    const auto strongest = [](QWidget *widget, const QColor &background) {
        const QImage image = widget->grab().toImage();
        double best = 1.0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, contrastRatio(image.pixelColor(x, y), background));
        }
        return best;
    };
    for (const bool dark : {false, true}) {
        setSessionPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        QToolButton *seeAll = nullptr;
        ASSERT_TRUE(waitFor([&] {
            seeAll = window.findChild<QToolButton *>(QStringLiteral("seeAll"));
            return seeAll && seeAll->isVisible();
        }));
        const QColor page = seeAll->palette().color(QPalette::Window);
        EXPECT_GE(strongest(seeAll, page), 4.5) << dark;
        // The link keeps its own hue: it is no plain text.
        const QColor link = seeAll->palette().color(QPalette::ButtonText);
        EXPECT_NE(link, seeAll->palette().color(QPalette::Text)) << dark;

        window.searchField()->setText(QStringLiteral("pdf"));
        QToolButton *clear = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QToolButton *button : window.searchField()->findChildren<QToolButton *>())
                clear = button->isVisible() ? button : clear;
            return clear != nullptr;
        }));
        const QColor field = window.searchField()->palette().color(QPalette::Base);
        EXPECT_TRUE(waitFor([&] { return strongest(clear, field) >= 4.5; }))
            << dark << " " << strongest(clear, field);
        window.searchField()->clear();
    }
    setSessionPalette(saved);
    // The window on the small screen, its home page and then a search.
    grabInLightAndDark(QStringLiteral("main-small-screen"), [&]() -> QWidget * { return &window; });
    window.searchField()->setText(QStringLiteral("pdf"));
    grabInLightAndDark(QStringLiteral("main-small-screen-search"), [&]() -> QWidget * { return &window; });
}

// A live switch to dark, as the desktop makes it, redraws the symbols that
// are kept as pictures: that of an empty page and the toolbar's look
// switch, each then light on the dark page.
TEST_F(MainWindowTest, ALiveSwitchToDarkRedrawsTheSymbols)
{
    const QPalette saved = QApplication::palette();
    setSessionPalette(QApplication::style()->standardPalette());
    MainWindow &window = makeWindow();
    m_app->setQuery(QStringLiteral("zqxj"));
    auto *results = qobject_cast<SearchResultsView *>(window.router()->currentPage());
    ASSERT_TRUE(results);
    EmptyStateView *empty = results->findChild<EmptyStateView *>();
    ASSERT_TRUE(empty && waitFor([&] { return empty->isVisible(); }));
    QLabel *symbol = nullptr;
    for (QLabel *label : empty->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        symbol = label->pixmap().isNull() ? symbol : label;
    ASSERT_TRUE(symbol);
    expectSymbolFollowsALiveSwitchToDark(symbol, symbol->rect(), "empty page");

    auto *toolbar = window.findChild<MainToolbar *>();
    QWidget *look = nullptr;
    for (QAction *action : toolbar->actions())
        look = action->text() == QLatin1String("Look") ? toolbar->widgetForAction(action) : look;
    ASSERT_TRUE(look);
    expectSymbolFollowsALiveSwitchToDark(look, look->rect(), "look switch");
    setSessionPalette(saved);
}

TEST_F(MainWindowTest, TypingSearchesAndChoosingADestinationClearsSearchAndSelection)
{
    MainWindow &window = makeWindow();
    window.focusSearchField();
    QTest::keyClicks(window.searchField(), QStringLiteral(" pdfs "));
    EXPECT_EQ(m_app->query(), QStringLiteral(" pdfs "));
    EXPECT_EQ(shownPage(), QStringLiteral("Search | pdfs"));

    // While searching, the destination does not decide the page.
    m_app->setSelection({m_home.filePath(QStringLiteral("Documents/a.pdf"))});
    clickSidebar(SidebarItem::ofCategory(FileCategory::images));
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofCategory(FileCategory::images));
    EXPECT_TRUE(m_app->query().isEmpty());
    EXPECT_TRUE(m_app->selection().isEmpty());
    EXPECT_TRUE(window.searchField()->text().isEmpty());
    EXPECT_EQ(shownPage(), QStringLiteral("Images"));

    // Under the results no row is highlighted; the row of the destination
    // under them leads back to its page and ends the search.
    QTest::keyClicks(window.searchField(), QStringLiteral("x"));
    EXPECT_TRUE(window.sidebar()->view()->selectionModel()->selectedIndexes().isEmpty());
    clickSidebar(SidebarItem::ofCategory(FileCategory::images));
    EXPECT_TRUE(m_app->query().isEmpty());
    EXPECT_EQ(shownPage(), QStringLiteral("Images"));
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofCategory(FileCategory::images));

    // A destination set by code clears them too; a query of spaces shows it.
    m_app->setSidebar(SidebarItem::of(Kind::cleanup));
    EXPECT_TRUE(m_app->query().isEmpty());
    EXPECT_TRUE(m_app->selection().isEmpty());
    QTest::keyClicks(window.searchField(), QStringLiteral("   "));
    EXPECT_EQ(shownPage(), QStringLiteral("Clean Up"));

    // The field follows a query set by code.
    m_app->setQuery(QStringLiteral("photos"));
    EXPECT_EQ(window.searchField()->text(), QStringLiteral("photos"));
}

// Ctrl+F goes to the search field from anywhere in the window; Escape there
// empties it, and an empty field leaves Escape alone.
TEST_F(MainWindowTest, CtrlFFindsTheSearchFieldAndEscapeClearsIt)
{
    MainWindow &window = makeWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.sidebar()->view()->setFocus();
    ASSERT_FALSE(window.searchField()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(window.searchField()->hasFocus());

    QTest::keyClicks(window.searchField(), QStringLiteral("pdfs"));
    EXPECT_EQ(m_app->query(), QStringLiteral("pdfs"));
    QTest::keyClick(window.searchField(), Qt::Key_Escape);
    EXPECT_TRUE(window.searchField()->text().isEmpty());
    EXPECT_TRUE(m_app->query().isEmpty());
    EXPECT_EQ(shownPage(), QStringLiteral("Home"));
    EXPECT_TRUE(window.searchField()->hasFocus());

    // Ctrl+F again selects what the field holds, to type over it.
    QTest::keyClicks(window.searchField(), QStringLiteral("old"));
    window.sidebar()->view()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(window.searchField(), QStringLiteral("new"));
    EXPECT_EQ(window.searchField()->text(), QStringLiteral("new"));
}

// The preview takes the keyboard when it opens, so the next Escape or Space
// closes it without a click into it first.
TEST_F(MainWindowTest, ThePreviewTakesTheKeyboardAndEscapeOrSpaceClosesIt)
{
    MainWindow &window = makeWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Made only when a file is first previewed.
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("previewWindow")));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Space}) {
        // As a window manager does when the preview closes, the main window
        // is active again before the next preview.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.sidebar()->view()->setFocus();
        m_app->setQuickLookURL(m_home.filePath(QStringLiteral("Documents/a.pdf")));
        auto *preview = window.findChild<QWidget *>(QStringLiteral("previewWindow"));
        ASSERT_TRUE(preview);
        ASSERT_TRUE(preview->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isActiveWindow(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return preview->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == preview;
        }));
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_FALSE(m_app->quickLookURL().has_value()) << QKeySequence(key).toString().toStdString();
        EXPECT_FALSE(preview->isVisible());
    }
}

TEST_F(MainWindowTest, APastedPageSearchesAsFarAsTheFieldHoldsIt)
{
    MainWindow &window = makeWindow();
    window.focusSearchField();
    QString page;
    while (page.size() < 100'000)
        page += QStringLiteral("pdfs from last week ");
    QGuiApplication::clipboard()->setText(page);
    QTest::keySequence(window.searchField(), QKeySequence::Paste);

    const QString kept = page.left(32767);
    EXPECT_EQ(window.searchField()->text(), kept);
    EXPECT_EQ(m_app->query(), kept);
    EXPECT_EQ(shownPage(), QStringLiteral("Search | ") + kept.trimmed());
}

TEST_F(MainWindowTest, AlertShowsTheErrorAndClearsIt)
{
    MainWindow &window = makeWindow();
    EXPECT_EQ(window.alert(), nullptr);
    const QString error = QStringLiteral("Couldn’t move “<b>a</b>.txt” to the Trash.");
    m_store->setLastError(error);
    QMessageBox *alert = window.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Something went wrong"));
    EXPECT_EQ(alert->text(), error);
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().at(0)->text().remove(QLatin1Char('&')), QStringLiteral("OK"));

    QTest::mouseClick(alert->buttons().at(0), Qt::LeftButton);
    EXPECT_TRUE(m_store->lastError().isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed alert deletes itself
    EXPECT_EQ(window.alert(), nullptr);

    // Escape dismisses it the same way.
    m_store->setLastError(QStringLiteral("Second"));
    ASSERT_NE(window.alert(), nullptr);
    QTest::keyClick(window.alert(), Qt::Key_Escape);
    EXPECT_TRUE(m_store->lastError().isNull());
}

TEST_F(MainWindowTest, RenameSheetFollowsTheItems)
{
    MainWindow &window = makeWindow();
    const QList<FileItem> items = m_store->snapshot().items();
    m_app->setRenameItems(items);
    QDialog *sheet = window.renameSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isModal());
    auto *rename = qobject_cast<RenameSheet *>(sheet);
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->titleLabel()->text(), renameTitle(int(items.size())));
    EXPECT_EQ(rename->rowsModel()->rowCount(), items.size());

    sheet->reject();
    EXPECT_FALSE(m_app->renameItems().has_value());

    m_app->setRenameItems(items);
    ASSERT_NE(window.renameSheet(), nullptr);
    m_app->setRenameItems(std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.renameSheet(), nullptr);
}

TEST_F(MainWindowTest, ToolbarDrivesTheViewSettings)
{
    MainWindow &window = makeWindow();
    MainToolbar *toolbar = window.toolbar();

    // The toolbar's buttons as the user finds them, by their labels.
    const auto button = [toolbar](const char *label) -> QToolButton * {
        for (QAction *action : toolbar->actions()) {
            if (action->text() == QLatin1String(label))
                return qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
        }
        return nullptr;
    };
    ASSERT_TRUE(button("List") && button("Grid") && button("Look") && button("Inspector"));
    QTest::mouseClick(button("List"), Qt::LeftButton);
    EXPECT_EQ(m_app->viewMode(), ViewMode::list);
    m_app->setViewMode(ViewMode::grid);
    EXPECT_TRUE(button("Grid")->isChecked());
    EXPECT_FALSE(button("List")->isChecked());

    QMenu *menu = toolbar->sortButton()->menu();
    QStringList labels;
    QAction *byName = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        labels.append(action->text());
        if (action->text() == QStringLiteral("Name"))
            byName = action;
    }
    EXPECT_EQ(labels, QStringList({"Date Modified", "Date Added", "Name", "Size", "Kind"}));
    ASSERT_NE(byName, nullptr);
    byName->trigger();
    EXPECT_EQ(m_app->sort(), SortKey::name);
    EXPECT_TRUE(byName->isChecked());

    QTest::mouseClick(button("Look"), Qt::LeftButton);
    EXPECT_EQ(m_app->look(), Look::minimal);
    EXPECT_EQ(m_defaults->stringValue(QStringLiteral("look")), QStringLiteral("minimal"));

    QTest::mouseClick(button("Inspector"), Qt::LeftButton);
    EXPECT_TRUE(m_app->showInspector());
    EXPECT_TRUE(window.inspector()->isVisible());
    QTest::mouseClick(button("Inspector"), Qt::LeftButton);
    EXPECT_FALSE(window.inspector()->isVisible());
}

TEST_F(MainWindowTest, OpenActionRaisesTheWindowOrOpensANewOne)
{
    EXPECT_FALSE(bool(m_app->openMainWindow()));
    MainWindow *window = showNewMainWindow(*m_store, *m_app);
    ASSERT_TRUE(bool(m_app->openMainWindow()));

    window->hide();
    m_app->openMainWindow()();
    EXPECT_EQ(visibleMainWindows(), QList<MainWindow *>{window});

    window->close(); // deletes it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleMainWindows().isEmpty());
    m_app->openMainWindow()();
    const QList<MainWindow *> reopened = visibleMainWindows();
    ASSERT_EQ(reopened.size(), 1);

    // The new window installed its own action: calling it again opens no other.
    m_app->openMainWindow()();
    EXPECT_EQ(visibleMainWindows(), reopened);
}

} // namespace
