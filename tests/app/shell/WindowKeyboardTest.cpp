// The main window without a mouse: the sidebar's arrows show pages without
// giving them the focus, Return goes into the page, Down from the search
// field goes into the results, and every Tab stop shows that it has the focus.
#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/search/AskView.h"
#include "Vantrello/app/search/FilterChip.h"
#include "Vantrello/app/desktop/ShelfController.h"
#include "Vantrello/app/search/SearchResultsView.h"
#include "Vantrello/app/shell/DeepLinkRouter.h"
#include "Vantrello/app/shell/DetailRouter.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/MainToolbar.h"
#include "Vantrello/app/shell/MainWindow.h"
#include "Vantrello/app/shell/SidebarModel.h"
#include "Vantrello/app/shell/SidebarView.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "app/PaletteScreenshots.h"
#include "shared/DeepLink.h"
#include "app/WindowFixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTableView>
#include <QTreeView>

#include <memory>

namespace {

class WindowKeyboard : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        makeLibrary({{"Documents/a.pdf", FileCategory::documents},
                     {"Documents/b.pdf", FileCategory::documents},
                     {"Pictures/c.png", FileCategory::images},
                     {"Downloads/d.zip", FileCategory::archives, 1, {"Red"}}});
        m_window = std::make_unique<MainWindow>(*m_store, *m_app);
        m_window->resize(1240, 800);
        m_window->show();
        m_window->activateWindow();
        QApplication::setActiveWindow(m_window.get());
        QApplication::processEvents();
    }

    void destroyViews() override { m_window.reset(); }

    QTreeView *sidebarList() const { return m_window->sidebar()->view(); }
    QWidget *page() const { return m_window->router()->currentPage(); }

    // Types a query and waits until its results are on screen.
    SearchResultsView *search(const QString &query)
    {
        QLineEdit *field = m_window->searchField();
        field->setFocus();
        QTest::keyClicks(field, query);
        SearchResultsView *results = nullptr;
        EXPECT_TRUE(waitFor([&] {
            results = qobject_cast<SearchResultsView *>(page());
            return results && !results->isSearching() && results->collectionView()->isVisible();
        }));
        QApplication::processEvents();
        return results;
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(WindowKeyboard, SidebarArrowsShowEveryPageAndKeepTheFocus)
{
    QTreeView *list = sidebarList();
    list->setFocus(Qt::TabFocusReason);
    // Every destination in the list's order, the section headers left out.
    QStringList destinations;
    for (QModelIndex row = list->model()->index(0, 0); row.isValid(); row = list->indexBelow(row)) {
        if (row.flags() & Qt::ItemIsSelectable)
            destinations.append(row.data().toString());
    }
    ASSERT_GE(destinations.size(), 2);
    // End and Home land on the last and the first destination, never on a
    // section's header.
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex().data().toString(), destinations.constLast());
    EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{list->currentIndex()});
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentIndex().data().toString(), destinations.constFirst());
    EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{list->currentIndex()});
    EXPECT_EQ(QApplication::focusWidget(), list);
    QStringList visited = {list->currentIndex().data().toString()};
    QStringList shown;
    QModelIndex previous = list->currentIndex();
    for (int step = 0; step < 200; ++step) {
        QTest::keyClick(list, Qt::Key_Down);
        QApplication::processEvents();
        if (list->currentIndex() == previous)
            break;
        previous = list->currentIndex();
        // Each press lands on a destination, highlighted.
        ASSERT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{list->currentIndex()})
            << "after " << visited.constLast().toStdString();
        visited.append(list->currentIndex().data().toString());
        const QString name = page() ? QString::fromLatin1(page()->metaObject()->className()) : QString();
        if (!shown.contains(name))
            shown.append(name);
        ASSERT_EQ(QApplication::focusWidget(), list)
            << "after " << list->currentIndex().data().toString().toStdString() << " showed " << name.toStdString();
    }
    // Down to the end and back up past every page, the Ask page among them.
    EXPECT_EQ(visited, destinations);
    EXPECT_TRUE(shown.contains(QStringLiteral("AskView"))) << shown.join(u' ').toStdString();
    EXPECT_GE(shown.size(), 6) << shown.join(u' ').toStdString();
    QStringList back = {list->currentIndex().data().toString()};
    for (int step = 0; step < 200; ++step) {
        QTest::keyClick(list, Qt::Key_Up);
        ASSERT_EQ(QApplication::focusWidget(), list);
        if (list->currentIndex() == previous)
            break;
        previous = list->currentIndex();
        ASSERT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{list->currentIndex()});
        back.prepend(list->currentIndex().data().toString());
    }
    EXPECT_EQ(back, destinations);
}

// While search results show, no row is highlighted; the row of the page
// under them leads back to it.
TEST_F(WindowKeyboard, TheSidebarHighlightsThePageShown)
{
    QTreeView *list = sidebarList();
    m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::recents));
    const QModelIndex recents = m_window->sidebar()->model()->indexOf(SidebarItem::of(SidebarItem::Kind::recents));
    EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{recents});
    ASSERT_TRUE(search(QStringLiteral("pdf")));
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    clickRow(list, recents);
    EXPECT_TRUE(m_app->query().isEmpty());
    EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{recents});
    EXPECT_FALSE(qobject_cast<SearchResultsView *>(page()));
}

// A file revealed from Quick Search shows in the inspector beside the page
// that was shown, whose row stays highlighted; one revealed from a link (the
// file manager's "Show in Vantrello", a widget's row) shows as a search for
// its name, under which no row is highlighted.
TEST_F(WindowKeyboard, ARevealedFileLeavesTheHighlightOnThePageShown)
{
    QTreeView *list = sidebarList();
    const SidebarItem recents = SidebarItem::of(SidebarItem::Kind::recents);
    const QModelIndex recentsRow = m_window->sidebar()->model()->indexOf(recents);
    const QString file = m_home.filePath(QStringLiteral("Pictures/c.png"));
    ShelfStore shelf(*m_defaults);
    ShelfController shelfPanel(&shelf, m_store.get());
    const DeepLinkTargets targets{*m_app, *m_store, shelf, shelfPanel, {}};
    const struct
    {
        const char *how;
        std::function<void()> reveal;
        bool highlighted;
    } reveals[] = {
        {"from Quick Search", [&] { m_app->reveal(file); }, true},
        {"from a link", [&] { handleDeepLink(deepLink(QStringLiteral("reveal"), QStringList{file}).toString(QUrl::FullyEncoded), targets); }, false},
    };
    for (const auto &reveal : reveals) {
        ASSERT_TRUE(search(QStringLiteral("pdf")));
        m_app->setSidebar(recents);
        reveal.reveal();
        QApplication::processEvents();
        EXPECT_EQ(m_app->selection(), QSet<QString>{file}) << reveal.how;
        EXPECT_EQ(m_app->sidebar(), recents) << reveal.how;
        EXPECT_EQ(qobject_cast<SearchResultsView *>(page()) == nullptr, reveal.highlighted) << reveal.how;
        EXPECT_EQ(list->selectionModel()->selectedIndexes(),
                  reveal.highlighted ? QModelIndexList{recentsRow} : QModelIndexList{})
            << reveal.how;
        m_app->setQuery(QString());
    }
}

TEST_F(WindowKeyboard, ReturnOrTabFromTheSidebarGoesIntoTheAskField)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        QTreeView *list = sidebarList();
        m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::home));
        list->setFocus(Qt::TabFocusReason);
        const QModelIndex ask = m_window->sidebar()->model()->indexOf(SidebarItem::of(SidebarItem::Kind::ask));
        ASSERT_TRUE(ask.isValid());
        // Arrow to the Ask row from the one above it.
        list->setCurrentIndex(list->indexAbove(ask));
        QTest::keyClick(list, Qt::Key_Down);
        auto *askPage = qobject_cast<AskView *>(page());
        ASSERT_NE(askPage, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), list);
        QTest::keyClick(list, key);
        // The field shows that it has the focus, in a ring around its box.
        const QList<FocusRing *> rings = askPage->findChildren<FocusRing *>();
        EXPECT_TRUE(std::any_of(rings.cbegin(), rings.cend(), [](FocusRing *ring) { return ring->isVisible(); }));
        EXPECT_EQ(QApplication::focusWidget(), askPage->questionField())
            << QApplication::focusWidget()->metaObject()->className() << " "
            << QApplication::focusWidget()->objectName().toStdString() << " | " << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(WindowKeyboard, DownOrReturnFromTheSearchFieldEntersTheResultsAtTheFirst)
{
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
        m_window->searchField()->clear();
        m_app->setSelection({});
        SearchResultsView *results = search(QStringLiteral("pdf"));
        ASSERT_NE(results, nullptr);
        FileCollectionView *files = results->collectionView();
        ASSERT_EQ(files->sorted().size(), 2);
        QTest::keyClick(m_window->searchField(), key);
        EXPECT_EQ(QApplication::focusWidget(), files->currentView()) << QKeySequence(key).toString().toStdString();
        const QString first = files->sorted().first().path();
        EXPECT_EQ(files->currentPath(), first);
        EXPECT_EQ(m_app->selection(), QSet<QString>{first});
        // The arrows go on from there.
        QTest::keyClick(files->currentView(), Qt::Key_Right);
        EXPECT_EQ(m_app->selection(), QSet<QString>{files->sorted().at(1).path()});
    }
    // Down at once after typing, before the search has found anything: the
    // results are entered when they arrive.
    m_window->searchField()->clear();
    m_app->setSelection({});
    QTest::keyClicks(m_window->searchField(), QStringLiteral("png"));
    auto *pending = qobject_cast<SearchResultsView *>(page());
    ASSERT_NE(pending, nullptr);
    ASSERT_TRUE(pending->isSearching());
    QTest::keyClick(m_window->searchField(), Qt::Key_Down);
    ASSERT_TRUE(waitFor([&] { return !pending->isSearching(); }));
    FileCollectionView *found = pending->collectionView();
    ASSERT_EQ(found->sorted().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), found->currentView());
    EXPECT_EQ(m_app->selection(), QSet<QString>{found->sorted().first().path()});

    // Down with the field empty stays in the field.
    m_window->searchField()->clear();
    m_window->searchField()->setFocus();
    QTest::keyClick(m_window->searchField(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), m_window->searchField());
}

} // namespace

namespace {

// Tab from the start of the window round to it again: every stop on the way
// shows that it has the focus (the pixels about it differ from the same
// place without the focus), in the light and the dark palette, and each
// comes after the one before it as the window reads: left to right, top to
// bottom within the toolbar, the sidebar, the page and the inspector.
class TabStops : public WindowKeyboard
{
protected:
    // The stops that look the same focused and not (or that went away when
    // they took the focus), named for the message.
    QStringList unseenStops()
    {
        QStringList unseen;
        QPointer<QWidget> start;
        for (int step = 0; step < 200; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // A panel that rebuilds itself hands the focus to the new control.
            QApplication::processEvents();
            QPointer<QWidget> stop = QApplication::focusWidget();
            if (!stop || stop == start)
                break;
            if (!start)
                start = stop;
            const QString name = QString::fromLatin1(stop->metaObject()->className()) + QLatin1Char('/') + stop->objectName();
            const Place place = placeOf(stop);
            if (!looksFocused(stop))
                unseen.append(stop ? name : name + QStringLiteral(" (deleted with the focus)"));
            if (!stop)
                break;
            m_walked.append({name, place});
            stop->setFocus(Qt::TabFocusReason);
        }
        return unseen;
    }

    // Where a stop sits as the user reads the window: its area (the toolbar,
    // the sidebar, the page, the inspector, in that order) and its rectangle
    // in that area's own coordinates, scrolled content counted unscrolled.
    struct Place
    {
        int area = -1;
        QRect rect;
    };
    struct Stop
    {
        QString name;
        Place place;
    };

    Place placeOf(QWidget *stop) const
    {
        const QList<const QWidget *> areas{m_window->toolbar(), m_window->sidebar(), m_window->router(),
                                           m_window->findChild<QWidget *>(QStringLiteral("inspector"))};
        Place place;
        QPoint offset;
        for (QWidget *widget = stop; widget; widget = widget->parentWidget()) {
            const int area = int(areas.indexOf(widget));
            if (area >= 0) {
                place.area = area;
                break;
            }
            // The content of a scroll area counts from its own top.
            const QWidget *parent = widget->parentWidget();
            const bool scrolled = parent && qobject_cast<QAbstractScrollArea *>(parent->parentWidget())
                                  && static_cast<QAbstractScrollArea *>(parent->parentWidget())->viewport() == parent;
            if (!scrolled)
                offset += widget->pos();
        }
        place.rect = QRect(offset, stop->size());
        return place;
    }

    // The stops walked that come, within their area, before the one Tab
    // reached before them.
    QStringList outOfReadingOrder() const
    {
        QStringList wrong;
        for (qsizetype i = 1; i < m_walked.size(); ++i) {
            const Place &a = m_walked[i - 1].place;
            const Place &b = m_walked[i].place;
            // From one area to the next, or from the last round to the first.
            if (a.area < 0 || b.area != a.area)
                continue;
            const bool sameRow = b.rect.top() < a.rect.bottom() && a.rect.top() < b.rect.bottom();
            const bool before = sameRow ? b.rect.left() < a.rect.left() : b.rect.bottom() <= a.rect.top();
            if (before)
                wrong.append(m_walked[i - 1].name + QStringLiteral(" → ") + m_walked[i].name);
        }
        return wrong;
    }

    QList<Stop> m_walked;

    bool looksFocused(QPointer<QWidget> &stop)
    {
        const QString name = stop->objectName();
        const QRect area = QRect(stop->mapTo(m_window.get(), QPoint(0, 0)), stop->size()).adjusted(-4, -4, 4, 4);
        QApplication::processEvents();
        const QImage focused = m_window->grab(area).toImage();
        // A control rebuilt meanwhile passes the focus to its successor.
        if (!stop && QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name)
            stop = QApplication::focusWidget();
        if (!stop)
            return false;
        stop->clearFocus();
        QApplication::processEvents();
        const QImage plain = m_window->grab(area).toImage();
        return focused != plain;
    }
};

TEST_F(TabStops, EveryStopShowsItsFocusAndTheyFollowReadingOrder)
{
    // The file page twice: as a grid and as a list.
    const QList<std::pair<SidebarItem, ViewMode>> pages{
        {SidebarItem::of(SidebarItem::Kind::home), ViewMode::grid},
        {SidebarItem::ofCategory(FileCategory::documents), ViewMode::grid},
        {SidebarItem::ofCategory(FileCategory::documents), ViewMode::list},
        {SidebarItem::of(SidebarItem::Kind::ask), ViewMode::grid},
        {SidebarItem::of(SidebarItem::Kind::cleanup), ViewMode::grid},
        {SidebarItem::of(SidebarItem::Kind::storage), ViewMode::grid},
        {SidebarItem::of(SidebarItem::Kind::autoSort), ViewMode::grid},
        {SidebarItem::of(SidebarItem::Kind::duplicates), ViewMode::grid},
        {SidebarItem::of(SidebarItem::Kind::sources), ViewMode::grid},
        {SidebarItem::of(SidebarItem::Kind::recents), ViewMode::grid},
        {SidebarItem::of(SidebarItem::Kind::neverOpened), ViewMode::grid},
        {SidebarItem::ofLocation(m_home.filePath(QStringLiteral("Documents"))), ViewMode::grid},
        {SidebarItem::ofTag(QStringLiteral("Red")), ViewMode::grid},
    };
    const QPalette saved = QApplication::palette();
    for (const bool dark : {false, true}) {
        setSessionPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        for (const auto &[item, mode] : pages) {
            m_app->setViewMode(mode);
            m_app->setSidebar(item);
            QApplication::processEvents();
            // Two files selected, so that the selection bar is on the way.
            if (item.kind == SidebarItem::Kind::category)
                m_app->setSelection({m_home.filePath(QStringLiteral("Documents/a.pdf")),
                                     m_home.filePath(QStringLiteral("Documents/b.pdf"))});
            sidebarList()->setFocus(Qt::TabFocusReason);
            m_walked.clear();
            const QStringList unseen = unseenStops();
            EXPECT_TRUE(unseen.isEmpty()) << (dark ? "dark " : "light ") << viewModeString(mode).toStdString() << " "
                                          << page()->metaObject()->className() << ": "
                                          << unseen.join(QStringLiteral(", ")).toStdString();
            EXPECT_TRUE(outOfReadingOrder().isEmpty()) << page()->metaObject()->className() << ": "
                                                       << outOfReadingOrder().join(QStringLiteral(", ")).toStdString();
        }
        // The results of a search, with their chips, and the inspector of a file.
        m_app->setViewMode(ViewMode::grid);
        m_app->setShowInspector(true);
        search(QStringLiteral("pdf"));
        m_app->setSelection({m_home.filePath(QStringLiteral("Documents/a.pdf"))});
        sidebarList()->setFocus(Qt::TabFocusReason);
        m_walked.clear();
        const QStringList unseen = unseenStops();
        EXPECT_TRUE(outOfReadingOrder().isEmpty()) << "search: " << outOfReadingOrder().join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(unseen.isEmpty()) << (dark ? "dark search: " : "light search: ")
                                      << unseen.join(QStringLiteral(", ")).toStdString();
        m_window->searchField()->clear();
        m_app->setShowInspector(false);
    }
    setSessionPalette(saved);
}

} // namespace

namespace {

// With VANTRELLO_SCREENSHOTS set: the window with the focus on the grid's
// current tile, on a row of the list, on a selection bar button, in the Ask
// field, in the sources list and in the sidebar, in light and dark, as <folder>/focus-<place>-<palette>.png.
TEST_F(WindowKeyboard, FocusScreenshots)
{
    const QString folder = qEnvironmentVariable("VANTRELLO_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "VANTRELLO_SCREENSHOTS is not set";
    QDir().mkpath(folder);
    const QPalette saved = QApplication::palette();
    const auto documents = [&] {
        m_app->setSidebar(SidebarItem::ofCategory(FileCategory::documents));
        QApplication::processEvents();
        return page()->findChild<FileCollectionView *>();
    };
    const QList<std::pair<QString, std::function<void()>>> places{
        {QStringLiteral("tile"),
         [&] {
             FileCollectionView *files = documents();
             sidebarList()->setFocus();
             QTest::keyClick(sidebarList(), Qt::Key_Tab);
             files->gridView()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(files->gridView(), Qt::Key_Right);
         }},
        {QStringLiteral("list"),
         [&] {
             m_app->setViewMode(ViewMode::list);
             FileCollectionView *files = documents();
             files->tableView()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(files->tableView(), Qt::Key_Down);
             QTest::keyClick(files->tableView(), Qt::Key_Down);
         }},
        {QStringLiteral("selection-bar"),
         [&] {
             m_app->setViewMode(ViewMode::grid);
             FileCollectionView *files = documents();
             m_app->setSelection({m_home.filePath(QStringLiteral("Documents/a.pdf")),
                                  m_home.filePath(QStringLiteral("Documents/b.pdf"))});
             QApplication::processEvents();
             files->gridView()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(files->gridView(), Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         }},
        {QStringLiteral("ask"),
         [&] {
             m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::ask));
             sidebarList()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(sidebarList(), Qt::Key_Return);
         }},
        {QStringLiteral("sources"),
         [&] {
             m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::sources));
             sidebarList()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(sidebarList(), Qt::Key_Return);
         }},
        {QStringLiteral("sidebar"),
         [&] {
             m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::home));
             sidebarList()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(sidebarList(), Qt::Key_Down);
         }},
    };
    for (const bool dark : {false, true}) {
        setSessionPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        for (const auto &[name, prepare] : places) {
            prepare();
            ASSERT_TRUE(drawnWithPictures(m_window.get()));
            const QString path = folder + QStringLiteral("/focus-") + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
            EXPECT_TRUE(m_window->grab().toImage().save(path)) << path.toStdString();
        }
    }
    setSessionPalette(saved);
}

} // namespace

namespace {

TEST_F(WindowKeyboard, AChipKeepsTheFocusWhenTheRowIsMadeAgain)
{
    SearchResultsView *results = search(QStringLiteral("pdf"));
    ASSERT_NE(results, nullptr);
    ASSERT_FALSE(results->chips().isEmpty());
    QPointer<QWidget> remove = results->chips().first()->findChild<QWidget *>(QStringLiteral("removeFilter"));
    ASSERT_NE(remove, nullptr);
    remove->setFocus(Qt::TabFocusReason);
    // A narrower window makes the chips again.
    m_window->resize(1000, 800);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(remove.isNull()) << "the chip was made again";
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("removeFilter"));
    EXPECT_TRUE(results->chips().first()->isAncestorOf(QApplication::focusWidget()));
}

} // namespace
