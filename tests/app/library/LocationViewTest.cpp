/*
 * Checks how a flat list of files becomes the listing of one folder, and how the page showing it
 * is walked, labelled and laid out. The first test calls loadFolder directly; the others build a
 * library through the fixture, show a LocationView on its first root and read its child widgets by
 * type or object name. The page reports a finished listing with listingShown, so the helpers start
 * a spy before the step that causes it and then wait. Tests that show several pages in turn drop
 * m_view before building the next library.
 */
#include "app/ViewsFixture.h"

#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/library/FolderChip.h"
#include "Vantrello/app/library/FolderChipFlow.h"
#include "Vantrello/app/library/LocationView.h"
#include "Vantrello/app/library/ProblemBanner.h"
#include "Vantrello/app/shell/EmptyStateView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include "app/PaletteScreenshots.h"
#include "support/ItemNames.h"

namespace {

// Takes the name from the last path segment, so "/r/folder 2/z.txt" is named "z.txt", and uses one
// time for both dates.
FileItem at(const QString &path, qint64 size, const QDateTime &modified)
{
    FileItem::Fields fields;
    fields.path = path;
    fields.name = path.section(QLatin1Char('/'), -1);
    fields.size = size;
    fields.created = modified;
    fields.modified = modified;
    return FileItem(fields);
}

// Keeps the order of the listing, so a comparison with an expected list checks the sorting as well
// as the names.
QStringList folderNames(const QList<FolderInfo> &folders)
{
    QStringList names;
    for (const FolderInfo &folder : folders)
        names.append(folder.path.section(QLatin1Char('/'), -1));
    return names;
}

TEST(LoadFolder, SplitsDirectFilesFromSubfoldersWithTheirTotals)
{
    // Only one file below "/r" has the newer date, and it lies two levels down, so a folder's date
    // must come from its whole subtree.
    const QDateTime older(QDate(2025, 1, 1), QTime(8, 0));
    const QDateTime newer(QDate(2026, 1, 1), QTime(8, 0));
    const QList<FileItem> items = {
        at(QStringLiteral("/r/a.txt"), 10, older),
        at(QStringLiteral("/r/Folder 10/x.txt"), 5, older),
        at(QStringLiteral("/r/folder 2/deep/er/y.txt"), 7, newer),
        at(QStringLiteral("/r/folder 2/z.txt"), 3, older),
        at(QStringLiteral("/r/Alpha/q.txt"), 1, older),
        at(QStringLiteral("/rest/not-below.txt"), 99, newer), // shares the prefix "/r" but not "/r/"
        at(QStringLiteral("/r/./b.txt"), 2, older),           // standardised before the test
    };
    // A file counts as direct when nothing but its name follows the folder. The others are grouped
    // under the first segment below "/r", however deep they lie.
    const FolderListing shallow = loadFolder(QStringLiteral("/r"), items, false);
    EXPECT_EQ(namesOf(shallow.files), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    // The order ignores case and compares numbers by value: "folder 2" comes before "Folder 10",
    // although a plain text comparison would put the capital F, and also the digit 1, first.
    EXPECT_EQ(folderNames(shallow.folders),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("folder 2"), QStringLiteral("Folder 10")}));
    // Both files below "folder 2" are counted, one direct and one under deep/er: 7 + 3 = 10 bytes,
    // dated by the later of the two.
    const FolderInfo &two = shallow.folders[1];
    EXPECT_EQ(two.path, QStringLiteral("/r/folder 2"));
    EXPECT_EQ(two.fileCount, 2);
    EXPECT_EQ(two.size, 10);
    EXPECT_EQ(two.modified, newer);

    // Including subfolders changes the files but not the folder list. The files keep the order of
    // the input: q.txt comes after z.txt, and "/rest/not-below.txt" is still left out.
    const FolderListing deep = loadFolder(QStringLiteral("/r"), items, true);
    EXPECT_EQ(deep.folders, shallow.folders);
    EXPECT_EQ(namesOf(deep.files), (QStringList{QStringLiteral("a.txt"), QStringLiteral("x.txt"),
                                                  QStringLiteral("y.txt"), QStringLiteral("z.txt"),
                                                  QStringLiteral("q.txt"), QStringLiteral("b.txt")}));

    // A path that no item lies below gives an empty listing rather than an error.
    const FolderListing none = loadFolder(QStringLiteral("/r/missing"), items, false);
    EXPECT_TRUE(none.files.isEmpty());
    EXPECT_TRUE(none.folders.isEmpty());
}

// Shares one small library and the helpers that read the page's cards and crumbs back as plain
// text lists.
class LocationViewTest : public ViewsFixture
{
protected:
    // Shows the page for the first root and returns once it has a listing. The spy exists before
    // show(), so a signal sent while the page is being shown is counted too. Ownership moves into
    // show(); the returned pointer is borrowed and is dead once m_view is reset. The wait uses
    // EXPECT_TRUE because a fatal ASSERT needs a function that returns void.
    LocationView *browse(const QHash<QString, FolderProblem> &problems = {})
    {
        // The layout gives each case a folder: the root has one direct file, Sub has files at two
        // depths, Other has only a nested one, and Downloads lies outside the root being browsed.
        makeLibraryOf({FileItem(fields(QStringLiteral("Documents/top.pdf"), FileCategory::documents)),
                       FileItem(fields(QStringLiteral("Documents/Sub/b.pdf"), FileCategory::documents)),
                       FileItem(fields(QStringLiteral("Documents/Sub/Deep/c.pdf"), FileCategory::documents)),
                       FileItem(fields(QStringLiteral("Documents/Other/x/y.txt"), FileCategory::documents)),
                       FileItem(fields(QStringLiteral("Downloads/elsewhere.zip"), FileCategory::archives))},
                      problems);
        auto view = std::make_unique<LocationView>(m_roots[0], *m_store, *m_app);
        QSignalSpy shown(view.get(), &LocationView::listingShown);
        LocationView *browser = show(std::move(view));
        EXPECT_TRUE(waitFor([&] { return shown.count() >= 1; }));
        return browser;
    }

    // Runs an action and waits for the listing it causes. The spy is made first, otherwise a
    // signal sent during the action would be missed and the wait would time out. It returns the
    // result so that the caller can stop with ASSERT_TRUE before reading an outdated page.
    bool moveTo(LocationView *browser, const std::function<void()> &action)
    {
        QSignalSpy shown(browser, &LocationView::listingShown);
        action();
        return waitFor([&] { return shown.count() >= 1; });
    }

    // Reads the cards in widget tree order, so the comparisons also depend on the cards being
    // created in the order they are listed.
    QStringList cardNames(LocationView *browser) const
    {
        QStringList names;
        for (FolderChip *card : browser->findChildren<FolderChip *>())
            names.append(card->folder().path.section(QLatin1Char('/'), -1));
        return names;
    }

    // Finds the crumbs by object name, which keeps other tool buttons such as the back button out
    // of the list. The first entry is the root.
    QStringList crumbTexts(LocationView *browser) const
    {
        QStringList texts;
        for (QToolButton *crumb : browser->findChildren<QToolButton *>(QStringLiteral("crumb")))
            texts.append(crumb->text());
        return texts;
    }
};

TEST_F(LocationViewTest, RootShowsSubfolderCardsFilesAndCounts)
{
    // The counts line adds up direct files only, hence 1 file and 4 KB, while a card sums its
    // whole subtree: Sub holds b.pdf and Deep/c.pdf, which makes 2 files and 8 KB. Facts index 1
    // belongs to Sub because Other sorts before it.
    LocationView *browser = browse();
    EXPECT_TRUE(browser->isLoaded());
    EXPECT_EQ(browser->path(), m_roots[0]);
    EXPECT_EQ(cardNames(browser), (QStringList{QStringLiteral("Other"), QStringLiteral("Sub")}));
    EXPECT_EQ(crumbTexts(browser), QStringList{QStringLiteral("Documents")});
    EXPECT_FALSE(browser->findChild<QToolButton *>(QStringLiteral("backButton"))->isEnabled());
    EXPECT_EQ(browser->findChild<QLabel *>(QStringLiteral("countsLine"))->text(),
              QStringLiteral("2 folders · 1 file · 4 KB"));
    auto *collection = browser->findChild<FileCollectionView *>();
    EXPECT_TRUE(collection->isVisible());
    EXPECT_EQ(namesOf(collection->items()), QStringList{QStringLiteral("top.pdf")});
    auto facts = browser->findChildren<QLabel *>(QStringLiteral("folderFacts"));
    ASSERT_EQ(facts.size(), 2);
    EXPECT_EQ(facts[1]->text(), QStringLiteral("2 files · 8 KB"));
    EXPECT_EQ(browser->findChild<ProblemBanner *>(), nullptr);
}

TEST_F(LocationViewTest, WalksDownByCardAndBackUpByCrumbAndBack)
{
    // The slash in "/Other" makes the whole last segment match, not just a name with that ending.
    // The assertion guards the click that follows against a null card.
    LocationView *browser = browse();
    FolderChip *other = nullptr;
    for (FolderChip *card : browser->findChildren<FolderChip *>())
        other = card->folder().path.endsWith(QLatin1String("/Other")) ? card : other;
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(moveTo(browser, [&] { QTest::mouseClick(other, Qt::LeftButton); }));
    EXPECT_EQ(browser->path(), m_roots[0] + QStringLiteral("/Other"));
    EXPECT_EQ(crumbTexts(browser), (QStringList{QStringLiteral("Documents"), QStringLiteral("Other")}));
    EXPECT_TRUE(browser->findChild<QToolButton *>(QStringLiteral("backButton"))->isEnabled());
    // Other holds nothing but x/y.txt, so there is no direct file to list, yet there is something
    // below. That case has its own title and a hint, unlike a folder with nothing in it at all.
    auto *empty = browser->findChild<EmptyStateView *>();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), QStringLiteral("No files directly in this folder"));
    EXPECT_EQ(empty->description(), QStringLiteral("Open a folder above, or turn on “Include subfolders”."));

    // Deep mode: every file below, no cards, the immediate subfolders still counted.
    ASSERT_TRUE(moveTo(browser, [&] { browser->findChild<QCheckBox *>()->click(); }));
    // The file now counted is x/y.txt and the folder is x, so the line reads 1 folder and 1 file
    // even though the row of cards is hidden.
    EXPECT_TRUE(browser->includeSubfolders());
    EXPECT_FALSE(browser->findChild<QScrollArea *>(QStringLiteral("folderRow"))->isVisible());
    EXPECT_EQ(namesOf(browser->files()), QStringList{QStringLiteral("y.txt")});
    EXPECT_EQ(browser->countsLine(), QStringLiteral("1 folder · 1 file · 4 KB"));

    // The second click turns deep mode off again, so the moves below are made with plain listings.
    ASSERT_TRUE(moveTo(browser, [&] { browser->findChild<QCheckBox *>()->click(); }));
    ASSERT_TRUE(moveTo(browser, [&] { browser->setPath(m_roots[0] + QStringLiteral("/Other/x")); }));
    EXPECT_EQ(crumbTexts(browser),
              (QStringList{QStringLiteral("Documents"), QStringLiteral("Other"), QStringLiteral("x")}));
    ASSERT_TRUE(moveTo(browser, [&] { browser->findChildren<QToolButton *>(QStringLiteral("crumb"))[1]->click(); }));
    EXPECT_EQ(browser->path(), m_roots[0] + QStringLiteral("/Other"));
    // Back means the parent folder, not the page seen before: the last page before this one was
    // Other/x, but the step from Other leads to the root.
    ASSERT_TRUE(moveTo(browser, [&] { browser->goBack(); }));
    EXPECT_EQ(browser->path(), m_roots[0]);
    // There is no move to wait for here, so goBack() is called without moveTo and the path is read
    // straight away.
    browser->goBack(); // never above the root
    EXPECT_EQ(browser->path(), m_roots[0]);
}

// The Back button's keys go up one folder wherever the focus is in the
// page, except in a text field, which keeps Backspace for itself.
TEST_F(LocationViewTest, BackKeysGoUpAFolder)
{
    LocationView *browser = browse();
    // Key focus needs an active window. Without this wait setFocus() might not take effect and the
    // key presses would prove nothing about focus.
    QApplication::setActiveWindow(browser);
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser));
    const QString sub = m_roots[0] + QStringLiteral("/Other/x");
    // Backspace is wrapped explicitly because it has no modifier to combine with; the other two
    // become combinations through the | operator.
    const QKeyCombination keys[] = {Qt::ALT | Qt::Key_Left, QKeyCombination(Qt::Key_Backspace),
                                    Qt::CTRL | Qt::Key_BracketLeft};
    for (const QKeyCombination key : keys) {
        const std::string name = QKeySequence(key).toString().toStdString();
        // Each round starts again from Other/x, since the key of the round before has moved the
        // page up to Other.
        ASSERT_TRUE(moveTo(browser, [&] { browser->setPath(sub); }));
        // The file list when it shows, else the page itself.
        QWidget *grid = browser->findChild<FileCollectionView *>()->currentView();
        // A hidden grid cannot take the focus, so the key must go to a widget that is on screen.
        QWidget *target = grid->isVisible() ? grid : static_cast<QWidget *>(browser);
        target->setFocus();
        ASSERT_TRUE(moveTo(browser, [&] { QTest::keyClick(target, key.key(), key.keyboardModifiers()); })) << name;
        EXPECT_EQ(browser->path(), m_roots[0] + QStringLiteral("/Other")) << name;
    }
    EXPECT_EQ(browser->findChild<QToolButton *>(QStringLiteral("backButton"))->toolTip(),
              QStringLiteral("Back (Alt+Left)"));

    // A text field on the page keeps Backspace.
    auto *field = new QLineEdit(QStringLiteral("abc"), browser);
    // A child added to a parent that is already visible stays hidden until it is shown, and a
    // hidden field would not get the focus. The page owns the field and deletes it.
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backspace);
    // The cursor starts behind the text, so Backspace removes the "c". The path is still Other,
    // where the last key round left it, so the key did not reach the page's own handling.
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(browser->path(), m_roots[0] + QStringLiteral("/Other"));
}

TEST_F(LocationViewTest, AFolderWithNothingBelowItIsEmpty)
{
    LocationView *browser = browse();
    // Going through Deep, which holds c.pdf, first means the empty state has to replace a page
    // that had a file. No item lies below "/Removed", so neither the title nor the blank
    // description offers a subfolder to open.
    ASSERT_TRUE(moveTo(browser, [&] { browser->setPath(m_roots[0] + QStringLiteral("/Sub/Deep")); }));
    ASSERT_TRUE(moveTo(browser, [&] { browser->setPath(m_roots[0] + QStringLiteral("/Removed")); }));
    auto *empty = browser->findChild<EmptyStateView *>();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), QStringLiteral("This folder is empty"));
    EXPECT_EQ(empty->description(), QString());
}

TEST_F(LocationViewTest, BannerShowsTheRootsProblemWithItsButtons)
{
    // Pairs a problem with the symbol and the buttons its banner must show, in their order.
    struct Case
    {
        FolderProblem problem;
        QString symbol;
        QStringList buttons;
    };
    const QList<Case> cases = {
        {FolderProblem::noPermission(), QStringLiteral("lock.fill"),
         {QStringLiteral("Open Privacy Settings"), QStringLiteral("Rescan")}},
        {FolderProblem::missing(), QStringLiteral("icloud.and.arrow.down"), {QStringLiteral("Rescan")}},
        {FolderProblem::cloudOnly(3), QStringLiteral("icloud.and.arrow.down"), {QStringLiteral("Rescan")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol.toStdString());
        // The problem is keyed by the root's path, which is how the page for that root finds it.
        // The expected message comes from the problem itself, so the wording is not repeated here.
        LocationView *browser = browse({{m_roots[0], c.problem}});
        auto *banner = browser->findChild<ProblemBanner *>();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->findChild<QLabel *>(QStringLiteral("problemSymbol"))->property("symbol").toString(),
                  c.symbol);
        EXPECT_EQ(banner->findChild<QLabel *>(QStringLiteral("problemMessage"))->text(), c.problem.message());
        QStringList buttons;
        for (QPushButton *button : banner->findChildren<QPushButton *>())
            buttons.append(button->text());
        EXPECT_EQ(buttons, c.buttons);
        // The view was built on *m_store, so it must go before the store does. The next round then
        // creates both afresh.
        m_view.reset();
        m_store.reset();
    }
}

TEST_F(LocationViewTest, ANewScanListsAgain)
{
    LocationView *browser = browse();
    // The file is added before the refresh, and nobody navigates: the page has to list again by
    // itself when the scan ends. The new card takes its sorted place after Sub.
    m_scanItems->append(FileItem(fields(QStringLiteral("Documents/Zeta/new.txt"), FileCategory::documents)));
    ASSERT_TRUE(moveTo(browser, [&] { refreshAndWait(); }));
    EXPECT_EQ(cardNames(browser),
              (QStringList{QStringLiteral("Other"), QStringLiteral("Sub"), QStringLiteral("Zeta")}));
}

} // namespace

// Extends the small library's helpers with one that makes as many folders as a layout test needs,
// at a chosen page size.
class FolderChipRows : public LocationViewTest
{
protected:
    // A root with `count` subfolders of varied name lengths, one file each.
    LocationView *browseFolders(int count, QSize size)
    {
        // The file directly in the root gives the page something to list below the cards.
        QList<FileItem> items{FileItem(fields(QStringLiteral("Documents/top.pdf"), FileCategory::documents))};
        for (int index = 0; index < count; ++index) {
            // The remainder picks a short, long or very short name, so cards differ in width and
            // rows break unevenly. Index 4 gives 4 % 3 = 1 and "Receipts and statements 4"; the
            // number also keeps the names distinct.
            const QString name = index % 3 == 0 ? QStringLiteral("Project %1").arg(index)
                : index % 3 == 1            ? QStringLiteral("Receipts and statements %1").arg(index)
                                            : QStringLiteral("Tax %1").arg(index);
            items.append(FileItem(fields(QStringLiteral("Documents/%1/file.pdf").arg(name), FileCategory::documents)));
        }
        makeLibraryOf(items);
        auto view = std::make_unique<LocationView>(m_roots[0], *m_store, *m_app);
        QSignalSpy shown(view.get(), &LocationView::listingShown);
        LocationView *browser = show(std::move(view), size);
        EXPECT_TRUE(waitFor([&] { return shown.count() >= 1; }));
        // Lets pending layout work finish, because the callers read positions and heights straight
        // away.
        QCoreApplication::processEvents();
        return browser;
    }

    // Asks whether a chip would be visible if the page were, so chips hidden by the collapsed flow
    // are left out, while chips merely scrolled out of sight still count.
    static QList<FolderChip *> shownChips(LocationView *browser)
    {
        QList<FolderChip *> shown;
        for (FolderChip *chip : browser->findChildren<FolderChip *>()) {
            if (chip->isVisibleTo(browser))
                shown.append(chip);
        }
        return shown;
    }
};

// The page beside the 210-point sidebar of a 940 × 600 and a 1440 × 900
// window: forty cards wrap into three rows within the width, the rest behind
// "Show all", which shows them all in rows that scroll within two fifths of
// the page; a few cards take one row and no button.
TEST_F(FolderChipRows, WrapWithinTheWidthAndShowAllPastThreeRows)
{
    // The page sizes come to 730 × 600 and 1230 × 900.
    for (const QSize page : {QSize(940 - 210, 600), QSize(1440 - 210, 900)}) {
        SCOPED_TRACE(testing::Message() << page.width() << " × " << page.height());
        m_view.reset();
        LocationView *browser = browseFolders(40, page);
        auto *flow = browser->findChild<FolderChipFlow *>();
        ASSERT_NE(flow, nullptr);
        // The row count includes the rows held back while collapsed; it must exceed the limit, or
        // there would be nothing for the button to reveal.
        EXPECT_GT(flow->rowCount(), FolderChipFlow::collapsedRows);
        QList<FolderChip *> chips = shownChips(browser);
        EXPECT_LT(chips.size(), 40);
        // Chips in one row share a top edge, so the number of distinct tops is the number of rows.
        QSet<int> rows;
        for (FolderChip *chip : chips) {
            // Chips sit inside nested widgets, so their corner is mapped to the page before it is
            // compared with the page's width.
            const QRect frame(chip->mapTo(browser, QPoint()), chip->size());
            EXPECT_GE(frame.left(), 0);
            EXPECT_LE(frame.right(), browser->width());
            rows.insert(frame.top());
        }
        EXPECT_EQ(rows.size(), FolderChipFlow::collapsedRows);
        QToolButton *showAll = flow->showAllButton();
        ASSERT_TRUE(showAll->isVisibleTo(browser));
        EXPECT_EQ(showAll->text(), QStringLiteral("Show all"));
        auto *row = browser->findChild<QScrollArea *>(QStringLiteral("folderRow"));
        EXPECT_EQ(row->height(), flow->height()); // three rows, nothing cut

        QTest::mouseClick(showAll, Qt::LeftButton);
        // The row's new height is read next, so the layout has to settle first.
        QCoreApplication::processEvents();
        EXPECT_EQ(shownChips(browser).size(), 40);
        EXPECT_EQ(showAll->text(), QStringLiteral("Show less"));
        // Two fifths come to 240 for the 600 page and 360 for the 900 one. The larger value
        // applies, so opening the cards never has to make the row lower than its three collapsed
        // rows.
        EXPECT_LE(row->height(), std::max(flow->heightOfRows(FolderChipFlow::collapsedRows), page.height() * 2 / 5));
        // The files keep their room below.
        EXPECT_GT(browser->findChild<FileCollectionView *>()->height(), page.height() / 3);
        QTest::mouseClick(showAll, Qt::LeftButton);
        // The chips list was taken before expanding, so this compares with the original collapsed
        // state.
        EXPECT_EQ(shownChips(browser).size(), chips.size());
    }
    // Three cards fit in one row, and the button still exists but is hidden.
    m_view.reset();
    LocationView *browser = browseFolders(3, QSize(1440 - 210, 900));
    EXPECT_EQ(shownChips(browser).size(), 3);
    EXPECT_FALSE(browser->findChild<FolderChipFlow *>()->showAllButton()->isVisibleTo(browser));
}

// Tab goes from the header's last button through the cards in order, each
// showing a focus ring; Return and Space open the card's folder.
TEST_F(FolderChipRows, TabReachesTheCardsAndReturnOpensOne)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        m_view.reset();
        LocationView *browser = browseFolders(6, QSize(1440 - 210, 900));
        QApplication::setActiveWindow(browser);
        ASSERT_TRUE(QTest::qWaitForWindowActive(browser));
        QPushButton *open = nullptr;
        for (QPushButton *button : browser->findChildren<QPushButton *>())
            open = button->text() == QStringLiteral("Open in Files") ? button : open;
        ASSERT_NE(open, nullptr);
        // Focus starts on the header button, so that a single Tab must land on the first card.
        open->setFocus(Qt::TabFocusReason);
        const QList<FolderChip *> chips = shownChips(browser);
        ASSERT_EQ(chips.size(), 6);
        // Taken before the Tab press, as the baseline that the ring is compared with.
        const QImage unfocused = chips[0]->grab().toImage();
        QTest::keyClick(open, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), chips[0]);
        const QImage focused = chips[0]->grab().toImage();
        // A ring in the highlight colour along the card's edge.
        const QColor ring = chips[0]->palette().color(QPalette::Highlight);
        const QColor edge = focused.pixelColor(focused.width() / 2, 1);
        EXPECT_NE(unfocused.pixelColor(unfocused.width() / 2, 1), edge);
        // The red and blue differences are added and must stay below 60, which leaves room for
        // blended edges: 20 and 30 pass, 30 and 30 do not.
        EXPECT_LT(std::abs(edge.blue() - ring.blue()) + std::abs(edge.red() - ring.red()), 60);
        QTest::keyClick(chips[0], Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), chips[1]);
        // The path is copied before the key press, because opening the folder replaces the listing
        // this card belongs to.
        const QString target = chips[1]->folder().path;
        ASSERT_TRUE(moveTo(browser, [&] { QTest::keyClick(chips[1], key); }));
        EXPECT_EQ(browser->path(), target);
    }
}

// The location page with forty subfolders at both window sizes, collapsed
// and with every card shown, in light and dark.
TEST_F(FolderChipRows, Screenshots)
{
    for (const QSize window : {QSize(940, 600), QSize(1440, 900)}) {
        m_view.reset();
        LocationView *browser = browseFolders(40, QSize(window.width() - 210, window.height()));
        // Collapsed comes first, then the same page is expanded, so the library is built once per
        // window size.
        for (const bool all : {false, true}) {
            browser->findChild<FolderChipFlow *>()->setExpanded(all);
            // The names carry the window's size, not the page's: "location-940x600" and
            // "location-940x600-all".
            grabInLightAndDark(QStringLiteral("location-%1x%2%3")
                                   .arg(window.width())
                                   .arg(window.height())
                                   .arg(all ? QStringLiteral("-all") : QString()),
                               [&]() -> QWidget * {
                                   drawnWithPictures(browser);
                                   return browser;
                               });
        }
    }
}
