/*
 * Builds a sidebar over a small made-up library and checks its rows, badges, highlight, menus and
 * footer, then checks folder names and symbol icons without a window. Each sidebar test calls
 * makeLibrary before makeSidebar, because the view is built on the fixture's store, app state and
 * sorter. The tests then act on those objects or on the view, and compare the model's content as
 * plain strings. Changes that come from a scan arrive through the event loop and have to be waited
 * for, while changes made through the app state or the sorter are checked at once.
 */
#include "Vantrello/app/library/FolderNames.h"

#include "Vantrello/app/shell/ElidedLabel.h"
#include "Vantrello/app/shell/SidebarModel.h"
#include "Vantrello/app/shell/SidebarView.h"
#include "Vantrello/app/shell/StatusFooter.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/Symbols.h"
#include "app/WindowFixture.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeView>

namespace {

using Kind = SidebarItem::Kind;

class SidebarViewTest : public WindowFixture
{
protected:
    // The view is built on references to the store, app state and sorter, so it has to go while
    // they still exist.
    void destroyViews() override { m_sidebar.reset(); }

    // The view is really shown, since icons load only after a first paint and visibility and row
    // rectangles are checked later. A second call would replace the earlier view.
    SidebarView &makeSidebar()
    {
        m_sidebar = std::make_unique<SidebarView>(*m_store, *m_app, *m_sorter);
        m_sidebar->resize(260, 900);
        m_sidebar->show();
        return *m_sidebar;
    }

    // Section headers in order.
    QStringList sections() const
    {
        // The model has two levels: its top rows are the section headers, and the destinations are
        // their children.
        QStringList headers;
        const SidebarModel *model = m_sidebar->model();
        for (int row = 0; row < model->rowCount(); ++row)
            headers.append(model->index(row, 0).data().toString());
        return headers;
    }

    // "Title=Badge" for every row of a section, in order.
    QStringList rows(const QString &section) const
    {
        // An unknown section gives an empty list, just as a section without rows would, so a test
        // for a missing section has to ask sections() instead.
        const SidebarModel *model = m_sidebar->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex header = model->index(row, 0);
            if (header.data().toString() != section)
                continue;
            QStringList result;
            for (int child = 0; child < model->rowCount(header); ++child) {
                // A row titled Images with badge 2 becomes "Images=2", and one without a badge
                // ends in the equals sign, as in "Videos=".
                const QModelIndex index = model->index(child, 0, header);
                result.append(index.data().toString() + QLatin1Char('=')
                              + index.data(SidebarModel::BadgeRole).toString());
            }
            return result;
        }
        return {};
    }

    // A plain QModelIndex is good only until the model changes, so look the row up again after a
    // scan or an edit.
    QModelIndex rowIndex(const SidebarItem &item) const { return m_sidebar->model()->indexOf(item); }

    // Whether every destination row has its icon (they come after the
    // first paint, a few at a time).
    bool allIconsShown() const
    {
        // Headers are not checked for icons, and a model without rows counts as complete.
        const SidebarModel *model = m_sidebar->model();
        for (int section = 0; section < model->rowCount(); ++section) {
            const QModelIndex header = model->index(section, 0);
            for (int row = 0; row < model->rowCount(header); ++row) {
                if (model->index(row, 0, header).data(Qt::DecorationRole).value<QIcon>().isNull())
                    return false;
            }
        }
        return true;
    }

    std::unique_ptr<SidebarView> m_sidebar;
};

TEST_F(SidebarViewTest, ListsEveryDestinationWithItsCounts)
{
    // The files overlap on purpose. Documents is 3 as a location but 2 as a category, because
    // c.png lies in that folder yet is an image, and the screenshot counts under both Images and
    // Screenshots.
    makeLibrary({
        {"Documents/a.pdf", FileCategory::documents},
        {"Documents/b.txt", FileCategory::documents, 10, {"Red", "Work"}},
        {"Documents/c.png", FileCategory::images, 10, {"Work"}},
        {"Downloads/Screenshot 1.png", FileCategory::images, 10, {}, true},
        {"Downloads/song.mp3", FileCategory::music},
        {"Downloads/thing.xyz", FileCategory::other},
    });
    makeSidebar();

    // Collections and Saved Searches have nothing to list here, so they have no header at all.
    EXPECT_EQ(sections(), QStringList({"Library", "Tidy Up", "Locations", "Tags"}));
    // Seven categories always, "other" never; an empty category has no badge.
    EXPECT_EQ(rows("Library"), QStringList({"Home=", "Ask Vantrello=", "Recents=", "Images=2", "Videos=", "Music=1",
                                            "Documents=2", "Archives=", "Apps=", "Code=", "Screenshots=1"}));
    EXPECT_EQ(rows("Tidy Up"), QStringList({"Downloaded From=", "Auto-Sort=", "Duplicates=", "Clean Up=",
                                            "Large Files=", "Never Opened=", "Storage="}));
    EXPECT_EQ(rows("Locations"), QStringList({"Documents=3", "Downloads=3"}));
    EXPECT_EQ(rows("Tags"), QStringList({"Red=1", "Work=2"}));
    // Each of the six files counts 4096 bytes, 24576 together. The expected text goes through
    // formatByteCount as well, so this check does not fix how sizes are written.
    EXPECT_EQ(m_sidebar->footer()->countsText(), QStringLiteral("6 files · ") + formatByteCount(6 * 4096));

    // The automatic-sorting switch shows at once.
    m_sorter->setAutoEnabled(true);
    // Read straight after the setter with no wait, so the badge has to change within the call.
    EXPECT_TRUE(rows("Tidy Up").contains(QStringLiteral("Auto-Sort=On")));
    m_sorter->setAutoEnabled(false);
    EXPECT_TRUE(rows("Tidy Up").contains(QStringLiteral("Auto-Sort=")));
}

TEST_F(SidebarViewTest, RootsShowTheirProblems)
{
    const QString gone = m_home.filePath(QStringLiteral("Gone"));
    const QString locked = m_home.mkdir(QStringLiteral("Locked"));
    const QString cloud = m_home.mkdir(QStringLiteral("Cloud"));
    const QString apps = m_home.mkdir(QStringLiteral("Applications"));
    // Stored before makeLibrary so that the library starts out with all six roots, the fixture's
    // two and these four.
    m_defaults->setValue(QStringLiteral("roots"),
                         QJsonArray::fromStringList(m_roots + QStringList{gone, locked, cloud, apps}));
    makeLibrary({{"Documents/a.pdf", FileCategory::documents}, {"Cloud/b.pdf", FileCategory::documents}},
                {{gone, FolderProblem::missing()},
                 {locked, FolderProblem::noPermission()},
                 {cloud, FolderProblem::cloudOnly(4)}});
    makeSidebar();

    // Counts first, then the problem's word; no count and no problem: nothing.
    EXPECT_EQ(rows("Locations"), QStringList({"Documents=1", "Downloads=", "Gone=Missing", "Locked=No access",
                                              "Cloud=1", "My Applications="}));
    const QModelIndex goneRow = rowIndex(SidebarItem::ofLocation(gone));
    // The badge has room for a short word only, so the full message is carried by the problem role
    // and the tooltip.
    EXPECT_EQ(goneRow.data(SidebarModel::ProblemRole).toString(), FolderProblem::missing().message());
    EXPECT_EQ(goneRow.data(Qt::ToolTipRole).toString(), FolderProblem::missing().message());
    // Cloud has a count, which takes the badge, so its problem can be seen only through this role.
    EXPECT_FALSE(rowIndex(SidebarItem::ofLocation(cloud)).data(SidebarModel::ProblemRole).toString().isEmpty());
    EXPECT_TRUE(rowIndex(SidebarItem::ofLocation(m_roots.at(0))).data(SidebarModel::ProblemRole).toString().isEmpty());
}

TEST_F(SidebarViewTest, CollectionsShowOnlyThoseWithFiles)
{
    makeLibrary({{"Documents/invoice 42.pdf", FileCategory::documents}, {"Documents/notes.txt", FileCategory::documents}});
    makeSidebar();
    // Collections are not ready as soon as the library is made, so wait for them before reading
    // the rows.
    ASSERT_TRUE(waitFor([&] { return !m_store->collections().empty(); }));
    EXPECT_EQ(sections(), QStringList({"Library", "Collections", "Tidy Up", "Locations"}));
    // Only the invoice matches a collection. notes.txt matches none, and collections without files
    // get no row.
    EXPECT_EQ(rows("Collections"), QStringList({"Receipts & Invoices=1"}));
    clickRow(m_sidebar->view(), rowIndex(SidebarItem::ofCollection(SmartCollection::receipts)));
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofCollection(SmartCollection::receipts));
}

TEST_F(SidebarViewTest, LargeCountsAreGrouped)
{
    // One thousand is the smallest count that needs a grouping separator.
    QList<Sketch> sketches;
    for (int i = 0; i < 1000; ++i)
        sketches.append({QStringLiteral("Downloads/file %1.txt").arg(i), FileCategory::documents});
    makeLibrary(sketches);
    makeSidebar();
    EXPECT_EQ(rows("Locations"), QStringList({"Documents=", "Downloads=1,000"}));
    EXPECT_TRUE(rows("Library").contains(QStringLiteral("Documents=1,000")));
    EXPECT_TRUE(m_sidebar->footer()->countsText().startsWith(QStringLiteral("1,000 files · ")));
}

TEST_F(SidebarViewTest, CleanUpBadgeFollowsTheReclaimableBytes)
{
    makeLibrary({{"Downloads/old.dmg", FileCategory::archives}, {"Documents/a.pdf", FileCategory::documents}}, {},
                [](LibraryStore::Services &services) {
                    // Puts just the first file into a single card, so the badge should show 4096
                    // bytes rather than the 8192 of both files. With no items yet, mid(0, 1) is
                    // empty and nothing is reclaimable.
                    services.buildCards = [](const QList<FileItem> &items, const QDateTime &) {
                        return QList<CleanupCard>{
                            {QStringLiteral("old"), QStringLiteral("Old"), {}, QStringLiteral("sparkles"), {},
                             items.mid(0, 1)}};
                    };
                });
    // The cards are in place before the sidebar is made, so this checks the badge a new sidebar
    // starts with.
    ASSERT_TRUE(waitFor([&] { return m_store->reclaimableBytes() > 0; }));
    makeSidebar();
    EXPECT_TRUE(rows("Tidy Up").contains(QStringLiteral("Clean Up=") + formatByteCount(4096)));
}

TEST_F(SidebarViewTest, ClickingARowChoosesItsDestinationAndCodeMovesTheHighlight)
{
    makeLibrary({{"Documents/c.png", FileCategory::images, 10, {"Blue"}}});
    makeSidebar();
    QTreeView *view = m_sidebar->view();
    // Home is highlighted from the start, before anything has been clicked.
    EXPECT_EQ(view->currentIndex(), rowIndex(SidebarItem::of(Kind::home)));

    clickRow(view, rowIndex(SidebarItem::ofCategory(FileCategory::images)));
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofCategory(FileCategory::images));
    clickRow(view, rowIndex(SidebarItem::ofTag(QStringLiteral("Blue"))));
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofTag(QStringLiteral("Blue")));
    clickRow(view, rowIndex(SidebarItem::ofLocation(m_roots.at(1))));
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofLocation(m_roots.at(1)));

    // A section header is not a destination.
    clickRow(view, m_sidebar->model()->index(0, 0));
    // Still the location chosen by the click before, so clicking the header neither moved nor
    // cleared the choice.
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofLocation(m_roots.at(1)));

    m_app->setSidebar(SidebarItem::of(Kind::storage));
    // Comparing the whole selection also catches an old row that stayed selected beside the new
    // one.
    EXPECT_EQ(view->selectionModel()->selectedIndexes(), QModelIndexList{rowIndex(SidebarItem::of(Kind::storage))});
    m_app->setSidebar(std::nullopt);
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());

    // A rebuild keeps the highlight and does not count as a choice.
    m_app->setSidebar(SidebarItem::of(Kind::recents));
    // Saving adds a section and makes the new search the current destination, so the highlight has
    // to leave Recents for a row that did not exist a moment ago.
    m_app->saveSearch(QStringLiteral("pdfs"));
    const SidebarItem saved = SidebarItem::ofSaved(m_app->savedSearches().constFirst());
    EXPECT_EQ(m_app->sidebar(), saved);
    EXPECT_EQ(view->selectionModel()->selectedIndexes(), QModelIndexList{rowIndex(saved)});
}

TEST_F(SidebarViewTest, ANewScanChangesTheRowsInPlace)
{
    makeLibrary({{"Documents/a.png", FileCategory::images, 10, {"Red"}}});
    makeSidebar();
    // Icons that arrive late change rows too. Waiting for them keeps them from being taken for
    // changes made by the scan.
    ASSERT_TRUE(waitFor([&] { return allIconsShown(); }));
    m_app->setSidebar(SidebarItem::ofLocation(m_roots.at(1)));
    QTreeView *view = m_sidebar->view();
    const QModelIndex downloads = rowIndex(SidebarItem::ofLocation(m_roots.at(1)));
    // A persistent index follows its row when others move and turns invalid if the row is removed
    // or the model is reset, so it shows whether this very row survived.
    const QPersistentModelIndex highlighted(downloads);
    SidebarModel *model = m_sidebar->model();
    QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    // Counts change, a tag comes and one goes: badges and one row change,
    // nothing is made again and the highlight stays on its row.
    m_scanItems->append(record({"Downloads/b.png", FileCategory::images, 10, {"Blue"}}));
    m_scanItems->append(record({"Downloads/c.mp3", FileCategory::music}));
    (*m_scanItems)[0] = record({"Documents/a.png", FileCategory::images});
    ASSERT_TRUE(refreshAndWait());
    // Skips Home, Ask Vantrello and Recents to reach the categories whose counts could change.
    EXPECT_EQ(rows("Library").mid(3, 3), QStringList({"Images=2", "Videos=", "Music=1"}));
    EXPECT_EQ(rows("Locations"), QStringList({"Documents=1", "Downloads=2"}));
    EXPECT_EQ(rows("Tags"), QStringList({"Blue=1"}));
    EXPECT_EQ(resets.count(), 0);
    // Red's row turns into Blue's in place, so swapping one tag for another is a data change and
    // not a removal.
    EXPECT_EQ(removed.count(), 0);
    EXPECT_GT(changed.count(), 0);
    EXPECT_TRUE(highlighted.isValid());
    EXPECT_EQ(QModelIndex(highlighted), rowIndex(SidebarItem::ofLocation(m_roots.at(1))));
    EXPECT_EQ(view->selectionModel()->selectedIndexes(), QModelIndexList{QModelIndex(highlighted)});
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofLocation(m_roots.at(1)));

    // The same library again changes nothing at all; a section that comes
    // back is shown open.
    changed.clear();
    // Takes away c.mp3 and then b.png. No tagged file is left, so the Tags section goes, and the
    // b.png added below brings it back.
    m_scanItems->removeLast();
    m_scanItems->removeLast();
    ASSERT_TRUE(refreshAndWait());
    m_scanItems->append(record({"Downloads/b.png", FileCategory::images, 10, {"Blue"}}));
    ASSERT_TRUE(refreshAndWait());
    // Rows that came back need their icons again, which must be in before the changes are counted
    // from zero.
    ASSERT_TRUE(waitFor([&] { return allIconsShown(); }));
    changed.clear();
    ASSERT_TRUE(refreshAndWait());
    // Lets anything still queued run first, so that a count of zero is not just a count taken too
    // early.
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(rows("Tags"), QStringList({"Blue=1"}));
    const QModelIndex blue = rowIndex(SidebarItem::ofTag(QStringLiteral("Blue")));
    // QTreeView adds new parents collapsed, and a row under a collapsed parent has no valid
    // rectangle. Together these checks show that the section was opened again.
    EXPECT_TRUE(view->isExpanded(blue.parent()));
    EXPECT_TRUE(view->visualRect(blue).isValid());
}

TEST_F(SidebarViewTest, SavedSearchesAppearAndAreRemovedFromTheirMenu)
{
    makeLibrary({});
    makeSidebar();
    EXPECT_FALSE(sections().contains(QStringLiteral("Saved Searches")));
    EXPECT_FALSE(sections().contains(QStringLiteral("Collections")));
    // The name contains markup to check that it stays literal text in the row.
    m_app->saveSearch(QStringLiteral("<b>bold</b> pdfs"));
    EXPECT_EQ(rows("Saved Searches"), QStringList({"<b>bold</b> pdfs="}));

    // Saving made the search the current destination, so the app state already names the row to
    // look up.
    const QModelIndex row = rowIndex(m_app->sidebar().value());
    // Made without a parent, so the test owns the menu and has to delete it.
    std::unique_ptr<QMenu> menu(m_sidebar->contextMenu(row, nullptr));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Remove Saved Search"));
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(m_app->savedSearches().isEmpty());
    // The removed search was the current destination, so the choice falls back to Home instead of
    // naming a row that is gone.
    EXPECT_EQ(m_app->sidebar(), SidebarItem::of(Kind::home));
    EXPECT_FALSE(sections().contains(QStringLiteral("Saved Searches")));
}

TEST_F(SidebarViewTest, RemovingARootRemovesEveryEntryOfIt)
{
    // The first root is listed twice, the second time with a trailing slash, so one folder has two
    // spellings.
    m_defaults->setValue(QStringLiteral("roots"),
                         QJsonArray::fromStringList(m_roots + QStringList{m_roots.at(0) + QStringLiteral("/")}));
    makeLibrary({});
    makeSidebar();
    const QModelIndex row = rowIndex(SidebarItem::ofLocation(m_roots.at(0)));
    std::unique_ptr<QMenu> menu(m_sidebar->contextMenu(row, nullptr));
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, QStringList({"Open in Files", "Remove from Vantrello"}));
    menu->actions().at(1)->trigger();
    // Both spellings are gone from the store and from the stored setting. One left in the setting
    // would bring the folder back at the next start.
    EXPECT_EQ(m_store->roots(), QStringList{m_roots.at(1)});
    EXPECT_EQ(m_defaults->stringListValue(QStringLiteral("roots")), QStringList{m_roots.at(1)});
    EXPECT_EQ(rows("Locations"), QStringList({"Downloads="}));
    // Rows with nothing to offer, such as Home, give a null menu, so callers have to check the
    // result.
    EXPECT_FALSE(m_sidebar->contextMenu(rowIndex(SidebarItem::of(Kind::home)), nullptr));
}

TEST_F(SidebarViewTest, FooterShowsScanningAndReading)
{
    makeLibrary({});
    makeSidebar();
    StatusFooter *footer = m_sidebar->footer();
    // The labels are found by object name, so renaming one in the footer makes this lookup return
    // null.
    auto *scanning = footer->findChild<ElidedLabel *>(QStringLiteral("scanningLabel"));
    auto *counts = footer->findChild<ElidedLabel *>(QStringLiteral("countsLabel"));
    auto *reading = footer->findChild<ElidedLabel *>(QStringLiteral("readingLabel"));
    EXPECT_EQ(counts->text(), QStringLiteral("0 files · Zero KB"));
    EXPECT_TRUE(counts->isVisible());
    EXPECT_FALSE(scanning->isVisible());
    EXPECT_FALSE(reading->isVisible());
    // The text is kept up to date even while its label is hidden, as it is here with nothing to
    // read.
    EXPECT_EQ(footer->readingText(), QStringLiteral("Reading text 0/0"));

    QSignalSpy scanState(m_store.get(), &LibraryStore::isScanningChanged);
    // Attached before refresh(), so the end of the scan cannot be missed.
    QSignalSpy finished(m_store.get(), &LibraryStore::scanFinished);
    m_store->refresh();
    // The scan is already marked as running when refresh() returns, so the footer can be checked
    // before any event is processed.
    ASSERT_TRUE(m_store->isScanning());
    EXPECT_TRUE(scanning->isVisible());
    EXPECT_EQ(scanning->text(), QStringLiteral("Scanning your folders…"));
    // The scanning label takes the place of the counts while the scan runs.
    EXPECT_FALSE(counts->isVisible());
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    EXPECT_FALSE(scanning->isVisible());
}

TEST(FolderNames, NamesAndSymbols)
{
    TempHome home;
    struct Case
    {
        QString path;
        QString name;
        QString symbol;
    };
    // Applications in the home folder gets "My" to set it apart from the system's /Applications,
    // also when the path is written with "/./" and a trailing slash. On a mounted drive a known
    // name such as Music keeps its own symbol, and other folders get the drive's. Matching minds
    // case, so "music" is a plain folder, and "/" has no last part and is shown as it is.
    const QList<Case> cases{
        {home.path() + QStringLiteral("/Applications"), QStringLiteral("My Applications"),
         QStringLiteral("square.grid.3x3")},
        {home.path() + QStringLiteral("/./Applications/"), QStringLiteral("My Applications"),
         QStringLiteral("square.grid.3x3")},
        {QStringLiteral("/Applications"), QStringLiteral("Applications"), QStringLiteral("square.grid.3x3")},
        {home.path() + QStringLiteral("/Downloads"), QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle")},
        {home.path() + QStringLiteral("/Videos"), QStringLiteral("Videos"), QStringLiteral("film")},
        {QStringLiteral("/media/me/USB/Music"), QStringLiteral("Music"), QStringLiteral("music.note")},
        {QStringLiteral("/media/me/USB/Stuff"), QStringLiteral("Stuff"), QStringLiteral("externaldrive")},
        {QStringLiteral("/run/media/me/USB"), QStringLiteral("USB"), QStringLiteral("externaldrive")},
        {home.path() + QStringLiteral("/music"), QStringLiteral("music"), QStringLiteral("folder")},
        {QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("folder")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(folderDisplayName(c.path), c.name) << qPrintable(c.path);
        EXPECT_EQ(folderSymbol(c.path), c.symbol) << qPrintable(c.path);
    }
}

TEST(Symbols, EveryNameTheWindowUsesHasAnIcon)
{
    // A name newly used in the window has to be added here as well, or this test will not cover
    // it.
    const QStringList used{
        "house", "sparkles", "clock", "camera.viewfinder", "photo.on.rectangle.angled", "film", "music.note",
        "doc.text", "archivebox", "app.badge", "chevron.left.forwardslash.chevron.right", "receipt",
        "person.text.rectangle", "airplane.departure", "building.columns", "curlybraces.square",
        "arrow.down.circle", "arrow.triangle.branch", "square.on.square", "externaldrive", "eye.slash", "chart.pie",
        "exclamationmark.triangle.fill", "magnifyingglass", "menubar.dock.rectangle", "doc", "photo",
        "square.grid.3x3", "folder", "square.grid.2x2", "list.bullet", "arrow.up.arrow.down", "paintpalette",
        "circle.lefthalf.filled", "info.circle"};
    for (const QString &symbol : used) {
        EXPECT_FALSE(themeIconNames(symbol).isEmpty()) << qPrintable(symbol);
        EXPECT_FALSE(symbolIcon(symbol).isNull()) << qPrintable(symbol);
        // A tint colours the icon, whichever theme drew it.
        const QImage image = symbolIcon(symbol, Qt::red).pixmap(32, 32).toImage();
        // One strongly red pixel is enough, and the search stops there. An untinted icon in black,
        // white or grey has none, since its red and green are equal, and fully transparent pixels
        // are passed over.
        bool red = false;
        for (int y = 0; y < image.height() && !red; ++y) {
            for (int x = 0; x < image.width() && !red; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                red = pixel.alpha() > 0 && pixel.red() > 200 && pixel.green() < 50;
            }
        }
        EXPECT_TRUE(red) << qPrintable(symbol);
    }
    EXPECT_TRUE(themeIconNames(QStringLiteral("no.such.symbol")).isEmpty());
    // No stand-in for a name the table lacks: the names test keeps every
    // name the code uses in the table.
    EXPECT_TRUE(symbolIcon(QStringLiteral("no.such.symbol")).isNull());
}

} // namespace
